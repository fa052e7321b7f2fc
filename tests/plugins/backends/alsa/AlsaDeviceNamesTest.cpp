// The ALSA device names of sound node paths.
#include "plugins/backends/alsa/AlsaDeviceNames.h"
#include "plugin-framework/PluginException.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

using Plugin::alsaDeviceNames;

TEST(AlsaDeviceNames, CaptureNodesNameTheirCardAndDevice)
{
    struct Case
    {
        const char* path;
        const char* mixer;
        const char* pcm;
    };
    // The number after C is the card and the one after D the device; the mixer name takes the card
    // alone. Card 12 has two digits, so a parser that reads only one fails here.
    for (const Case& c :
         {Case{"/dev/snd/pcmC2D1c", "hw:2", "hw:2,1"}, Case{"/dev/snd/pcmC1D0c", "hw:1", "hw:1,0"},
          Case{"/dev/snd/pcmC12D3c", "hw:12", "hw:12,3"}}) {
        const Plugin::AlsaDeviceNames names = alsaDeviceNames(c.path);
        EXPECT_EQ(names.mixer, c.mixer) << c.path;
        EXPECT_EQ(names.pcm, c.pcm) << c.path;
    }
}

TEST(AlsaDeviceNames, PathsWithoutACaptureNodeAreRefused)
{
    // In order: a playback node (p, not c), a control node, a name that ends before its device, an
    // empty path and a video node.
    for (const char* path :
         {"/dev/snd/pcmC2D1p", "/dev/snd/controlC1", "/dev/snd/pcmC2", "", "/dev/video0"}) {
        try {
            alsaDeviceNames(path);
            // Reached only if nothing was thrown; it doesn't throw either, so the remaining paths
            // still run.
            ADD_FAILURE() << path;
        } catch (const Plugin::PluginException& failure) {
            EXPECT_EQ(failure.type(), Plugin::PLUGIN_EXCEPTION_STREAMING) << path;
            EXPECT_EQ(failure.message(), "invalid device path \"" + std::string(path) + "\"");
        }
    }
}

} // namespace
} // namespace Kestravion::Test
