// What an emulated sound card says of itself, alike through its control plug-in and through the control node
// the preloaded library answers: the names of a USB audio card and of its one capture device.
#pragma once

#include <string>
#include <string_view>

namespace Kestravion::Emulation {

inline constexpr const char* soundCardDriver = "USB-Audio";
inline constexpr const char* soundCardMixerName = "USB Mixer";
// Device 0, the capture PCM: its id and name, and the name of its one subdevice.
inline constexpr const char* capturePcmName = "USB Audio";
inline constexpr const char* captureSubdeviceName = "subdevice #0";

// The card's id serves as its short name; the long name adds what it is.
inline std::string soundCardLongName(std::string_view id)
{
    return std::string(id) + " emulated USB audio";
}

} // namespace Kestravion::Emulation
