// The text form of the float vectors of ROM payload objects.
#pragma once

#include <ostream>
#include <vector>

namespace Kestravion::ROM {

// "[ ", the elements separated by "," in the stream's float format, then "]"; "[ ]" for an empty vector.
std::ostream& operator<<(std::ostream& stream, const std::vector<float>& values);

} // namespace Kestravion::ROM
