// The accessors of the sample classes (depth, colour, audio samples, IMU records and button events) in both
// modes: read inside the sample's event handler, while the maps still hold the sample's frame, and checked
// against what every sample promises. Unset handles of every class refuse with their own class name.
#include <Kestravion/AudioNode.h>
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>

#include "api/support/FirstEvent.h"
#include "camera-model/frames/AudioFrames.h"
#include "camera-model/frames/ColorFrames.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "kit/CameraKit.h"
#include "remote/SegmentMappingCache.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using SampleDataMethods = FirstEventCase;

// Comparing an accessor with itself makes two separate calls in one expectation, so a value that
// changed between reads of the same sample would fail. These pairs fix stability, not a particular
// value; the inequality and range checks between them add what a delivered sample has to satisfy.
TEST_P(SampleDataMethods, ADepthSampleAnswersTheSameOnEveryCall)
{
    // The scene is made for QVGA and the stream below is told 320 by 240, so the two have to be
    // changed together.
    const DepthScene scene = kitDepthScene(FRAME_FORMAT_QVGA);
    // The first default entry is an index into the configuration table, and the fourCC handed to
    // the stream comes from the row it selects.
    const KitDepthConfiguration& configuration = kitDepthConfigurations[kitDefaultDepthConfiguration[0]];
    checkFirstSample(
            nodeOf<DepthNode>(), IMPL_TYPE_VIDEO_DEVICE,
            rawDepthStream(configuration.fourCC, 320, 240, scene),
            [](DepthNode::NewSampleReceived2Data& data) {
                Depth::SampleData& sample = data.sampleData;
                EXPECT_EQ(sample.getAcceleration(), sample.getAcceleration());
                EXPECT_EQ(sample.getStereoCameraParameters(), sample.getStereoCameraParameters());
                EXPECT_EQ(sample.getCaptureConfiguration(), sample.getCaptureConfiguration());
                EXPECT_NE(sample.getCaptureConfiguration().frameFormat, FRAME_FORMAT_UNKNOWN);
                EXPECT_FALSE(sample.getCaptureConfigurationName().empty());
                // The _p_ form hands back the library's own string type, so it is converted before
                // the two can be compared as the same text.
                EXPECT_EQ(KVR::toStdString(sample._p_getCaptureConfigurationName()),
                          sample.getCaptureConfigurationName());
                EXPECT_EQ(sample.getTimeOfCapture(), sample.getTimeOfCapture());
                // Capture time only has to be stable, whereas arrival time must also be nonzero.
                EXPECT_GT(sample.getTimeOfArrival(), 0U);
                EXPECT_GE(sample.getDroppedSampleCount(), 0);
                // The cumulative count may be -1, one below the lowest value accepted for the
                // per-sample count above.
                EXPECT_GE(sample.getCumulativeDroppedSampleCount(), -1);
                EXPECT_EQ(sample.getCoordinateSystemType(), sample.getCoordinateSystemType());
                EXPECT_EQ(sample.getActiveLasers(), sample.getActiveLasers());
                EXPECT_EQ(sample.getExposureHistogram(), sample._p_getExposureHistogram().unmarshal());
                // A map is either absent (no address, no elements) or there with its elements.
                const auto consistent = [](const auto& map) { return (map == nullptr) == (map.size() == 0); };
                // Either state passes, so no particular map is demanded. A null map of size 0
                // gives true == true, while a null map claiming 10 elements gives true == false
                // and fails.
                EXPECT_TRUE(consistent(sample.getConfidenceMap()));
                EXPECT_TRUE(consistent(sample.getPhaseMap()));
                EXPECT_TRUE(consistent(sample.getDepthMap()));
                EXPECT_TRUE(consistent(sample.getDepthMapFloatingPoint()));
                EXPECT_TRUE(consistent(sample.getVertices()));
                EXPECT_TRUE(consistent(sample.getVerticesFloatingPoint()));
                EXPECT_TRUE(consistent(sample.getUvMap()));
                // Only the element counts of two successive reads are compared here, not the
                // addresses or the depth values.
                EXPECT_EQ(sample.getDepthMap().size(), sample.getDepthMap().size());

                // Every delivered sample has an IMU record, the same object on every call.
                Depth::IMUData imu = sample.getImuData();
                // ASSERT_TRUE returns from the handler lambda, not from the test body. It has to
                // stop here because the accessors below raise InvalidOperationException on an
                // unset handle.
                ASSERT_TRUE(imu.isSet());
                EXPECT_EQ(sample.getImuData(), imu);
                const std::vector<float> values = imu.getValues();
                EXPECT_EQ(values, imu._p_getValues().unmarshal());
                // The four-value rule binds valid records only; for a record that reports itself
                // invalid the length is left open.
                if (imu.isValid()) {
                    EXPECT_EQ(values.size(), 4U);
                }
                const Depth::ImuDataType type = imu.getDataType();
                // This is a closed list: a data type added to the enumeration fails here until it
                // is named too, and the streamed value shows which one arrived.
                EXPECT_TRUE(
                        type == Depth::IMU_DATA_TYPE_UNKNOWN || type == Depth::IMU_DATA_TYPE_ACCELEROMETER ||
                        type == Depth::IMU_DATA_TYPE_COMPASS || type == Depth::IMU_DATA_TYPE_GYROSCOPE ||
                        type == Depth::IMU_DATA_TYPE_CALIBRATION || type == Depth::IMU_DATA_TYPE_QUATERNION)
                        << type;
                EXPECT_GE(imu.getLastError(), 0);
                // Together with the check above, this keeps the error within 0 to 255, the range
                // of one unsigned byte; the accuracy below has the same bounds.
                EXPECT_LE(imu.getLastError(), 255);
                EXPECT_GE(imu.getAccuracy(), 0);
                EXPECT_LE(imu.getAccuracy(), 255);
            });
}

TEST_P(SampleDataMethods, AnAudioSampleAlwaysCarriesItsBuffer)
{
    checkFirstSample(nodeOf<AudioNode>(), IMPL_TYPE_AUDIO_DEVICE, pcmStream(48000, 2),
                     [](AudioNode::NewSampleReceived2Data& data) {
                         Audio::SampleData& sample = data.sampleData;
                         const Pointer<unsigned char> audio = sample.getAudioData();
                         // Unlike the depth and colour maps, which may be absent, an audio buffer
                         // has to be there with at least one element.
                         EXPECT_NE(audio, nullptr);
                         EXPECT_GT(audio.size(), 0);
                         const Audio::Configuration configuration = sample.getCaptureConfiguration();
                         EXPECT_EQ(configuration, sample.getCaptureConfiguration());
                         EXPECT_GT(configuration.channels, 0);
                         EXPECT_GT(configuration.bitsPerSample, 0);
                         EXPECT_GT(configuration.sampleRate, 0);
                         EXPECT_EQ(sample.getTimeOfCapture(), sample.getTimeOfCapture());
                         EXPECT_GT(sample.getTimeOfArrival(), 0U);
                         // An audio sample may report -1 dropped samples, where depth and colour
                         // samples must report at least 0.
                         EXPECT_GE(sample.getDroppedSampleCount(), -1);
                         EXPECT_GE(sample.getCumulativeDroppedSampleCount(), -1);
                     });
}

TEST_P(SampleDataMethods, AColourSampleAnswersTheSameOnEveryCall)
{
    const std::vector<std::uint8_t> frame = yuy2Frame(ColorBars(640, 480));
    // The lambda owns a copy of the frame and ignores both arguments, so each request is answered
    // with the same picture.
    checkFirstSample(
            nodeOf<ColorNode>(), IMPL_TYPE_VIDEO_DEVICE, [frame](int, long long) { return frame; },
            [](ColorNode::NewSampleReceived2Data& data) {
                Color::SampleData& sample = data.sampleData;
                const auto consistent = [](const auto& map) { return (map == nullptr) == (map.size() == 0); };
                EXPECT_TRUE(consistent(sample.getColorMap()));
                EXPECT_TRUE(consistent(sample.getCompressedData()));
                EXPECT_EQ(sample.getCaptureConfiguration(), sample.getCaptureConfiguration());
                EXPECT_NE(sample.getCaptureConfiguration().frameFormat, FRAME_FORMAT_UNKNOWN);
                EXPECT_EQ(sample.getTimeOfCapture(), sample.getTimeOfCapture());
                EXPECT_GT(sample.getTimeOfArrival(), 0U);
                EXPECT_GE(sample.getDroppedSampleCount(), 0);
                EXPECT_GE(sample.getCumulativeDroppedSampleCount(), -1);
            });
}

// Reading a map maps its frame buffer into the program; the context's release unmaps it again, so the
// program's descriptors come back to what they were (standalone mode kept the mapping for good).
TEST_P(SampleDataMethods, ReleasingTheContextUnmapsTheFramesTheProgramRead)
{
    const std::vector<std::uint8_t> frame = yuy2Frame(ColorBars(640, 480));
    ColorNode color = nodeOf<ColorNode>();
    // The colour map is switched on before the stream starts, which is why the handler can insist
    // on a map instead of accepting an absent one.
    color.setEnableColorMap(true);
    checkFirstSample(
            color, IMPL_TYPE_VIDEO_DEVICE, [frame](int, long long) { return frame; },
            [](ColorNode::NewSampleReceived2Data& data) {
                const Pointer<unsigned char> map = data.sampleData.getColorMap();
                // A null map ends the handler here, before the element read below would
                // dereference it.
                ASSERT_NE(map, nullptr);
                // Indexing reads the frame memory itself, beyond just obtaining its address.
                EXPECT_EQ(map[0], map[0]);
            });
    // The mapping outlives the handler. Without this check, the final zero would also hold if
    // nothing had ever been mapped.
    EXPECT_GT(KVR::SegmentMappingCache::size(), 0U);
    // The test's own node handle and the fixture's context are both replaced by unset ones before
    // the cache is counted again, so neither is still held at that point.
    color = ColorNode();
    context = Context();
    EXPECT_EQ(KVR::SegmentMappingCache::size(), 0U);
}

TEST_P(SampleDataMethods, AButtonPressArrivesWithItsButtonAndTime)
{
    // Both starting values are ones the final checks reject: if the handler never ran, -1 would
    // fail against 2 and 0 would fail the time check. The handler writes them by reference, so
    // they are declared outside it.
    std::int32_t button = -1;
    unsigned long long time = 0;
    checkFirstEvent(nodeOf<DepthNode>(), &DepthNode::buttonPressedEvent, IMPL_TYPE_VIDEO_DEVICE,
                    framesPressingButton2(), [&](DepthNode::ButtonPressedData& data) {
                        button = data.buttonEventData.getButtonID();
                        time = data.buttonEventData.getTimeOfArrival();
                    });
    EXPECT_EQ(button, 2);
    EXPECT_GT(time, 0U);
}

TEST_P(SampleDataMethods, UnsetHandlesRaiseWithTheirClassName)
{
    Depth::SampleData depth;
    Depth::IMUData imu;
    Depth::ButtonEventData button;
    Color::SampleData colour;
    Audio::SampleData audio;
    // Each accessor is wrapped in a function, so building the table calls nothing and each
    // exception is raised only inside expectFailure. The lambdas refer to the handles above, which
    // must therefore outlive the loop.
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
            {"Depth::SampleData", [&] { depth.getDepthMap(); }},
            {"Depth::SampleData", [&] { depth.getImuData(); }},
            {"Depth::SampleData", [&] { depth.getExposureHistogram(); }},
            {"Depth::IMUData", [&] { imu.getValues(); }},
            {"Depth::IMUData", [&] { imu.isValid(); }},
            {"Depth::ButtonEventData", [&] { button.getButtonID(); }},
            {"Depth::ButtonEventData", [&] { button.getTimeOfArrival(); }},
            {"Color::SampleData", [&] { colour.getColorMap(); }},
            {"Color::SampleData", [&] { colour.getCaptureConfiguration(); }},
            {"Audio::SampleData", [&] { audio.getAudioData(); }},
            {"Audio::SampleData", [&] { audio.getCaptureConfiguration(); }},
    };
    // The expected message is put together from the row: "Depth::IMUData" becomes "Depth::IMUData
    // handle is unset". A class with several rows must give the same text from each accessor
    // listed.
    for (const auto& [className, call] : cases)
        expectFailure<InvalidOperationException>(call, className + " handle is unset");
}

// TEST_P only defines the cases; they need an instantiation of the suite to run with parameters.
KESTRAVION_TWO_MODES(SampleDataMethods);

} // namespace
} // namespace Kestravion::Test
