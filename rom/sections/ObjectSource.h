// Where a value of a ROM payload object came from: a software default, the camera ROM or a caller.
#pragma once

#include <cstdint>
#include <ostream>

namespace Kestravion::ROM {

// Only values whose source is not OBJECT_SOURCE_IMPLEMENTATION are written to a ROM.
enum ObjectSource : int32_t
{
    OBJECT_SOURCE_IMPLEMENTATION = 0,
    OBJECT_SOURCE_DEVICE = 1,
    OBJECT_SOURCE_USER = 2,
};

// The name of the value; a value outside the enumeration prints nothing.
std::ostream& operator<<(std::ostream& stream, ObjectSource source);

} // namespace Kestravion::ROM
