// Kestravion::Type: the handle on the type descriptor of a public class (its name, type id, type mask and
// properties).
#pragma once

#include <Kestravion/String.h>
#include <Kestravion/Vector.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion {

class PropertyBase;
class TypePrivate;

// Every public object class (Interface, Node, DepthNode, ...) has one descriptor, built by its static
// type() on first use and never changed or freed afterwards; a Type is a counted handle on it. Two Types
// are equal exactly when they name the same class. The empty type (default-constructed, or the type of an
// unset object handle) names no class: its name is empty, its type id -1, its mask 0, and it has no
// properties.
//
// The type mask has bit n set when the class is, or derives from, the class whose type id is n; so an
// object is an instance of class T exactly when bit T::type().typeID() is set in the mask of its type.
//
// Any thread may use any Type; counts are atomic and published descriptors are read without a lock.
class Type
{
public:
    // The empty type.
    Type();
    // A handle on a descriptor of the library, passed untyped; takes a reference when it is not null.
    explicit Type(void* data);
    Type(const Type& other);
    // Takes the new reference before giving the old one back, so self-assignment is safe.
    Type& operator=(const Type& other);
    ~Type();

    bool operator==(const Type& other) const { return data == other.data; }
    bool operator!=(const Type& other) const { return data != other.data; }
    // Orders descriptors by address; the empty type comes first.
    bool operator<(const Type& other) const { return std::less<const void*>()(data, other.data); }
    bool operator>(const Type& other) const { return other < *this; }

    // The type name, such as "Kestravion.DepthNode".
    KVR::String name_p() const;
    std::string name() const
    {
        const KVR::String text = name_p();
        return std::string(text.c_str(), static_cast<std::string::size_type>(text.length()));
    }
    std::int32_t typeID() const;
    std::uint64_t typeMask() const;

    // The property of that name (compared byte for byte, case included), or an unset PropertyBase when the
    // class has none. A class lists the properties of its base classes too.
    PropertyBase getProperty(const char* name) const;
    // Every property of the class in registration order. The list shares the descriptor's storage: read
    // it, never add to it.
    KVR::Vector<PropertyBase> getProperties_p() const;
    // A copy of getProperties_p() in a standard vector (defined with PropertyBase).
    std::vector<PropertyBase> getProperties() const;

private:
    friend class TypePrivate;
    friend struct std::hash<Type>;

    // The library's TypeData, or null for the empty type.
    void* data;
};

} // namespace Kestravion

// A type hashes to its descriptor's address (the empty type to 0).
template <>
struct std::hash<Kestravion::Type>
{
    std::size_t operator()(const Kestravion::Type& type) const noexcept
    {
        return reinterpret_cast<std::size_t>(type.data);
    }
};

// Every user of Type sees PropertyBase, which getProperty() and getProperties() return.
#include <Kestravion/PropertyBase.h>
