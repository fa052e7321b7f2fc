// Tests of the KV170v2 and generic colour node plug-ins on the scripted video back end: the KV170v2 start
// procedure and exposure translation, the generic node's plain forwarding, and the queries both share.
#include "plugins/nodes/NodePluginTest.h"

#include "plugin-framework/PluginException.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;

// Controls as the node server hands them over: exposure mode and step as the user set them.
CameraControls controlsWith(int exposureMode, int exposureStep)
{
    // The remaining fields keep the struct's defaults, which is why the expected enable strings
    // below read brightness 0 and gain 0.
    CameraControls controls;
    controls.exposureAuto = exposureMode;
    controls.exposure = exposureStep;
    return controls;
}

// Common base of the fixtures here. It owns the descriptor and leaves the choice of node to the
// derived fixture or, in the parameterised tests, to the test body.
class ColorNodeTest : public NodePluginTest<Core::ColorNodeInterface>
{
protected:
    // The descriptor comes first because makeNode is handed a reference to it. By default every
    // control flag is set, so a test that wants a control left out passes its own flags.
    Core::ColorNodeInterface& makeColorNode(GUID guid, uint64_t flags = allControlFlags)
    {
        m_descriptor = colorDescriptor(guid, scriptedVideoBackendGUID, flags);
        return makeNode(guid, *m_descriptor);
    }

    // Starts on the first listed configuration, the one recorded as COFF7FR30PLF1COMP0 in the
    // expected enable arguments.
    void startWith(const CameraControls& controls)
    {
        node().startStreaming(makeConfiguration(listedConfigurations()[0]), controls);
    }

private:
    std::unique_ptr<Core::ColorNodeDescriptor> m_descriptor;
};

class KV170v2Color : public ColorNodeTest
{
protected:
    void SetUp() override
    {
        makeColorNode(kv170v2ColorGUID);
        // A device with auto exposure (control 8).
        OperationScript available;
        // This answer is what switches the exposure translation on: with the default script in its
        // place, the node passes mode and step through as given, as a later test shows.
        available.available = 1;
        scriptVideo(Op::IsCameraControlAvailable, available);
    }
};

TEST_F(KV170v2Color, AnEnableFailingTwiceIsRetriedWithTwoWarningsAndTheStartReadsFrames)
{
    // Calls one and two throw and the third succeeds, so the start uses its last permitted
    // attempt.
    const OperationScript busy = OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "device busy");
    scriptVideo(Op::EnableColorStreaming, firstCallsThen(2, busy, OperationScript()));

    startWith(controlsWith(2, 0));

    EXPECT_EQ(callCount(Op::EnableColorStreaming), 3U);
    EXPECT_EQ(warningCount("enabling streaming failed: device busy - retrying..."), 2);
    // Zero here, although the longer message was logged twice, shows that warningCount matches the
    // whole text. The form without the suffix belongs to a final failure, which this start does
    // not have.
    EXPECT_EQ(warningCount("enabling streaming failed: device busy"), 0);
    // ReadBuffer is not scripted here, and a single unscripted read is enough to satisfy the
    // start.
    EXPECT_EQ(callCount(Op::ReadBuffer), 1U);
    EXPECT_EQ(argumentsOf(Op::ReadBuffer), "size 2764800");
    EXPECT_EQ(callCount(Op::DisableStreaming), 0U);
    // The start undoes its per-thread set-up itself once its trial reads are over; the failing
    // starts below expect the same.
    EXPECT_EQ(callCount(Op::ThreadUninitialize), 1U);
}

TEST_F(KV170v2Color, ThreeFailedEnablesDisableKeepingTheDeviceOpenAndThrowTheLastKind)
{
    // With no second script, each call fails, so the retries run out.
    scriptVideo(Op::EnableColorStreaming,
                OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "gone"));

    expectPluginFailure<Plugin::StreamingPluginException>([&] { startWith(controlsWith(2, 0)); }, "gone");

    EXPECT_EQ(callCount(Op::EnableColorStreaming), 3U);
    // Three failures give two messages with the suffix, for the attempts that are followed by
    // another, and one without it for the last.
    EXPECT_EQ(warningCount("enabling streaming failed: gone - retrying..."), 2);
    EXPECT_EQ(warningCount("enabling streaming failed: gone"), 1);
    EXPECT_EQ(argumentsOfEach(Op::DisableStreaming), std::vector<std::string>{"keepOpen true"});
    // Frames are read only after a successful enable, so a start that fails here must leave the
    // read count at zero.
    EXPECT_EQ(callCount(Op::ReadBuffer), 0U);
    EXPECT_EQ(callCount(Op::ThreadUninitialize), 1U);
}

TEST_F(KV170v2Color, ManualExposureStepIsSentAsShutterPriorityInAbsoluteUnitsAndSetAgainAfterEachRead)
{
    // The first read brings no frame and the second one does, so the start reads twice within one
    // attempt and the exposure is set after both kinds of read.
    scriptVideo(Op::ReadBuffer, reads(0).then(reads(1)));

    startWith(controlsWith(0, -3));

    // Step -3 is 2^-3 s, or 0.125 s, which is 1250 units of 100 µs. User mode 0 goes out as mode
    // 3.
    EXPECT_EQ(argumentsOf(Op::EnableColorStreaming),
              "configuration COFF7FR30PLF1COMP0 brightness 0 gain 0 exposure 1250 mode 3");
    EXPECT_EQ(callCount(Op::ReadBuffer), 2U);
    // After a read the same value is set twice, first with mode 2 and then with mode 3, the mode
    // the stream was enabled with. Two reads therefore give four calls, and their order matters to
    // the comparison.
    const std::vector<std::string> pair = {"control 7 value 1250 mode 2", "control 7 value 1250 mode 3"};
    std::vector<std::string> expected = pair;
    expected.insert(expected.end(), pair.begin(), pair.end());
    EXPECT_EQ(argumentsOfEach(Op::SetCameraControl), expected);
}

TEST_F(KV170v2Color, ASecondAttemptSendsTheConvertedExposureAgainAfterDisablingAndClosing)
{
    // One attempt reads at most 15 times. The script leaves all of those empty, so the frame
    // arrives on read 16, the first of the second attempt.
    scriptVideo(Op::ReadBuffer, firstCallsThen(15, reads(0), reads(1)));

    startWith(controlsWith(0, -3));

    // Both enables must carry the same text. Were the converted controls converted again, 1250
    // would be looked up as a step, match none and go out as 156.
    const std::string sent = "configuration COFF7FR30PLF1COMP0 brightness 0 gain 0 exposure 1250 mode 3";
    EXPECT_EQ(argumentsOfEach(Op::EnableColorStreaming), (std::vector<std::string>{sent, sent}));
    EXPECT_EQ(callCount(Op::ReadBuffer), 16U);
    // Only the failed attempt is disabled; the second one found its frame and stays streaming.
    EXPECT_EQ(argumentsOfEach(Op::DisableStreaming), std::vector<std::string>{"keepOpen true"});
    // The open of the start, the close of the failed attempt.
    EXPECT_EQ(callCount(Op::Open), 1U);
    EXPECT_EQ(callCount(Op::Close), 1U);
}

TEST_F(KV170v2Color, WithoutAutoExposureModeAndStepPassAsGivenAndNothingIsSetAfterReads)
{
    // Replaces the answer given in SetUp, so the device no longer reports control 8 as available.
    scriptVideo(Op::IsCameraControlAvailable, OperationScript());

    startWith(controlsWith(0, -3));

    // The same input as in the manual exposure test, which sent 1250 and mode 3 there, now arrives
    // untouched as -3 and mode 0.
    EXPECT_EQ(argumentsOf(Op::EnableColorStreaming),
              "configuration COFF7FR30PLF1COMP0 brightness 0 gain 0 exposure -3 mode 0");
    EXPECT_EQ(callCount(Op::SetCameraControl), 0U);
}

TEST_F(KV170v2Color, AStartWithoutFramesFailsAfterThreeAttemptsAndAReadErrorAfterOne)
{
    // One row per read status, with the number of enables and reads the whole start should make
    // before it gives up.
    struct ReadCase
    {
        const char* name;
        int status;
        std::size_t enables;
        std::size_t reads;
    };
    // Status 0 means no frame yet and uses up everything: 3 attempts of 15 reads are 45. A
    // negative status ends the start on the first read, with no second attempt.
    const ReadCase cases[] = {
            {"no frame", 0, 3, 45},
            {"read error", -1, 1, 1},
    };
    for (const ReadCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Both cases run on one node, so the record is emptied to make the counts below those of
        // the current case alone.
        BackendRecord::clear();
        scriptVideo(Op::ReadBuffer, reads(entry.status));
        expectPluginFailure<Plugin::StreamingPluginException>(
                [&] { startWith(controlsWith(2, 0)); },
                "failed to get color streaming data after starting device");
        EXPECT_EQ(callCount(Op::EnableColorStreaming), entry.enables);
        EXPECT_EQ(callCount(Op::ReadBuffer), entry.reads);
        // Each attempt, the last included, is disabled and closed, so both counts equal the number
        // of enables.
        EXPECT_EQ(callCount(Op::DisableStreaming), entry.enables);
        EXPECT_EQ(callCount(Op::Close), entry.enables);
        // Once per start rather than once per attempt: the per-thread set-up spans the retries.
        EXPECT_EQ(callCount(Op::ThreadUninitialize), 1U);
    }
}

TEST_F(KV170v2Color, AnOpenFailureClosesAndBecomesAStreamingFailure)
{
    // The failure is scripted as an argument error on purpose: the caller must see a streaming
    // failure instead, with the message kept.
    scriptVideo(Op::Open, OperationScript().fails(Plugin::PLUGIN_EXCEPTION_ARGUMENT, "no such node"));

    expectPluginFailure<Plugin::StreamingPluginException>([&] { startWith(controlsWith(2, 0)); },
                                                          "no such node");
    // Close is called even though the open failed.
    EXPECT_EQ(callCount(Op::Close), 1U);
    // The open comes before the per-thread set-up and the first enable, so neither is reached.
    EXPECT_EQ(callCount(Op::ThreadInitialize), 0U);
    EXPECT_EQ(callCount(Op::EnableColorStreaming), 0U);
}

TEST_F(KV170v2Color, ExposureControlsAreTranslatedAndOthersPassUnchanged)
{
    struct ControlCase
    {
        IO::CameraControlsEnum control;
        IO::CameraControlValue value;
        const char* sent;
    };
    // The exposure rows cover the four modes: 0 and 3 are sent as 3, 1 and 2 as 2. Values follow
    // the step, so -6 gives 10000 / 64 = 156.25, sent as 156. The brightness row uses the same
    // input as the first row to show that neither number is touched for another control.
    const ControlCase cases[] = {
            {IO::CAMERA_CONTROL_EXPOSURE, {-3, 0}, "control 7 value 1250 mode 3"},
            {IO::CAMERA_CONTROL_EXPOSURE, {-6, 1}, "control 7 value 156 mode 2"},
            {IO::CAMERA_CONTROL_EXPOSURE, {3, 2}, "control 7 value 80000 mode 2"},
            {IO::CAMERA_CONTROL_EXPOSURE, {0, 3}, "control 7 value 10000 mode 3"},
            // No step of the table: the first entry's value.
            {IO::CAMERA_CONTROL_EXPOSURE, {5, 3}, "control 7 value 156 mode 3"},
            {IO::CAMERA_CONTROL_BRIGHTNESS, {-3, 0}, "control 0 value -3 mode 0"},
    };
    for (const ControlCase& entry : cases) {
        SCOPED_TRACE(entry.sent);
        node().setCameraControl(entry.control, entry.value);
        // The record is not cleared between rows, so argumentsOf has to give the latest call's
        // arguments.
        EXPECT_EQ(argumentsOf(Op::SetCameraControl), entry.sent);
    }
}

// The node's exposure table, row by row as the camera's description gives it: step n stands for 2^n seconds,
// and its absolute value is that time in the 100 µs units of an absolute exposure control, rounded down.
struct ExposureRow
{
    int absolute;
    int step;
};
constexpr ExposureRow exposureRows[] = {
        {156, -6},  {312, -5},  {625, -4},  {1250, -3}, {2500, -2},
        {5000, -1}, {10000, 0}, {20000, 1}, {40000, 2}, {80000, 3},
};

// Evaluated by the compiler to check the table against its own rule, so that a mistyped row cannot
// pass for a failure of the node.
constexpr bool rowsAreTheirStepsTimes()
{
    for (const ExposureRow& row : exposureRows) {
        // Negative steps shift right, which also rounds down: step -5 gives 10000 >> 5 = 312, from
        // 312.5. Step 2 gives 10000 << 2 = 40000. The two directions are separate because a shift
        // by a negative count is undefined.
        const int units = row.step < 0 ? 10000 >> -row.step : 10000 << row.step;
        if (row.absolute != units)
            return false;
    }
    return true;
}
static_assert(rowsAreTheirStepsTimes());

TEST_F(KV170v2Color, EveryRowOfTheExposureTableTranslatesBothWays)
{
    // Held as an int so that the index arithmetic below stays signed like k.
    constexpr int rows = static_cast<int>(std::size(exposureRows));
    for (int k = 0; k < rows; ++k) {
        const ExposureRow& row = exposureRows[k];
        SCOPED_TRACE("step " + std::to_string(row.step));
        // Step to value, as a control is set.
        node().setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {row.step, 2});
        EXPECT_EQ(argumentsOf(Op::SetCameraControl),
                  "control 7 value " + std::to_string(row.absolute) + " mode 2");
        // Value to step, as the range is reported: the row's value in each field, read against other rows in
        // the others; a value beside a row's is none of the table's, which reads as the first step.
        OperationScript answer;
        // With ten rows, offsets 3 and 7 wrap around and pick three different rows each time. For
        // k = 0 the values 156, 1250 and 20000 must read as steps -6, -3 and 1. The minimum may
        // exceed the maximum, since each field is translated by itself.
        answer.range = {.available = true,
                        .min = row.absolute,
                        .max = exposureRows[(k + 3) % rows].absolute,
                        .step = 1,
                        .defaultValue = exposureRows[(k + 7) % rows].absolute};
        scriptVideo(Op::GetCameraControlRanges, answer);
        CameraControlRange exposure = node().getCameraControlRanges().ranges[CameraControlRanges::EXPOSURE];
        EXPECT_EQ(exposure.min, row.step);
        EXPECT_EQ(exposure.max, exposureRows[(k + 3) % rows].step);
        EXPECT_EQ(exposure.defaultValue, exposureRows[(k + 7) % rows].step);
        // The lookup is exact, not nearest: around 1250, both 1249 and 1251 read as -6 while 1250
        // itself still reads as -3.
        answer.range.min = row.absolute - 1;
        answer.range.max = row.absolute + 1;
        answer.range.defaultValue = row.absolute;
        scriptVideo(Op::GetCameraControlRanges, answer);
        exposure = node().getCameraControlRanges().ranges[CameraControlRanges::EXPOSURE];
        EXPECT_EQ(exposure.min, -6);
        EXPECT_EQ(exposure.max, -6);
        EXPECT_EQ(exposure.defaultValue, row.step);
    }
    // Steps beyond the table's ends are none of its steps: the first row's value.
    for (const int step : {-7, 4}) {
        // Step 4 would be 160000 by the doubling rule, yet it is sent as 156, so the node looks
        // steps up and does not calculate or clamp them.
        node().setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {step, 2});
        EXPECT_EQ(argumentsOf(Op::SetCameraControl), "control 7 value 156 mode 2") << step;
    }
}

TEST_F(KV170v2Color, TheExposureRangeIsReportedInSteps)
{
    // The first three fields are what the device reports, the last three the steps the node should
    // make of them.
    struct RangeCase
    {
        int min;
        int max;
        int defaultValue;
        int minStep;
        int maxStep;
        int defaultStep;
    };
    // Values outside the table are all the first step.
    const RangeCase cases[] = {
            {3, 2047, 156, -6, -6, -6},
            {156, 80000, 10000, -6, 3, 0},
    };
    for (const RangeCase& entry : cases) {
        SCOPED_TRACE(entry.min);
        OperationScript answer;
        answer.range = {.available = true,
                        .min = entry.min,
                        .max = entry.max,
                        .step = 1,
                        .defaultValue = entry.defaultValue};
        scriptVideo(Op::GetCameraControlRanges, answer);
        const CameraControlRange exposure =
                node().getCameraControlRanges().ranges[CameraControlRanges::EXPOSURE];
        EXPECT_EQ(exposure.min, entry.minStep);
        EXPECT_EQ(exposure.max, entry.maxStep);
        EXPECT_EQ(exposure.defaultValue, entry.defaultStep);
        // The increment is not translated: the device's 1 is reported as it is.
        EXPECT_EQ(exposure.step, 1);
    }
}

TEST_F(KV170v2Color, StopDisablesKeepingOpenThenCloses)
{
    node().stopStreaming();
    // Needs no earlier start. The disable leaves the device open, so the separate Close has to
    // follow it; the generic node below disables with keepOpen false and makes no Close call.
    EXPECT_EQ(recordedOperations(), (std::vector<std::string>{"DisableStreaming", "Close"}));
    EXPECT_EQ(argumentsOf(Op::DisableStreaming), "keepOpen true");
}

class GenericColor : public ColorNodeTest
{
protected:
    // No availability of control 8 is scripted here, unlike in the KV170v2 fixture.
    void SetUp() override { makeColorNode(genericColorGUID); }
};

TEST_F(GenericColor, GainIsNeverRequestedEvenWithItsControlFlag)
{
    node().getCameraControlRanges();
    // The descriptor carries all flags, so the single 0 is the node's own doing and not the
    // descriptor's.
    EXPECT_EQ(argumentsOf(Op::GetCameraControlRanges), "requested 1111111110");
}

TEST_F(GenericColor, AFailedEnableReachesTheCallerAtOnceWithoutRetryOrWarning)
{
    scriptVideo(Op::EnableColorStreaming,
                OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "gone"));

    expectPluginFailure<Plugin::StreamingPluginException>([&] { startWith(controlsWith(0, -3)); }, "gone");
    // The same script makes the KV170v2 node enable three times and warn; here the first exception
    // goes straight through.
    EXPECT_EQ(callCount(Op::EnableColorStreaming), 1U);
    EXPECT_EQ(warningCount("enabling streaming failed: gone - retrying..."), 0);
    EXPECT_EQ(warningCount("enabling streaming failed: gone"), 0);
}

TEST_F(GenericColor, ExposureStepsPassUnchangedAndTheStartReadsNothing)
{
    // The same controls as in the KV170v2 exposure tests, where step -3 became 1250.
    startWith(controlsWith(0, -3));
    node().setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {-3, 0});
    node().stopStreaming();

    EXPECT_EQ(argumentsOf(Op::EnableColorStreaming),
              "configuration COFF7FR30PLF1COMP0 brightness 0 gain 0 exposure -3 mode 0");
    EXPECT_EQ(argumentsOf(Op::SetCameraControl), "control 7 value -3 mode 0");
    EXPECT_EQ(argumentsOf(Op::DisableStreaming), "keepOpen false");
    // The full list proves the absence of other calls: no ReadBuffer after the enable, and no
    // Close after the disable.
    EXPECT_EQ(recordedOperations(),
              (std::vector<std::string>{"EnableColorStreaming", "SetCameraControl", "DisableStreaming"}));
}

// What both colour nodes do alike: the shared queries.
class BothColorNodes : public ColorNodeTest, public testing::WithParamInterface<GUID>
{};

TEST_P(BothColorNodes, ControlsTheDescriptorLeavesOutAreUnavailableWhateverTheDeviceSays)
{
    using Flag = Core::ColorNodeDescriptor::CameraControlFlag;
    // No hue, no white-balance auto; everything else requested.
    makeColorNode(GetParam(), allControlFlags & ~uint64_t(Flag::CAMERA_CONTROL_HUE) &
                                      ~uint64_t(Flag::CAMERA_CONTROL_WHITE_BALANCE_AUTO));
    OperationScript answer;
    answer.range = {.available = true, .autoAvailable = true, .min = 0, .max = 10, .step = 1};
    // Applies the answer to each record, so the device claims every control and whatever comes
    // back unavailable was held back by the node.
    answer.everyRecord = true;
    scriptVideo(Op::GetCameraControlRanges, answer);

    const CameraControlRanges ranges = node().getCameraControlRanges();

    EXPECT_FALSE(ranges.ranges[CameraControlRanges::HUE].available);
    // Automatic mode is filtered apart from the control itself: white balance loses only its
    // automatic half and stays available.
    EXPECT_FALSE(ranges.ranges[CameraControlRanges::WHITE_BALANCE].autoAvailable);
    EXPECT_TRUE(ranges.ranges[CameraControlRanges::WHITE_BALANCE].available);
    EXPECT_TRUE(ranges.ranges[CameraControlRanges::EXPOSURE].autoAvailable);
    EXPECT_TRUE(ranges.ranges[CameraControlRanges::BRIGHTNESS].available);
    // Gain is the one result that differs, because the generic node does not request it even when
    // its flag is set.
    EXPECT_EQ(ranges.ranges[CameraControlRanges::GAIN].available, GetParam() == kv170v2ColorGUID);
    // The query opens the device for itself and closes it again, with no start before it.
    EXPECT_EQ(recordedOperations(), (std::vector<std::string>{"Open", "GetCameraControlRanges", "Close"}));
}

TEST_P(BothColorNodes, ADeviceWithoutTheRangeQueryLeavesTheRequestedFlagsWithNothingAvailable)
{
    using Flag = Core::ColorNodeDescriptor::CameraControlFlag;
    // Two controls and one automatic flag, so that requested and autoRequested must come out
    // differently for brightness.
    makeColorNode(GetParam(), Flag::CAMERA_CONTROL_BRIGHTNESS | Flag::CAMERA_CONTROL_EXPOSURE |
                                      Flag::CAMERA_CONTROL_EXPOSURE_AUTO);
    // A device that does not support the query is no error to the caller: the node swallows this
    // kind and returns what it had requested.
    scriptVideo(Op::GetCameraControlRanges,
                OperationScript().fails(Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED, "no ranges"));

    const CameraControlRanges ranges = node().getCameraControlRanges();

    for (int record = 0; record < CameraControlRanges::COUNT; ++record) {
        SCOPED_TRACE(record);
        const CameraControlRange& range = ranges.ranges[record];
        EXPECT_EQ(range.requested,
                  record == CameraControlRanges::BRIGHTNESS || record == CameraControlRanges::EXPOSURE);
        EXPECT_EQ(range.autoRequested, record == CameraControlRanges::EXPOSURE);
        EXPECT_FALSE(range.available);
        EXPECT_FALSE(range.autoAvailable);
    }
    EXPECT_EQ(callCount(Op::Close), 1U);
}

TEST_P(BothColorNodes, ARangeQueryFailureClosesOnlyForConfigurationFailures)
{
    makeColorNode(GetParam());
    // Unlike the unsupported query above, this kind reaches the caller with its type and message
    // intact, and the device has been closed by then.
    scriptVideo(Op::GetCameraControlRanges,
                OperationScript().fails(Plugin::PLUGIN_EXCEPTION_CONFIGURATION, "bad control"));
    expectPluginFailure<Plugin::ConfigurationPluginException>([&] { node().getCameraControlRanges(); },
                                                              "bad control");
    EXPECT_EQ(callCount(Op::Close), 1U);
}

TEST_P(BothColorNodes, OfFiveDeviceConfigurationsOnlyTheTwoTheDescriptorListsRemainInDeviceOrder)
{
    makeColorNode(GetParam());
    const std::vector<ColorConfigurationValues> listed = listedConfigurations();
    OperationScript offered;
    // The second listed configuration is offered ahead of the first, so a result in the
    // descriptor's order would fail the checks below.
    offered.configurations = {
            {FRAME_FORMAT_WXGA_H, 15, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG}, listed[1],
            {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},     listed[0],
            {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    };
    scriptVideo(Op::GetConfigurations, offered);

    const std::vector<Utils::SmartPtr<ColorConfiguration>> kept = node().getConfigurations();

    ASSERT_EQ(kept.size(), 2U);
    // Compared by content, since makeConfiguration builds a new object.
    EXPECT_TRUE(kept[0]->isEqual(makeConfiguration(listed[1]).get()));
    EXPECT_TRUE(kept[1]->isEqual(makeConfiguration(listed[0]).get()));
    EXPECT_EQ(recordedOperations(), (std::vector<std::string>{"Open", "GetConfigurations", "Close"}));
}

TEST_P(BothColorNodes, ConfigurationQueriesFallBackOrFailByKind)
{
    makeColorNode(GetParam());
    // When the device cannot list its configurations, the node answers with the descriptor's own
    // list, hence the equal sizes.
    scriptVideo(Op::GetConfigurations, OperationScript().fails(Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED, "no"));
    EXPECT_EQ(node().getConfigurations().size(), listedConfigurations().size());

    scriptVideo(Op::GetConfigurations,
                OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "unplugged"));
    expectPluginFailure<Plugin::StreamingPluginException>([&] { node().getConfigurations(); }, "unplugged");
    // One close for each of the two queries, the one that fell back and the one that threw.
    EXPECT_EQ(callCount(Op::Close), 2U);
}

TEST_P(BothColorNodes, DefaultsComeFromTheDescriptorStore)
{
    makeColorNode(GetParam());
    // The node returns an empty pointer here and does not fall back to the first listed
    // configuration.
    EXPECT_FALSE(node().getDefaultConfiguration());
    EXPECT_EQ(node().getDefaultCameraControls().exposureAuto, CameraControls().exposureAuto);
    // Both defaults are answered without touching the device.
    EXPECT_EQ(callCount(Op::Open), 0U);
}

INSTANTIATE_TEST_SUITE_P(Nodes, BothColorNodes, testing::Values(kv170v2ColorGUID, genericColorGUID),
                         [](const testing::TestParamInfo<GUID>& info) {
                             // One arm is a std::string so that the literal in the other converts
                             // to it and the lambda returns a string. GoogleTest needs these names
                             // to be unique within the suite.
                             return info.param == kv170v2ColorGUID ? std::string("KV170v2") : "Generic";
                         });

} // namespace
} // namespace Kestravion::Test
