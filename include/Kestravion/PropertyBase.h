// Kestravion::PropertyBase: the untyped handle on one property of a public class.
#pragma once

#include <Kestravion/String.h>
#include <Kestravion/Type.h>
#include <Kestravion/Vector.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion {

namespace Utils {
class BinaryReader;
class BinaryWriter;
} // namespace Utils

class Interface;
class PropertyBaseData;
template <typename T>
class Property;

// A property names a value that every object of its class exposes ("enableDepthMap" of DepthNode,
// "serialNumber" of Node); the handle names the property, never an object, so reads and tests take the
// object as an argument. Handles are counted references on the property's accessor, which its class's
// type descriptor made once: two handles are equal exactly when they come from the same class's table
// (or are copies of one handle). A class repeats the properties of its base class with accessors of its
// own, which still name the base class as their declaring type.
//
// is<Property<T>>() and as<Property<T>>() test and convert to the typed handle of the property's value
// type T; the checked constructor Property<T>(PropertyBase) raises std::bad_cast on a mismatch instead.
//
// The operations that reach the accessor (declaringType, name_p, name, both isReadOnly) need a set handle;
// on an unset one they raise InvalidOperationException "property is not set".
//
// Ranges are not values a program can read: a write outside a property's range raises ArgumentException
// for the parameter named like the property, with the message "out of range (min: m, max: M, step: s):
// asked v", which is where a range the camera decides (a depth node's confidenceThreshold, a colour
// node's camera controls) shows; the fixed ranges are listed with the setters (DepthNode.h, AudioNode.h).
//
// Handles on one accessor may be copied and dropped on any thread; one handle object must not be assigned
// on one thread while another thread uses it.
class PropertyBase
{
public:
    // An unset handle.
    PropertyBase();
    PropertyBase(const PropertyBase& other);
    // Takes the new reference before giving the old one back, so self-assignment is safe.
    PropertyBase& operator=(const PropertyBase& other);
    ~PropertyBase();

    // The type of the class that declares the property (Node for "serialNumber", also in DepthNode's
    // table).
    Type declaringType() const;
    KVR::String name_p() const;
    std::string name() const { return KVR::toStdString(name_p()); }
    // Whether the property has no setter at all.
    bool isReadOnly() const;
    // Whether the property cannot be written on that object now: true for a property without setter,
    // otherwise what the declaring class's read-only test says for the object, which answers for the
    // calling context: true also while the context lacks control of the node or device a setting needs
    // (Context::requestControl first), for a setting the camera does not support, and once the object is
    // being removed.
    bool isReadOnly(Interface object) const;

    bool isSet() const { return accessor != nullptr; }
    // Gives the reference back and leaves the handle unset.
    void unset();

    bool operator==(const PropertyBase& other) const { return accessor == other.accessor; }
    bool operator!=(const PropertyBase& other) const { return accessor != other.accessor; }
    // Orders by accessor address; unset handles come first.
    bool operator<(const PropertyBase& other) const
    {
        return std::less<const PropertyBaseData*>()(accessor, other.accessor);
    }
    bool operator>(const PropertyBase& other) const { return other < *this; }

    // P is Property<T> for one of the library's value types: whether the handle is set and the property
    // holds values of exactly type T (no conversion between number, enumeration or record types).
    template <typename P>
    bool is() const;
    // A P on the same accessor when is<P>(), else an unset P; never raises.
    template <typename P>
    P as() const;

    // Library-internal.
    // Wraps an accessor, taking a reference of its own; null gives an unset handle.
    explicit PropertyBase(PropertyBaseData* accessor);
    // The flag byte that the property-changed raise reads; needs a set handle.
    std::uint8_t getFlag() const;
    // The property reference that travels in notifications: the declaring type id (int32), then the name
    // (int32 byte count and the bytes). Needs a set handle.
    static void serialize(PropertyBase property, Utils::BinaryWriter& writer);
    // Reads a property reference and finds the property in the type that lookup gives for the type id
    // (the client passes TypePrivate::fromTypeID). A type id that names no class, or a name the type lacks,
    // raises TransportException ("type id 123456 names no class", "type Kestravion.DepthNode has no property
    // named nothing"); a reference cut short raises the reader's Kestravion::Utils::UIOException "unexpected
    // end of stream", which no public header declares: a program catches it as the std::exception it derives
    // from (Pointer.h).
    static PropertyBase deserialize(Utils::BinaryReader& reader, Type (*lookup)(std::int32_t));

private:
    template <typename T>
    friend class Property;
    friend struct std::hash<PropertyBase>;

    // The accessor, owning one reference, or null.
    PropertyBaseData* accessor;
};

// Type's standard form of getProperties_p(), here because it needs PropertyBase complete.
inline std::vector<PropertyBase> Type::getProperties() const
{
    const KVR::Vector<PropertyBase> properties = getProperties_p();
    std::vector<PropertyBase> result;
    result.reserve(static_cast<std::size_t>(properties.size()));
    for (int index = 0; index < properties.size(); ++index)
        result.push_back(properties[index]);
    return result;
}

} // namespace Kestravion

// A property hashes to its accessor's address (an unset one to 0), as the typed handles on it do.
template <>
struct std::hash<Kestravion::PropertyBase>
{
    std::size_t operator()(const Kestravion::PropertyBase& property) const noexcept
    {
        return reinterpret_cast<std::size_t>(property.accessor);
    }
};
