// The udev enumerator under the core: a standalone context lists the rig's KV150 as one device whose three
// functions the hub above them groups, and follows its unplugging and plugging.
#include <Kestravion/Context.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>

#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kestravion::Test {
namespace {

using StandaloneCamera = EmulatedCameraTest;

struct NodeIdentity
{
    int32_t productId;
    int32_t revision;
    int32_t interface;

    friend bool operator==(const NodeIdentity&, const NodeIdentity&) = default;
};

std::vector<NodeIdentity> identities(Device device)
{
    std::vector<NodeIdentity> nodes;
    for (Node node : device.getNodes()) {
        EXPECT_EQ(node.getVID(), 0x6D1A);
        nodes.push_back({node.getPID(), node.getRevision(), node.getMediaInterface()});
    }
    return nodes;
}

TEST_F(StandaloneCamera, TheKV150IsOneDeviceThatComesAndGoesWithItsHub)
{
    Context context = Context::createStandalone();
    std::vector<Device> devices = context.getDevices();
    ASSERT_EQ(devices.size(), 1U);
    // The depth, colour and audio functions, whichever node servers their plug-ins get.
    const std::vector<NodeIdentity> expected{{0x0A11, 709, 0}, {0x8000, 1, 0}, {0x8000, 1, 2}};
    EXPECT_TRUE(eventually([&] { return identities(devices[0]).size() == expected.size(); }));
    EXPECT_EQ(identities(devices[0]), expected);

    ASSERT_EQ(rigCommand("unplug"), "ok");
    EXPECT_TRUE(eventually([&] { return context.getDevices().empty(); }));
    ASSERT_EQ(rigCommand("plug"), "ok");
    EXPECT_TRUE(eventually([&] {
        devices = context.getDevices();
        return devices.size() == 1 && identities(devices[0]).size() == expected.size();
    }));
}

} // namespace
} // namespace Kestravion::Test
