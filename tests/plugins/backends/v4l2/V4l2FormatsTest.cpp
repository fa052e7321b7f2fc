// Tests of the V4L2 back end against the emulated KV150 whose colour node offers mixed formats: frame rates
// by frame format, the colour configurations, and control ranges without auto modes.
#include "plugins/backends/v4l2/V4l2BackendTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace Kestravion::Test {
namespace {

using testing::ElementsAreArray;
using testing::MatchesRegex;

using V4l2FormatsTest = V4l2BackendTest;

struct RateCase
{
    FrameFormat format;
    // The rate the node runs at after a depth enable asking for 15; 0 when the enable fails.
    uint32_t rate;
    // The failure's text, as a pattern, when the enable fails.
    const char* failure = R"(Bad frame format \([^()]+\))";
};

void PrintTo(const RateCase& testCase, std::ostream* stream)
{
    *stream << "frame format " << testCase.format;
}

class V4l2DepthRateTest : public V4l2BackendTest, public testing::WithParamInterface<RateCase>
{};

// With depth flag 0x2 the frame format alone fixes the rate, whatever the configuration asks for.
TEST_P(V4l2DepthRateTest, DepthFlag2TakesTheRateFromTheFrameFormat)
{
    const RateCase& testCase = GetParam();
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Depth);
    const std::string failure = failureText<Plugin::StreamingPluginException>(
            [&] { device.enableStreaming(depthConfiguration(testCase.format, 15)); });
    if (testCase.rate == 0) {
        EXPECT_THAT(failure, MatchesRegex(testCase.failure));
        return;
    }
    EXPECT_EQ(failure, "no failure");
    const v4l2_fract interval = frameInterval(colorNode);
    EXPECT_EQ(interval.numerator, 1U);
    EXPECT_EQ(interval.denominator, testCase.rate);
}

// The node has no 320 x 120, the KV150's size: the driver grants its nearest, HVGA, and the enable fails
// rather than stream frames of a size the configuration does not have (the default camera's depth node has
// it, and streams it at 60: KV150DepthStreamTest).
INSTANTIATE_TEST_SUITE_P(
        FrameFormats, V4l2DepthRateTest,
        testing::Values(
                RateCase{FRAME_FORMAT_HVGA, 60},
                RateCase{FRAME_FORMAT_KV150, 0,
                         R"(unable to set frame format \(the device offers 480x320 YUYV for 320x120 YUYV\))"},
                RateCase{FRAME_FORMAT_WHVGA, 60}, RateCase{FRAME_FORMAT_VGA, 30},
                RateCase{FRAME_FORMAT_OVVGA, 30}, RateCase{FRAME_FORMAT_QVGA, 0},
                RateCase{FRAME_FORMAT_QQVGA, 0}));

TEST_F(V4l2FormatsTest, WithoutDepthFlag2TheConfigurationsRateHolds)
{
    IO::VideoDeviceProxy& device = backend(colorNode, stereoDepth);
    device.enableStreaming(depthConfiguration(FRAME_FORMAT_HVGA, 15));
    EXPECT_EQ(frameInterval(colorNode).denominator, 15U);
}

using ConfigurationKey = std::tuple<int, int, int, int>;

std::vector<ConfigurationKey> keysOf(const IO::VideoDeviceProxy::ColorConfigurationList& configurations)
{
    std::vector<ConfigurationKey> keys;
    for (const auto& configuration : configurations)
        keys.emplace_back(configuration->getFrameFormat(), configuration->getFramerate(),
                          configuration->getPowerLineFrequency(), configuration->getCompressionType());
    return keys;
}

// 30 and 25 frames a second only, three power-line frequencies each; 640x400 has no frame format; UYVY
// keeps MJPEG's compression type.
TEST_F(V4l2FormatsTest, ColourConfigurationsFollowTheNodesFormatsSizesAndRates)
{
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Color);
    device.open();
    IO::VideoDeviceProxy::ColorConfigurationList configurations;
    device.getConfigurations(configurations);
    std::vector<ConfigurationKey> expected;
    const auto add = [&expected](FrameFormat format, int rate, CompressionType compression) {
        for (const PowerLineFrequency powerLine :
             {POWER_LINE_FREQUENCY_50HZ, POWER_LINE_FREQUENCY_60HZ, POWER_LINE_FREQUENCY_DISABLED})
            expected.emplace_back(format, rate, powerLine, compression);
    };
    for (const FrameFormat format :
         {FRAME_FORMAT_VGA, FRAME_FORMAT_HVGA, FRAME_FORMAT_WHVGA, FRAME_FORMAT_OVVGA})
        for (const int rate : {30, 25})
            add(format, rate, COMPRESSION_TYPE_YUY2);
    add(FRAME_FORMAT_QVGA, 30, COMPRESSION_TYPE_MJPEG);
    add(FRAME_FORMAT_QVGA, 30, COMPRESSION_TYPE_MJPEG);
    EXPECT_THAT(keysOf(configurations), ElementsAreArray(expected));
}

TEST_F(V4l2FormatsTest, AClosedNodeOffersNoConfigurations)
{
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Color);
    IO::VideoDeviceProxy::ColorConfigurationList configurations;
    device.getConfigurations(configurations);
    EXPECT_TRUE(configurations.empty());
}

// The default camera's controls have both auto modes (V4l2ControlsTest); this node's have neither.
TEST_F(V4l2FormatsTest, RangesWithoutAutoModesMarkOnlyTheAutoModesUnavailable)
{
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Color);
    device.open();
    CameraControlRanges ranges;
    for (CameraControlRange& range : ranges.ranges)
        range.requested = true;
    device.getCameraControlRanges(ranges);
    for (const auto index : {CameraControlRanges::WHITE_BALANCE, CameraControlRanges::EXPOSURE}) {
        EXPECT_TRUE(ranges.ranges[index].available) << index;
        EXPECT_FALSE(ranges.ranges[index].autoAvailable) << index;
        EXPECT_FALSE(ranges.ranges[index].autoDefault) << index;
    }
    EXPECT_TRUE(device.isCameraControlAvailable(IO::CAMERA_CONTROL_WHITE_BALANCE));
    EXPECT_TRUE(device.isCameraControlAvailable(IO::CAMERA_CONTROL_WHITE_BALANCE_AUTO));
    EXPECT_TRUE(log().contains(
            "ERROR:", "V4l2Impl: getCameraControlRange (special case) failed - name = "
                      "V4L2_CID_WHITE_BALANCE_TEMPERATURE, id = 0x0098091a, error = 22 (Invalid argument)"));

    // Applying the defaults then leaves white balance and exposure alone.
    const int temperature = controlValue(colorNode, V4L2_CID_WHITE_BALANCE_TEMPERATURE);
    const int exposure = controlValue(colorNode, V4L2_CID_EXPOSURE_ABSOLUTE);
    CameraControls controls;
    controls.whiteBalance = 3000;
    controls.whiteBalanceAuto = false;
    controls.exposure = 100;
    controls.exposureAuto = 0;
    controls.brightness = 5;
    controls.gamma = 150;
    device.enableStreaming(
            colorConfiguration(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2),
            controls);
    EXPECT_EQ(controlValue(colorNode, V4L2_CID_WHITE_BALANCE_TEMPERATURE), temperature);
    EXPECT_EQ(controlValue(colorNode, V4L2_CID_EXPOSURE_ABSOLUTE), exposure);
    EXPECT_EQ(controlValue(colorNode, V4L2_CID_BRIGHTNESS), 5);
}

} // namespace
} // namespace Kestravion::Test
