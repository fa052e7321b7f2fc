// Kestravion::PropertyData and its concrete accessors: the typed accessors that call the bound methods.
#pragma once

#include <Kestravion/ExceptionFactory.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include "types/PropertyBaseData.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Kestravion {

// The accessors of the properties that hold values of type T. PropertyBase::is<Property<T>>() asks whether
// an accessor is one of these, so every accessor of a T-valued property derives from exactly this one.
template <typename Handle>
class PropertyData;

template <typename T>
class PropertyData<Property<T>> : public PropertyBaseData
{
public:
    using PropertyBaseData::PropertyBaseData;

    // The getter's result for the object.
    virtual T getValue(Interface object) const = 0;
    // Calls the setter with the value on the object; "property is read-only" without setter.
    virtual void setValue(Interface object, T value) const = 0;
};

// The public methods of a declaring class C that a property of value type T binds: a getter, and for a
// writable property a setter and a per-object read-only test. A text setter takes a C string.
template <typename C, typename T>
struct PropertyMethods
{
    using Getter = T (C::*)();
    using Setter = void (C::*)(T);
    using ReadOnlyTest = bool (C::*)();
};

template <typename C>
struct PropertyMethods<C, std::string>
{
    using Getter = std::string (C::*)();
    using Setter = void (C::*)(const char*);
    using ReadOnlyTest = bool (C::*)();
};

// Each operation turns the object into a handle of C with C's converting constructor from Interface, which
// raises std::bad_cast for an object of another class and lets an unset object through, and calls the bound
// method on that handle; the handle goes when the operation ends, normally or by an exception. What the
// methods raise passes through unchanged.
// The two accessor classes below share this body.
template <typename C, typename T>
class BoundPropertyData : public PropertyData<Property<T>>
{
public:
    using Methods = PropertyMethods<C, T>;

    // readOnlyTest and setter are both set (a writable property) or both null; getter is never null.
    BoundPropertyData(PropertyBaseData::DeclaringTypeFunction declaringTypeFunction, std::string name,
                      std::uint8_t flag, typename Methods::ReadOnlyTest readOnlyTest,
                      typename Methods::Getter getter, typename Methods::Setter setter)
        : PropertyData<Property<T>>(declaringTypeFunction, std::move(name), flag)
        , m_readOnlyTest(readOnlyTest)
        , m_getter(getter)
        , m_setter(setter)
    {}

    bool isReadOnly() const override { return !m_setter; }

    bool isReadOnly(Interface object) const override
    {
        if (!m_readOnlyTest)
            return true;
        C target(object);
        return (target.*m_readOnlyTest)();
    }

    T getValue(Interface object) const override
    {
        C target(object);
        return (target.*m_getter)();
    }

    // The value is the caller's copy, made before the object is converted; a text setter gets its
    // characters.
    void setValue(Interface object, T value) const override
    {
        if (!m_setter)
            throw PInvalidOperationException::create("property is read-only");
        C target(object);
        if constexpr (std::is_same_v<T, std::string>)
            (target.*m_setter)(value.c_str());
        else
            (target.*m_setter)(std::move(value));
    }

private:
    const typename Methods::ReadOnlyTest m_readOnlyTest;
    const typename Methods::Getter m_getter;
    const typename Methods::Setter m_setter;
};

// The accessor of a property of C with a value of type T other than std::string.
template <typename Handle, typename C>
class PropertyDataImpl;

template <typename T, typename C>
class PropertyDataImpl<Property<T>, C> : public BoundPropertyData<C, T>
{
public:
    using BoundPropertyData<C, T>::BoundPropertyData;
};

// The accessor of a text property of C: its setter takes the characters of the value, without a copy.
template <typename C>
class StringPropertyDataImpl : public BoundPropertyData<C, std::string>
{
public:
    using BoundPropertyData<C, std::string>::BoundPropertyData;
};

} // namespace Kestravion
