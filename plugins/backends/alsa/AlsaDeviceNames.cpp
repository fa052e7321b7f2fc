// Turning a sound device node's path into ALSA device names.
#include "plugins/backends/alsa/AlsaDeviceNames.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"

namespace Kestravion::Plugin {

// Cuts the card and the device out of the path by three searches, each starting behind the mark
// found before, and builds both names from them.
AlsaDeviceNames alsaDeviceNames(const std::string& path)
{
    const std::string marker = "pcmC";
    const std::size_t card = path.find(marker);
    const std::size_t device = card == std::string::npos ? card : path.find('D', card + marker.size());
    const std::size_t end = device == std::string::npos ? device : path.find('c', device + 1);
    if (end == std::string::npos)
        throw PluginException(PLUGIN_EXCEPTION_STREAMING, Utils::Format("invalid device path \"%\"") % path);
    AlsaDeviceNames names;
    // In /dev/snd/pcmC12D3c card is 9, device 15 and end 17, so the card is 15 - 9 - 4 = 2
    // characters long, "12".
    names.mixer = "hw:" + path.substr(card + marker.size(), device - card - marker.size());
    names.pcm = names.mixer + "," + path.substr(device + 1, end - device - 1);
    return names;
}

} // namespace Kestravion::Plugin
