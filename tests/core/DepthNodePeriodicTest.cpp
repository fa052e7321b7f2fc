// The depth node's temperature watch and periodic polls: the median window and its hysteresis as tables,
// then the node's polls over the kit's plug-in with the clock driven by the test (one poll per frame, 50 ms
// apart), the overheating state on the device and the hard limit.
#include "core/DepthNodes.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/DepthTemperatureWatch.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;
using Core::DepthTemperatureWatch;

// Soft limit 55, cool-down 52, hard 65 for sensor 10; 63, 60, 70 for sensor 12: the kit's thresholds.
const std::vector<OverheatingThreshold> thresholds(kitOverheatingThresholds.begin(),
                                                   kitOverheatingThresholds.end());

// The two states are judged once, after the whole series, while the two counts add up over every
// reading, so a state that came and went still shows in them.
struct WatchCase
{
    const char* what;
    std::vector<std::pair<std::int32_t, float>> readings;
    // After the last reading.
    bool hot10;
    bool overheating;
    // Only changes into the overheating state count; a change out of it is passed over.
    int transitionsIntoOverheating;
    int hardLimits;
};

class TemperatureWatch : public testing::TestWithParam<WatchCase>
{};

TEST_P(TemperatureWatch, JudgesTheMedianOfTheLastFiveReadings)
{
    DepthTemperatureWatch watch(thresholds);
    int into = 0;
    int hard = 0;
    for (const auto& [sensor, value] : GetParam().readings) {
        const DepthTemperatureWatch::Verdict verdict = watch.addReading(sensor, value);
        into += verdict.overheatingChanged() && verdict.overheating ? 1 : 0;
        // Added by size, so two sensors reported in one verdict would count as two.
        hard += static_cast<int>(verdict.hardLimit.size());
    }
    EXPECT_EQ(watch.isHot(10), GetParam().hot10);
    // This is the state of the device over its sensors, where isHot speaks for one: with sensor 12
    // still at 64 the device stays overheating although sensor 10 has fallen to 40.
    EXPECT_EQ(watch.overheating(), GetParam().overheating);
    EXPECT_EQ(into, GetParam().transitionsIntoOverheating);
    EXPECT_EQ(hard, GetParam().hardLimits);
}

// The first two series differ by one reading: 50, 60, 60, 50, 50 sorts to a median of 50, and one
// more 60 drops the leading 50 and lifts the median to 60, above 55. The first also shows that a
// part-filled window is not judged, since 50, 60, 60 alone would have a median of 60, yet no
// transition is expected. After five times 56, three readings of 53 make 53 the median, which is
// between 52 and 55 and keeps the sensor hot, whereas a median of exactly 52 ends it.
const WatchCase watchCases[] = {
        {"twoSpikesNeverHot", {{10, 50}, {10, 60}, {10, 60}, {10, 50}, {10, 50}}, false, false, 0, 0},
        {"oneMoreSpikeHot", {{10, 50}, {10, 60}, {10, 60}, {10, 50}, {10, 50}, {10, 60}}, true, true, 1, 0},
        {"staysHotBetweenCoolDownAndSoft",
         {{10, 56}, {10, 56}, {10, 56}, {10, 56}, {10, 56}, {10, 53}, {10, 53}, {10, 53}},
         true,
         true,
         1,
         0},
        {"coolsDownAtTheCoolDownLimit",
         {{10, 56}, {10, 56}, {10, 56}, {10, 56}, {10, 56}, {10, 52}, {10, 52}, {10, 52}},
         false,
         false,
         1,
         0},
        {"twoSensorsOneCoolsTheDeviceStaysOverheating",
         {{10, 56},
          {10, 56},
          {10, 56},
          {10, 56},
          {10, 56},
          {12, 64},
          {12, 64},
          {12, 64},
          {12, 64},
          {12, 64},
          {10, 40},
          {10, 40},
          {10, 40}},
         false,
         true,
         1,
         0},
        {"hotAgainCountsASecondTransition",
         {{10, 56},
          {10, 56},
          {10, 56},
          {10, 56},
          {10, 56},
          {10, 50},
          {10, 50},
          {10, 50},
          {10, 56},
          {10, 56},
          {10, 56}},
         true,
         true,
         2,
         0},
        {"hardLimitWhileNotHotIsSoftAndHardInOnePass",
         {{10, 66}, {10, 66}, {10, 66}, {10, 66}, {10, 66}},
         true,
         true,
         1,
         1},
        {"aSensorWithoutThresholdChangesNothing",
         {{11, 99}, {11, 99}, {11, 99}, {11, 99}, {11, 99}},
         false,
         false,
         0,
         0},
};
INSTANTIATE_TEST_SUITE_P(Readings, TemperatureWatch, testing::ValuesIn(watchCases),
                         [](const testing::TestParamInfo<WatchCase>& info) {
                             // The text becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores and wants each name once.
                             return std::string(info.param.what);
                         });

TEST(TemperatureWatchWithoutThresholds, LeavesTheOverheatingState)
{
    DepthTemperatureWatch watch(thresholds);
    // Five readings fill the window; 60 is above the soft limit of 55 and below the hard one of
    // 65.
    for (int reading = 0; reading < 5; ++reading)
        watch.addReading(10, 60.0F);
    // Without the state there would be nothing to leave, and the checks below would mean nothing.
    ASSERT_TRUE(watch.overheating());
    watch.setThresholds({});
    // The value is as hot as before, so the change can only come from the emptied thresholds. It
    // is this next reading that reports it.
    const DepthTemperatureWatch::Verdict verdict = watch.addReading(10, 60.0F);
    EXPECT_TRUE(verdict.overheatingChanged());
    EXPECT_FALSE(verdict.overheating);
}

// The node's polls: the kit plug-in has an accelerometer and a temperature operation of 10 ms each.
class DepthPeriodicTest : public DepthNodeTest
{
protected:
    // One frame's turn, the clock moved by step first.
    void frame(std::int64_t step)
    {
        // The clock moves before the polls run, so a poll that falls due exactly at the end of
        // step runs in this very frame. Steps are in microseconds: 50000 is the 50 ms gap.
        node->advance(step);
        node->runPeriodicOperations();
    }
    // Both kinds are added because the gap between polls holds for the two together, not for each
    // on its own.
    static int reads() { return callCount(Op::ReadTemperature) + callCount(Op::ReadAccelerometer); }
    static void temperatures(float value) { scriptTemperatures(value); }
};

TEST_F(DepthPeriodicTest, OnePollPerFrameAndNeverTwoWithin50Ms)
{
    open();
    node->getContextSettings(&controller).enableAccelerometer = true;
    // After 20 ms both 10 ms operations are due, yet a frame runs one of them.
    frame(20000);
    EXPECT_EQ(reads(), 1);
    // Both are due again, but the last poll is only 10 ms, then 49.999 ms, old.
    frame(10000);
    frame(39999);
    EXPECT_EQ(reads(), 1);
    // The missing microsecond makes the last poll exactly 50 ms old, which is enough: the limit
    // itself counts as elapsed.
    frame(1);
    EXPECT_EQ(reads(), 2);
    frame(50000);
    EXPECT_EQ(reads(), 3);
    // Neither poll starves the other: the three reads split into two of the accelerometer and one
    // of the temperature.
    EXPECT_EQ(callCount(Op::ReadAccelerometer), callCount(Op::ReadTemperature) + 1);
}

TEST_F(DepthPeriodicTest, NoAccelerometerPollWithoutAContextWantingIt)
{
    open();
    for (int turn = 0; turn < 6; ++turn)
        frame(60000);
    // The temperature count below shows that the frames did poll, so this zero is not just the
    // result of idle frames.
    EXPECT_EQ(callCount(Op::ReadAccelerometer), 0);
    EXPECT_GE(callCount(Op::ReadTemperature), 5);
}

TEST_F(DepthPeriodicTest, TheAccelerometerReadingHasYNegatedWhenLeftHanded)
{
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::ReadAccelerometer,
                    OperationScript().answers(ROM::AccelerometerData(1.0F, 2.0F, 3.0F)));
    open();
    node->getContextSettings(&controller).enableAccelerometer = true;
    frame(60000);
    // Only the middle value changes sign. The test sets no coordinate system, so this is what a
    // node does by default.
    EXPECT_EQ(node->getAccelerometerData(), ROM::AccelerometerData(1.0F, -2.0F, 3.0F));
}

// The kit back end's reads all answer result, so no frame reaches the streamer's own polls: only the test's
// frames run them.
void readsAnswer(int result)
{
    OperationScript reads;
    reads.status = result;
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::ReadBuffer, reads);
}

constexpr int readFailed = -1;
constexpr int readEnded = 3;

// What holds a node's polls: another node of the camera starting or stopping its stream (the suspend
// counter), or the node's own reads stopped (a system suspend, or the back end ended the stream) until its
// streams recover.
struct PollHold
{
    const char* name;
    std::function<void(TestDepthNode&, Core::ContextServer&)> hold;
    std::function<void(TestDepthNode&)> release;
    // GoogleTest prints a parameter through this operator; without it the struct would show up as
    // raw bytes in a failure message.
    friend std::ostream& operator<<(std::ostream& out, const PollHold& c) { return out << c.name; }
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HeldPolls : public DepthPeriodicTest, public testing::WithParamInterface<PollHold>
{};

TEST_P(HeldPolls, NothingIsQueuedOrRunUntilTheHoldEnds)
{
    open();
    GetParam().hold(*node, controller);
    // These 180 ms make both the 10 ms period and the 50 ms gap long overdue by the time the hold
    // ends.
    for (int turn = 0; turn < 3; ++turn)
        frame(60000);
    EXPECT_EQ(reads(), 0);
    GetParam().release(*node);
    // Checked before the next frame, because an interrupted stream would itself keep the polls
    // from running.
    EXPECT_FALSE(node->isStreamInterrupted());
    frame(60000);
    // One read, not several: the periods missed during the hold are not made up for.
    EXPECT_EQ(reads(), 1);
    frame(60000);
    EXPECT_EQ(reads(), 2);
}

INSTANTIATE_TEST_SUITE_P(
        Holds, HeldPolls,
        testing::Values(PollHold{"Suspended",
                                 [](TestDepthNode& held, Core::ContextServer&) {
                                     held.suspendPeriodicOperations();
                                 },
                                 [](TestDepthNode& held) { held.resumePeriodicOperations(); }},
                        PollHold{"SystemSuspendUntilTheStreamsRecover",
                                 [](TestDepthNode& held, Core::ContextServer& context) {
                                     readsAnswer(readFailed);
                                     held.startStreaming(&context);
                                     held.markSuspended();
                                 },
                                 [](TestDepthNode& held) { held.recoverStreaming(); }},
                        PollHold{"StreamEndedUntilTheStreamsRecover",
                                 [](TestDepthNode& held, Core::ContextServer& context) {
                                     readsAnswer(readEnded);
                                     held.startStreaming(&context);
                                     // The end of the stream is noticed by the node's own reading
                                     // and not by the call above, so the test waits for it.
                                     // Releasing earlier would let the end arrive after the
                                     // recovery.
                                     ASSERT_TRUE(eventually([&] { return held.isStreamInterrupted(); }));
                                 },
                                 [](TestDepthNode& held) {
                                     // The answer is changed before the recovery; left at
                                     // readEnded, the recovered stream would be ended again by its
                                     // next read.
                                     readsAnswer(readFailed);
                                     held.recoverStreaming();
                                 }}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepthPeriodicTest, AFailingPollIsLoggedAndTheNextOneRuns)
{
    open();
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::ReadTemperature,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "sensor gone"));
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    EXPECT_NO_THROW(frame(60000));
    EXPECT_NO_THROW(frame(60000));
    // The second call is the point: a poll that threw stays in the rotation and does not reach the
    // caller of the frame.
    EXPECT_EQ(callCount(Op::ReadTemperature), 2);
    int lines = 0;
    for (const LogEntry& entry : log.entries())
        lines += entry.level == "ERROR:" && entry.text == "Failed to perform Periodic Operation: 1" ? 1 : 0;
    EXPECT_EQ(lines, 2);
}

TEST_F(DepthPeriodicTest, OverheatingReachesTheDeviceOnceAndCountsOneSoftTransition)
{
    auto device = Utils::makeCounted<Core::DeviceServer>();
    temperatures(56.0F);
    open(mainCamera, device.get());
    // A frame adds one poll at most, so the median window needs several of them. The turns beyond
    // that would show a flag, event or diagnostic write that was repeated while the state stays
    // the same.
    for (int turn = 0; turn < 8; ++turn)
        frame(60000);
    EXPECT_TRUE(device->getOverheating());
    EXPECT_FALSE(device->getOverheated());
    EXPECT_EQ(node->changes.take(), std::vector<std::string>{"device:overheating"});
    EXPECT_EQ(callCount(Op::SetDiagnosticData), 1);
    // 56 is above the soft limit of sensor 10 but below every hard limit, so nobody asks for the
    // camera's removal.
    EXPECT_EQ(node->removalRequests(), 0);
    // The node was opened with a plain pointer to the device, so it is closed before the device is
    // disposed.
    node->close();
    device->dispose();
}

TEST_F(DepthPeriodicTest, TheHardLimitActsOncePerNode)
{
    auto device = Utils::makeCounted<Core::DeviceServer>();
    temperatures(80.0F);
    open(mainCamera, device.get());
    // A failing diagnostic write stops neither the flags nor the removal.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::SetDiagnosticData,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "no ROM"));
    for (int turn = 0; turn < 12; ++turn)
        frame(60000);
    // 80 lies above the hard limits of both sensors, 65 and 70, and therefore above the soft ones
    // too: one run has to set both flags.
    EXPECT_TRUE(device->getOverheated());
    EXPECT_TRUE(device->getOverheating());
    EXPECT_EQ(node->removalRequests(), 1);
    // take() empties the record, so it is called once and both counts are made on the copy.
    const std::vector<std::string> changes = node->changes.take();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "device:overheated"), 1);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "device:overheating"), 1);
    node->close();
    device->dispose();
}

// The removal is posted to an existing device manager only: during shut-down none may be brought back.
TEST_F(DepthPeriodicTest, TheHardLimitBringsNoDeviceManagerBack)
{
    // A manager left over from elsewhere would make the last check of this test worthless, so its
    // absence is required first.
    ASSERT_EQ(Core::DeviceManager::existingInstance(), nullptr);
    auto device = Utils::makeCounted<Core::DeviceServer>();
    temperatures(80.0F);
    open(mainCamera, device.get());
    node->postRemovals = true;
    for (int turn = 0; turn < 6; ++turn)
        EXPECT_NO_THROW(frame(60000));
    // The request is counted even though there is no manager to receive it.
    EXPECT_EQ(node->removalRequests(), 1);
    EXPECT_TRUE(device->getOverheated());
    EXPECT_EQ(Core::DeviceManager::existingInstance(), nullptr);
    node->close();
    device->dispose();
}

} // namespace
} // namespace Kestravion::Test
