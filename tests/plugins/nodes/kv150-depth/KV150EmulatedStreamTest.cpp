// The KV150 depth node through the real V4L2 back end on the default emulated camera (the KV150 revision
// 709) with the product descriptors: its ROM read byte by byte over the bridge, the FPGA booted at each
// start, and paced frames of its DVP size at 60 frames a second, as the depth node server starts it.
#include "plugins/common/kv1xx/VCBridgeROMLayout.h"
#include "plugins/nodes/kv150-depth/KV150DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV150EmulatedStream = EmulatedKV1xxStream<Plugin::KV150DepthImpl>;

constexpr HardwareIDs kv150Depth{0x6D1A, 0x0A11, 709, 0};
// FRAME_FORMAT_KV150: the DVP mode 9 the node reports.
constexpr std::size_t dvpWidth = 320;
constexpr std::size_t dvpHeight = 120;

class KV150Stream : public KV150EmulatedStream
{
protected:
    // The default configuration at the DVP frame format, as the depth node server hands it over (depth flag
    // 0x2 of the descriptor; no fixed frame mode).
    Core::DepthNodeInterface::ConfigurationPtr streamingConfiguration()
    {
        const Core::DepthNodeInterface::ConfigurationPtr configuration = node->getDefaultConfiguration();
        store.selectNodeSpecificSettings(configuration);
        Core::DepthNodeInterface::ConfigurationPtr clone(configuration->clone(), configuration.owner());
        clone->setFrameFormat(static_cast<FrameFormat>(node->getDVPFrameMode()));
        return clone;
    }
};

TEST_F(KV150Stream, LoadsItsROMOverTheBridge)
{
    start(kv150Depth);
    EXPECT_EQ(store.getDepthFlags() & 0x2, 0x2U);
    EXPECT_EQ(node->getDVPFrameMode(), 9);
    EXPECT_EQ(node->getSerialNumber(), "KV1507090001");
    // The camera's phase word is 0x2000.
    const auto [closeMode, longRange] = Plugin::VCBridgeROMLayout::phaseWordDelays(0x2000);
    const Core::DepthNodeInterface::ConfigurationPtr configuration = node->getDefaultConfiguration();
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(node->getPhaseDelay(configuration),
              depth->getCameraMode() == DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE ? closeMode
                                                                                           : longRange);
    const ImageRegistrationCalibration registration = node->getImageRegistrationCalibration();
    ASSERT_FALSE(registration.colorIntrinsics.empty());
    EXPECT_FLOAT_EQ(registration.extrinsics.T3, 0.2043F);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

TEST_F(KV150Stream, StreamsPacedFramesOfItsDvpSizeAfterEachBoot)
{
    start(kv150Depth);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        node->startStreaming(streamingConfiguration());
        std::vector<uint8_t> frame(dvpWidth * dvpHeight * 4);
        std::vector<long long> stamps;
        for (int index = 0; index < 30; ++index) {
            long long stamp = 0;
            int bytes = 0;
            ASSERT_EQ(node->proxy().readBuffer(frame.data(), static_cast<int>(frame.size()), &stamp, &bytes),
                      1)
                    << index;
            EXPECT_EQ(bytes, static_cast<int>(frame.size()));
            stamps.push_back(stamp);
        }
        for (std::size_t index = 1; index < stamps.size(); ++index) {
            // A whole number of frame periods of 16666.67 µs, the stamps rounded to microseconds.
            const long long step = stamps[index] - stamps[index - 1];
            const long long periods = (step * 60 + 500000) / 1000000;
            EXPECT_GE(periods, 1) << index;
            EXPECT_LE(std::llabs(step * 60 - periods * 1000000), 60) << "step " << step << " at " << index;
        }
        // The full stop holds the FPGA in reset and closes the device: the next start boots it again.
        node->stopStreaming(0);
    }
    int controller = 0;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0x0110);
    EXPECT_EQ(backend, 0x02050107);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

TEST_F(KV150Stream, QuickStopAndRestart)
{
    start(kv150Depth);
    node->startStreaming(streamingConfiguration());
    expectFrame(dvpWidth, dvpHeight);
    node->stopStreaming(Plugin::KV150DepthImpl::s_quickStop);
    node->startStreaming(streamingConfiguration());
    expectFrame(dvpWidth, dvpHeight);
    node->stopStreaming(0);
}

} // namespace
} // namespace Kestravion::Test
