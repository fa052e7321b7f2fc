// The text form of float vectors.
#include "rom/sections/FloatVectorText.h"

namespace Kestravion::ROM {

std::ostream& operator<<(std::ostream& stream, const std::vector<float>& values)
{
    stream << "[ ";
    const char* separator = "";
    for (const float value : values) {
        stream << separator << value;
        separator = ",";
    }
    return stream << "]";
}

} // namespace Kestravion::ROM
