// The method bodies that the node handle classes share in shape: each expands to one-line calls of the stub
// frame, so a node class's .cpp lists which methods it has and nothing else.
#pragma once

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/NodeImpl.h"

// The configuration quartet of a streaming node: the active record, its setter, its read-only query and
// the list the node accepts (the operation hands a std::vector, the frame makes the KVR::Vector).
#define KESTRAVION_NODE_CONFIGURATION_METHODS(Class)                                                         \
    Class::Configuration Class::getConfiguration()                                                           \
    {                                                                                                        \
        return KVR::Stub::call<Configuration, KVR::methodID(KVR::MethodClass::Class, "getConfiguration"),    \
                               &Class##Impl::getConfiguration>(*this);                                       \
    }                                                                                                        \
    void Class::setConfiguration(Configuration configuration)                                                \
    {                                                                                                        \
        KVR::Stub::call<void, KVR::methodID(KVR::MethodClass::Class, "setConfiguration"),                    \
                        &Class##Impl::setConfiguration>(*this, configuration);                               \
    }                                                                                                        \
    bool Class::configurationIsReadOnly()                                                                    \
    {                                                                                                        \
        return KVR::Stub::call<bool, KVR::methodID(KVR::MethodClass::Class, "configurationIsReadOnly"),      \
                               &Class##Impl::configurationIsReadOnly>(*this);                                \
    }                                                                                                        \
    KVR::Vector<Class::Configuration> Class::_p_getConfigurations()                                          \
    {                                                                                                        \
        return KVR::Stub::call<KVR::Vector<Configuration>,                                                   \
                               KVR::methodID(KVR::MethodClass::Class, "_p_getConfigurations"),               \
                               &Class##Impl::_p_getConfigurations>(*this);                                   \
    }

// Getter, setter and read-only query of one property of the X-macro lists of remote/NodeImpl.h, which
// name the three operations of the implementation class after the property.
#define KESTRAVION_NODE_PROPERTY_METHODS(Class, Name, name, Type)                                            \
    Type Class::get##Name()                                                                                  \
    {                                                                                                        \
        return KVR::Stub::call<Type, KVR::methodID(KVR::MethodClass::Class, "get" #Name),                    \
                               &Class##Impl::get##Name>(*this);                                              \
    }                                                                                                        \
    void Class::set##Name(Type value)                                                                        \
    {                                                                                                        \
        KVR::Stub::call<void, KVR::methodID(KVR::MethodClass::Class, "set" #Name), &Class##Impl::set##Name>( \
                *this, value);                                                                               \
    }                                                                                                        \
    bool Class::name##IsReadOnly()                                                                           \
    {                                                                                                        \
        return KVR::Stub::call<bool, KVR::methodID(KVR::MethodClass::Class, #name "IsReadOnly"),             \
                               &Class##Impl::name##IsReadOnly>(*this);                                       \
    }
