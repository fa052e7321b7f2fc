// Kestravion::PointerPrivate: reading frame-buffer references out of notifications for a node proxy.
#pragma once

#include <Kestravion/Pointer.h>

namespace KVR {
class InstanceBase;
}

namespace Kestravion {

class PointerPrivate
{
public:
    // Reads a reference as Pointer(reader) does and, when it names a buffer family and owner is set,
    // records the family for owner in the shared-memory registry, so that the owner's end releases the
    // cached mappings of that family. Defined for the six element types of Pointer.
    template <typename T>
    static Pointer<T> create(Utils::BinaryReader& reader, KVR::InstanceBase* owner);
    // The recording alone, for a reference read already: every set reference names a family, segment id 0
    // included; an unset one (the all-ones id on the wire) names none.
    template <typename T>
    static void recordFamily(const Pointer<T>& reference, KVR::InstanceBase* owner);
};

} // namespace Kestravion
