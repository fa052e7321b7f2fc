// The section types of the ROM container, one per payload class.
#pragma once

#include <cstdint>

namespace Kestravion::ROM {

// Scoped, because its names are also the names of the payload classes. The container stores and returns any
// value (one byte in a section); these are the ones in use.
enum class ContainerSectionType : int32_t
{
    SystemInfo = 1,
    SystemCalibration = 2,
    Configuration = 3,
    Diagnostic = 4,
};

} // namespace Kestravion::ROM
