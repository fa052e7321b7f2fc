// The SDK's version, which the library, its client handshake and the server carry alike, and its text.
#pragma once

#include <Kestravion/Values.h>

namespace Kestravion {

inline Version sdkVersion()
{
    return Version(1, 9, 0, 5);
}
// As the logger's first line of a client, standalone or server process gives it.
inline constexpr const char* sdkVersionText = "1.9.0-5 linux32 gcc (Release)";

} // namespace Kestravion
