// The ALSA device names of a sound device node: the card's mixer and the capture PCM.
#pragma once

#include <string>

namespace Kestravion::Plugin {

struct AlsaDeviceNames
{
    // "hw:<card>" and "hw:<card>,<device>".
    std::string mixer;
    std::string pcm;
};

// The names of a capture node path such as /dev/snd/pcmC1D0c (hw:1 and hw:1,0). Throws a PluginException of
// type Streaming, "invalid device path \"<path>\"", when "pcmC", the "D" after it or the "c" after that is
// missing (a playback node ends in p).
AlsaDeviceNames alsaDeviceNames(const std::string& path);

} // namespace Kestravion::Plugin
