// Kestravion::TypePrivate: the library's access to type descriptors, and the publication of descriptors.
#pragma once

#include <Kestravion/Type.h>

#include <atomic>
#include <cstdint>

namespace Kestravion {

class TypeData;

class TypePrivate
{
public:
    // A Type on a descriptor (passed untyped), with a reference of its own.
    static Type create(void* data);
    // The descriptor of a Type, without a reference; null for the empty type.
    static void* getData(const Type& type);
    static std::uint64_t typeMask(const Type& type);
    // The type of a type id received from the server; the empty type for an id that names no class.
    static Type fromTypeID(std::int32_t typeID);

    // What a descriptor is built from: the class's name, type id and type mask, and the function that
    // registers its properties on the new descriptor (registerProperties of its table).
    struct TypeIdentity
    {
        const char* name;
        std::int32_t typeID;
        std::uint64_t typeMask;
        void (*registerProperties)(TypeData& type);
    };

    // The body of every class's type(): builds the class's descriptor on the first call and publishes it
    // in slot with one compare-and-swap; a thread that loses the race frees its own copy. The slot keeps
    // its reference for the rest of the process, so every Type of one class names one descriptor. Any
    // thread, without a lock. An exception while building (no memory) publishes nothing and passes to the
    // caller; the next call builds again.
    static Type publish(std::atomic<TypeData*>& slot, const TypeIdentity& identity);
};

} // namespace Kestravion
