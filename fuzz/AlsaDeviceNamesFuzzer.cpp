// Fuzz target: the ALSA device names of an arbitrary device path, as an enumerator reports it.
#include "plugin-framework/PluginException.h"
#include "plugins/backends/alsa/AlsaDeviceNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    try {
        const Kestravion::Plugin::AlsaDeviceNames names = Kestravion::Plugin::alsaDeviceNames(path);
        // The names are made of the path's own card and device texts.
        if (!names.pcm.starts_with(names.mixer + ",") || names.mixer.size() < 3 ||
            names.pcm.size() - names.mixer.size() - 1 > path.size())
            std::abort();
    } catch (const Kestravion::Plugin::PluginException& failure) {
        if (failure.type() != Kestravion::Plugin::PLUGIN_EXCEPTION_STREAMING)
            std::abort();
    }
    return 0;
}
