// Kestravion::Property<T>: the typed handle on one property of a public class, with access by name.
#pragma once

#include <Kestravion/Interface.h>
#include <Kestravion/PropertyBase.h>
#include <Kestravion/String.h>
#include <Kestravion/Type.h>
#include <Kestravion/Vector.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion {

template <typename Handle>
class PropertyData;

namespace PropertyValue {

template <typename T>
struct ListElement
{
    using type = T;
};
template <typename E>
struct ListElement<std::vector<E>>
{
    using type = E;
};

template <typename T>
inline constexpr bool isList = false;
template <typename E>
inline constexpr bool isList<std::vector<E>> = true;

// The three ways a value crosses the library boundary: as it is (numbers, enumerations, records, counted
// references), as text (KVR::String out, a C string in), or as a list (KVR::Vector both ways, with
// standard-vector forms that convert in the caller's code).
template <typename T>
concept List = isList<T>;
template <typename T>
concept Text = std::same_as<T, std::string>;
template <typename T>
concept Plain = !List<T> && !Text<T>;

} // namespace PropertyValue

// The members are defined in the library for the value types of its properties: bool, int, unsigned int,
// unsigned long long, float; the enumerations ExposureAuto, CoordinateSystemType, Depth::ImuDataType,
// Depth::ButtonID, Device::Model, Device::Capabilities; the records Audio::, Color:: and
// Depth::Configuration, AudioNode::, ColorNode:: and DepthNode::Configuration, Depth::Acceleration and
// StereoCameraParameters; the handle Depth::IMUData; Pointer<T> for unsigned char, short, float, Vertex,
// FPVertex and UV; std::string; and std::vector of unsigned int, float, std::string, the three node
// configurations, Node and Device.
//
// A handle is a counted reference on the property's accessor (see PropertyBase): it is copied, compared
// and hashed like a pointer. Reads, writes and read-only tests take the object as an Interface and call
// the declaring class's public getter, setter or test on it, so they behave exactly like those methods in
// a standalone process and in a client process alike, with the same results, events and exceptions. Every
// operation that reaches the accessor needs a set handle and raises InvalidOperationException "property is
// not set" on an unset one. Writing a property without setter raises InvalidOperationException "property
// is read-only". Given an unset object, a typed handle's read, write or read-only test raises the declaring
// class's InvalidOperationException ("DepthNode handle is unset"), given an object of another class
// std::bad_cast.
//
// The static members that take a property name look the name up in the type of the object itself (a
// colour node held in a Node handle finds ColorNode's properties) and then read or write as the typed
// handle does. An unknown name raises ArgumentException (parameter "propertyName") "property \"<name>\"
// does not exist", a property of another value type InvalidOperationException "type mismatch"; an unset
// object raises ArgumentException (parameter "object").
//
// Threads: as PropertyBase; the value operations run on the caller's thread and block as long as the bound
// public method does (in a client process, until the server's reply).
template <typename T>
class Property
{
public:
    using Element = typename PropertyValue::ListElement<T>::type;

    // An unset handle.
    Property();
    // Takes a reference of its own on accessor, a PropertyData<Property<T>>* passed untyped; null gives an
    // unset handle. No test is made.
    explicit Property(void* accessor);
    // Adopts a reference the caller owns, such as the one a new accessor is made with. No test is made.
    static Property take(void* accessor);
    Property(const Property& other);
    // Checked conversion: unset from unset, std::bad_cast when the property holds another value type.
    Property(const PropertyBase& other);
    // Takes the new reference before giving the old one back, so self-assignment is safe.
    Property& operator=(const Property& other);
    ~Property();

    bool isSet() const { return accessor != nullptr; }
    void unset();

    bool operator==(const Property& other) const { return accessor == other.accessor; }
    bool operator!=(const Property& other) const { return accessor != other.accessor; }
    // Orders by accessor address; unset handles come first.
    bool operator<(const Property& other) const
    {
        return std::less<const PropertyData<Property>*>()(accessor, other.accessor);
    }
    bool operator>(const Property& other) const { return other < *this; }

    // The untyped handle on the same accessor, with a reference of its own.
    operator PropertyBase() const;

    Type declaringType() const;
    KVR::String name_p() const;
    std::string name() const { return KVR::toStdString(name_p()); }
    bool isReadOnly() const;
    bool isReadOnly(Interface object) const;

    // Numbers, enumerations, records and counted references.
    T getValue(Interface object) const requires PropertyValue::Plain<T>;
    void setValue(Interface object, T value) const requires PropertyValue::Plain<T>;
    static T getValue(Interface object, const char* propertyName) requires PropertyValue::Plain<T>;
    static void setValue(Interface object, const char* propertyName,
                         T value) requires PropertyValue::Plain<T>;

    // Text: read as a KVR::String, written from a C string up to its NUL byte.
    KVR::String getValue_p(Interface object) const requires PropertyValue::Text<T>;
    void setValue(Interface object, const char* value) const requires PropertyValue::Text<T>;
    static KVR::String getValue_p(Interface object, const char* propertyName) requires PropertyValue::Text<T>;
    static void setValue(Interface object, const char* propertyName,
                         const char* value) requires PropertyValue::Text<T>;

    // Lists: KVR::Vector both ways; the standard forms copy the elements in order in the caller's code.
    KVR::Vector<Element> getValue_p(Interface object) const requires PropertyValue::List<T>;
    void setValue_p(Interface object, KVR::Vector<Element> value) const requires PropertyValue::List<T>;
    static KVR::Vector<Element> getValue_p(Interface object,
                                           const char* propertyName) requires PropertyValue::List<T>;
    static void setValue_p(Interface object, const char* propertyName,
                           KVR::Vector<Element> value) requires PropertyValue::List<T>;

    std::vector<Element> getValue(Interface object) const requires PropertyValue::List<T>
    {
        return toStdVector(getValue_p(object));
    }
    void setValue(Interface object, std::vector<Element> value) const requires PropertyValue::List<T>
    {
        setValue_p(object, toVector(value));
    }
    static std::vector<Element> getValue(Interface object,
                                         const char* propertyName) requires PropertyValue::List<T>
    {
        return toStdVector(getValue_p(object, propertyName));
    }
    // The list is converted before the name is looked up.
    static void setValue(Interface object, const char* propertyName,
                         std::vector<Element> value) requires PropertyValue::List<T>
    {
        setValue_p(object, propertyName, toVector(value));
    }

private:
    friend struct std::hash<Property>;

    static std::vector<Element> toStdVector(const KVR::Vector<Element>& list) requires PropertyValue::List<T>
    {
        std::vector<Element> result;
        result.reserve(static_cast<std::size_t>(list.size()));
        for (int index = 0; index < list.size(); ++index)
            result.push_back(list[index]);
        return result;
    }
    static KVR::Vector<Element> toVector(const std::vector<Element>& items) requires PropertyValue::List<T>
    {
        KVR::Vector<Element> result;
        result.reserve(static_cast<int>(items.size()));
        for (const Element& item : items)
            result.push_back(item);
        return result;
    }

    // The accessor, owning one reference, or null.
    PropertyData<Property>* accessor;
};

} // namespace Kestravion

// A typed handle hashes to its accessor's address (an unset one to 0), as the PropertyBase made from it
// does.
template <typename T>
struct std::hash<Kestravion::Property<T>>
{
    std::size_t operator()(const Kestravion::Property<T>& property) const noexcept
    {
        return reinterpret_cast<std::size_t>(property.accessor);
    }
};
