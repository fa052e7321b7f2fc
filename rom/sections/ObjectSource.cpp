// The text form of object sources.
#include "rom/sections/ObjectSource.h"

#include "rom/records/EnumNames.h"

#include <array>

namespace Kestravion::ROM {

namespace {

constexpr std::array<EnumName<ObjectSource>, 3> s_names{{
        {OBJECT_SOURCE_IMPLEMENTATION, "OBJECT_SOURCE_IMPLEMENTATION", {}},
        {OBJECT_SOURCE_DEVICE, "OBJECT_SOURCE_DEVICE", {}},
        {OBJECT_SOURCE_USER, "OBJECT_SOURCE_USER", {}},
}};

} // namespace

std::ostream& operator<<(std::ostream& stream, ObjectSource source)
{
    return writeEnumName(stream, s_names, source);
}

} // namespace Kestravion::ROM
