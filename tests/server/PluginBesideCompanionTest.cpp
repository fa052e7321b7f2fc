// A server whose enumerator plug-in finds the library it needs beside itself through `$ORIGIN`: the server
// loads each plug-in by its path, so the enumerator loads there and the first client gets its camera.
#include <Kestravion/Context.h>
#include <Kestravion/Device.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Kestravion;

TEST(ServerWithAPluginBesideItsCompanion, TheFirstClientGetsTheCameraOfThatPlugin)
{
    Context context = Context::create();
    const std::vector<Device> devices = context.getDevices();
    EXPECT_EQ(devices.size(), 1u);
}

} // namespace
