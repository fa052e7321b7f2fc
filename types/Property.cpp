// Kestravion::Property<T> for every value type of the library's properties, with access by name.
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/Device.h>
#include <Kestravion/Enumerations.h>
#include <Kestravion/Node.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Property.h>
#include <Kestravion/Values.h>

#include "remote/ExceptionFactoryPrivate.h"
#include "types/PropertyData.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Kestravion {

namespace {

template <typename Accessor>
const Accessor& setAccessor(const Accessor* accessor)
{
    if (!accessor)
        throw PInvalidOperationException::create("property is not set");
    return *accessor;
}

// The property of that name in the type of the object itself, as a Property<T>.
template <typename T>
Property<T> findProperty(const Interface& object, const char* propertyName)
{
    if (!propertyName)
        throw PArgumentException::create("propertyName", "the property name is null");
    if (!object.isSet())
        throw PArgumentException::create("object", "the object is not set");
    const PropertyBase property = object.getType().getProperty(propertyName);
    if (!property.isSet())
        throw PArgumentException::create("propertyName", "property \"%\" does not exist", propertyName);
    Property<T> typed = property.as<Property<T>>();
    if (!typed.isSet())
        throw PInvalidOperationException::create("type mismatch");
    return typed;
}

} // namespace

template <typename P>
bool PropertyBase::is() const
{
    return dynamic_cast<const PropertyData<P>*>(accessor) != nullptr;
}

template <typename P>
P PropertyBase::as() const
{
    auto* typed = dynamic_cast<PropertyData<P>*>(accessor);
    return typed ? P(static_cast<void*>(typed)) : P();
}

template <typename T>
Property<T>::Property()
    : accessor(nullptr)
{}

template <typename T>
Property<T>::Property(void* accessor)
    : accessor(static_cast<PropertyData<Property>*>(accessor))
{
    if (this->accessor)
        this->accessor->incref();
}

template <typename T>
Property<T> Property<T>::take(void* accessor)
{
    Property property;
    property.accessor = static_cast<PropertyData<Property>*>(accessor);
    return property;
}

template <typename T>
Property<T>::Property(const Property& other)
    : Property(static_cast<void*>(other.accessor))
{}

template <typename T>
Property<T>::Property(const PropertyBase& other)
    : accessor(nullptr)
{
    if (!other.accessor)
        return;
    auto* typed = dynamic_cast<PropertyData<Property>*>(other.accessor);
    if (!typed)
        throw std::bad_cast();
    typed->incref();
    accessor = typed;
}

template <typename T>
Property<T>& Property<T>::operator=(const Property& other)
{
    if (other.accessor)
        other.accessor->incref();
    if (PropertyData<Property>* old = std::exchange(accessor, other.accessor))
        old->decref();
    return *this;
}

template <typename T>
Property<T>::~Property()
{
    if (accessor)
        accessor->decref();
}

template <typename T>
void Property<T>::unset()
{
    if (PropertyData<Property>* old = std::exchange(accessor, nullptr))
        old->decref();
}

template <typename T>
Property<T>::operator PropertyBase() const
{
    return PropertyBase(static_cast<PropertyBaseData*>(accessor));
}

template <typename T>
Type Property<T>::declaringType() const
{
    return setAccessor(accessor).declaringType();
}

template <typename T>
KVR::String Property<T>::name_p() const
{
    return KVR::String(setAccessor(accessor).name());
}

template <typename T>
bool Property<T>::isReadOnly() const
{
    return setAccessor(accessor).isReadOnly();
}

template <typename T>
bool Property<T>::isReadOnly(Interface object) const
{
    return setAccessor(accessor).isReadOnly(object);
}

template <typename T>
T Property<T>::getValue(Interface object) const requires PropertyValue::Plain<T>
{
    return setAccessor(accessor).getValue(object);
}

template <typename T>
void Property<T>::setValue(Interface object, T value) const requires PropertyValue::Plain<T>
{
    setAccessor(accessor).setValue(object, value);
}

template <typename T>
T Property<T>::getValue(Interface object, const char* propertyName) requires PropertyValue::Plain<T>
{
    return findProperty<T>(object, propertyName).getValue(object);
}

template <typename T>
void Property<T>::setValue(Interface object, const char* propertyName,
                           T value) requires PropertyValue::Plain<T>
{
    findProperty<T>(object, propertyName).setValue(object, value);
}

template <typename T>
KVR::String Property<T>::getValue_p(Interface object) const requires PropertyValue::Text<T>
{
    return KVR::String(setAccessor(accessor).getValue(object));
}

template <typename T>
void Property<T>::setValue(Interface object, const char* value) const requires PropertyValue::Text<T>
{
    const PropertyData<Property>& data = setAccessor(accessor);
    if (!value)
        throw PArgumentException::create("value", "the text is null");
    data.setValue(object, std::string(value));
}

template <typename T>
KVR::String Property<T>::getValue_p(Interface object,
                                    const char* propertyName) requires PropertyValue::Text<T>
{
    return findProperty<T>(object, propertyName).getValue_p(object);
}

template <typename T>
void Property<T>::setValue(Interface object, const char* propertyName,
                           const char* value) requires PropertyValue::Text<T>
{
    findProperty<T>(object, propertyName).setValue(object, value);
}

template <typename T>
KVR::Vector<typename Property<T>::Element>
Property<T>::getValue_p(Interface object) const requires PropertyValue::List<T>
{
    const std::vector<Element> items = setAccessor(accessor).getValue(object);
    KVR::Vector<Element> result;
    // Reserving also gives an empty list a box of its own.
    result.reserve(static_cast<int>(items.size()));
    for (const Element& item : items)
        result.push_back(item);
    return result;
}

template <typename T>
void Property<T>::setValue_p(Interface object,
                             KVR::Vector<Element> value) const requires PropertyValue::List<T>
{
    const PropertyData<Property>& data = setAccessor(accessor);
    std::vector<Element> items;
    items.reserve(static_cast<typename std::vector<Element>::size_type>(value.size()));
    for (int index = 0; index < value.size(); ++index)
        items.push_back(value[index]);
    data.setValue(object, std::move(items));
}

template <typename T>
KVR::Vector<typename Property<T>::Element>
Property<T>::getValue_p(Interface object, const char* propertyName) requires PropertyValue::List<T>
{
    return findProperty<T>(object, propertyName).getValue_p(object);
}

template <typename T>
void Property<T>::setValue_p(Interface object, const char* propertyName,
                             KVR::Vector<Element> value) requires PropertyValue::List<T>
{
    findProperty<T>(object, propertyName).setValue_p(object, value);
}

// Each member is instantiated by name: the value members of the other two forms must stay uninstantiated.
#define KESTRAVION_PROPERTY_HANDLE(T)                                                                        \
    template class PropertyData<Property<T>>;                                                                \
    template bool PropertyBase::is<Property<T>>() const;                                                     \
    template Property<T> PropertyBase::as<Property<T>>() const;                                              \
    template Property<T>::Property();                                                                        \
    template Property<T>::Property(void*);                                                                   \
    template Property<T> Property<T>::take(void*);                                                           \
    template Property<T>::Property(const Property&);                                                         \
    template Property<T>::Property(const PropertyBase&);                                                     \
    template Property<T>& Property<T>::operator=(const Property&);                                           \
    template Property<T>::~Property();                                                                       \
    template void Property<T>::unset();                                                                      \
    template Property<T>::operator PropertyBase() const;                                                     \
    template Type Property<T>::declaringType() const;                                                        \
    template KVR::String Property<T>::name_p() const;                                                        \
    template bool Property<T>::isReadOnly() const;                                                           \
    template bool Property<T>::isReadOnly(Interface) const;

#define KESTRAVION_PLAIN_PROPERTY(T)                                                                         \
    KESTRAVION_PROPERTY_HANDLE(T)                                                                            \
    template T Property<T>::getValue(Interface) const;                                                       \
    template void Property<T>::setValue(Interface, T) const;                                                 \
    template T Property<T>::getValue(Interface, const char*);                                                \
    template void Property<T>::setValue(Interface, const char*, T);

#define KESTRAVION_TEXT_PROPERTY(T)                                                                          \
    KESTRAVION_PROPERTY_HANDLE(T)                                                                            \
    template KVR::String Property<T>::getValue_p(Interface) const;                                           \
    template void Property<T>::setValue(Interface, const char*) const;                                       \
    template KVR::String Property<T>::getValue_p(Interface, const char*);                                    \
    template void Property<T>::setValue(Interface, const char*, const char*);

#define KESTRAVION_LIST_PROPERTY(E)                                                                          \
    KESTRAVION_PROPERTY_HANDLE(std::vector<E>)                                                               \
    template KVR::Vector<E> Property<std::vector<E>>::getValue_p(Interface) const;                           \
    template void Property<std::vector<E>>::setValue_p(Interface, KVR::Vector<E>) const;                     \
    template KVR::Vector<E> Property<std::vector<E>>::getValue_p(Interface, const char*);                    \
    template void Property<std::vector<E>>::setValue_p(Interface, const char*, KVR::Vector<E>);

KESTRAVION_PLAIN_PROPERTY(bool)
KESTRAVION_PLAIN_PROPERTY(int)
KESTRAVION_PLAIN_PROPERTY(unsigned int)
KESTRAVION_PLAIN_PROPERTY(unsigned long long)
KESTRAVION_PLAIN_PROPERTY(float)
KESTRAVION_PLAIN_PROPERTY(ExposureAuto)
KESTRAVION_PLAIN_PROPERTY(CoordinateSystemType)
KESTRAVION_PLAIN_PROPERTY(Depth::ImuDataType)
KESTRAVION_PLAIN_PROPERTY(Depth::ButtonID)
KESTRAVION_PLAIN_PROPERTY(DeviceEnumerations::Model)
KESTRAVION_PLAIN_PROPERTY(DeviceEnumerations::Capabilities)
KESTRAVION_PLAIN_PROPERTY(Audio::Configuration)
KESTRAVION_PLAIN_PROPERTY(Color::Configuration)
KESTRAVION_PLAIN_PROPERTY(Depth::Configuration)
KESTRAVION_PLAIN_PROPERTY(AudioNodeValues::Configuration)
KESTRAVION_PLAIN_PROPERTY(ColorNodeValues::Configuration)
KESTRAVION_PLAIN_PROPERTY(DepthNodeValues::Configuration)
KESTRAVION_PLAIN_PROPERTY(Depth::Acceleration)
KESTRAVION_PLAIN_PROPERTY(StereoCameraParameters)
KESTRAVION_PLAIN_PROPERTY(Depth::IMUData)
KESTRAVION_PLAIN_PROPERTY(Pointer<unsigned char>)
KESTRAVION_PLAIN_PROPERTY(Pointer<short>)
KESTRAVION_PLAIN_PROPERTY(Pointer<float>)
KESTRAVION_PLAIN_PROPERTY(Pointer<Vertex>)
KESTRAVION_PLAIN_PROPERTY(Pointer<FPVertex>)
KESTRAVION_PLAIN_PROPERTY(Pointer<UV>)
KESTRAVION_TEXT_PROPERTY(std::string)
KESTRAVION_LIST_PROPERTY(unsigned int)
KESTRAVION_LIST_PROPERTY(float)
KESTRAVION_LIST_PROPERTY(std::string)
KESTRAVION_LIST_PROPERTY(AudioNodeValues::Configuration)
KESTRAVION_LIST_PROPERTY(ColorNodeValues::Configuration)
KESTRAVION_LIST_PROPERTY(DepthNodeValues::Configuration)
KESTRAVION_LIST_PROPERTY(Node)
KESTRAVION_LIST_PROPERTY(Device)

#undef KESTRAVION_LIST_PROPERTY
#undef KESTRAVION_TEXT_PROPERTY
#undef KESTRAVION_PLAIN_PROPERTY
#undef KESTRAVION_PROPERTY_HANDLE

} // namespace Kestravion
