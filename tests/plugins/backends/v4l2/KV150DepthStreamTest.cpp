// The KV150's depth stream end to end below the core: its node found by the udev enumerator with the product
// descriptors, opened through the back end its descriptor names inside a real video device proxy, set up by
// the VC0345 chip class with the descriptor's pre-common list, and 60 frames read at the DVP frame format.
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0345Impl.h"
#include "plugins/backends/v4l2/V4l2BackendTest.h"
#include "plugins/enumerators/udev/EnumeratorUnderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV150DepthStreamTest = V4l2BackendTest;

// Paced frames: one second of the camera's 60 a second.
TEST_F(KV150DepthStreamTest, SixtyFramesAtTheDvpFormatStepInSixtiethsOfASecond)
{
    EnumeratorUnderTest enumerator;
    ASSERT_NO_FATAL_FAILURE(enumerator.initialize());
    const std::list<Core::NodeEvent*> found = enumerator.enumerate();
    const auto depth = std::find_if(found.begin(), found.end(), [](const Core::NodeEvent* event) {
        return event->hardwareIds == kv150Depth && event->nodeType == 1;
    });
    ASSERT_NE(depth, found.end()) << "the enumerator found no KV150 depth function";
    const std::string path = (*depth)->devicePath;
    ASSERT_EQ(path, depthNode);

    Core::DescriptorStore store;
    ASSERT_TRUE(store.selectNodeDescriptor(kv150Depth, Core::PROFILE_STREAMING));
    ASSERT_EQ(store.getAVDeviceImplGUID(), v4l2GUID);
    Utils::SmartPtr<DepthBaseConfiguration> configuration;
    store.getDefaultConfiguration(configuration);
    ASSERT_TRUE(configuration);

    IO::VideoDeviceProxy device(store.getAVDeviceImplGUID(), true);
    Core::NodeEvent event(nullptr);
    event.devicePath = path;
    event.hardwareIds = kv150Depth;
    device.initialize(&event, &store);
    device.open();
    IO::VC0345Impl chip(std::make_unique<IO::KV150_register_map>());
    chip.initialize(&device);
    chip.processCommands(store.getPreCommonSettings());
    // With depth flag 0x2 the node server streams the descriptor's configuration at the DVP frame format.
    device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, configuration->getFramerate()));

    std::vector<unsigned char> frame(320 * 120 * 4);
    std::vector<long long> stamps;
    for (int index = 0; index < 60; ++index) {
        long long stamp = 0;
        int bytes = 0;
        ASSERT_EQ(device.readBuffer(frame.data(), static_cast<int>(frame.size()), &stamp, &bytes), 1)
                << index;
        EXPECT_EQ(bytes, static_cast<int>(frame.size()));
        stamps.push_back(stamp);
    }
    for (std::size_t index = 1; index < stamps.size(); ++index) {
        // A whole number of frame periods, each 16666.67 µs, the stamps rounded to microseconds.
        const long long step = stamps[index] - stamps[index - 1];
        const long long periods = (step * 60 + 500000) / 1000000;
        EXPECT_GE(periods, 1) << index;
        EXPECT_LE(std::llabs(step * 60 - periods * 1000000), 60) << "step " << step << " at " << index;
    }

    device.disableStreaming(false);
    chip.dispose();
    device.dispose();
}

} // namespace
} // namespace Kestravion::Test
