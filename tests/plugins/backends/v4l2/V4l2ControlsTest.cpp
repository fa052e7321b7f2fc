// Tests of the V4L2 back end's camera controls and extension-unit calls on the emulated KV150: the kernel
// test under the emulated uname, control ranges, control writes, the defaults of a colour start, and send,
// recv and len in both extension-unit modes.
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0345Impl.h"
#include "plugins/backends/v4l2/V4l2BackendTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using testing::HasSubstr;

using V4l2ControlsTest = V4l2BackendTest;

// The emulated bridge's registers, unit 4 selector 4: a write frame, and a read frame answered in byte 3.
constexpr unsigned int bridgeUnit = 4;
constexpr unsigned int bridgeSelector = 4;

struct KernelCase
{
    const char* release;
    // 0 refused, 1 the older calls, 2 the query call.
    int mode;
};

// The Releases list has no name generator, so its tests are only numbered; this text is what tells
// one release from another in the output.
void PrintTo(const KernelCase& testCase, std::ostream* stream)
{
    *stream << (*testCase.release ? testCase.release : "this machine's release");
}

class V4l2KernelTest : public V4l2BackendTest, public testing::WithParamInterface<KernelCase>
{};

// The rig's release is what uname answers; the chip's firmware reads go through whichever calls the mode
// chose, and only the query call knows a control's length.
TEST_P(V4l2KernelTest, TheReleaseChoosesTheExtensionUnitCalls)
{
    const KernelCase& testCase = GetParam();
    // The release has to be set before backend() is called, because the kernel test runs while the
    // back end is being made: the refused case below fails inside backend() itself. An empty
    // release is sent as "-", since the rig's command needs a word there.
    ASSERT_EQ(rigCommand(std::string("release ") + (*testCase.release ? testCase.release : "-")), "ok");
    if (testCase.mode == 0) {
        // The caller gets only the general message, and the real reason goes to the log, so both
        // are checked. The case ends here because there is no device to open.
        EXPECT_THAT(
                failureText<Plugin::InitializationPluginException>([&] { backend(depthNode, kv150Depth); }),
                HasSubstr("Couldn't instantiate object"));
        EXPECT_TRUE(log().contains("WARNING:", "Initialization Exception: unsupported kernel"));
        return;
    }
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    device.open();
    IO::VC0345Impl chip(std::make_unique<IO::KV150_register_map>());
    chip.initialize(&device);
    // Both versions must be the same whichever calls carry them, so these two lines test that each
    // mode works, not which one was chosen.
    EXPECT_EQ(chip.getUSBBackendFirmwareVersion(), 0x02050107U);
    EXPECT_EQ(chip.getTOFControllerFirmwareVersion(), 0x0110U);
    chip.dispose();
    // This line tells the modes apart: the query call answers 4, the size of a bridge frame in
    // bytes, while the older calls answer -1. The chip is already disposed, but the device stays
    // open until TearDown, so it can still be asked.
    EXPECT_EQ(device.len(bridgeUnit, bridgeSelector), testCase.mode == 2 ? 4 : -1);
}

INSTANTIATE_TEST_SUITE_P(Releases, V4l2KernelTest,
                         testing::Values(KernelCase{"2.6.26", 0}, KernelCase{"2.6.28", 1},
                                         KernelCase{"2.6.32", 1}, KernelCase{"2.6.39", 2},
                                         KernelCase{"3.2.0", 2}, KernelCase{"3.13.0", 2}, KernelCase{"", 2},
                                         // Digits past any real release saturate instead of wrapping.
                                         KernelCase{"4.1.99999999999999999999", 2}));

// Serves both as the request and, in the closed-node case, as the expected answer, since an
// untouched request must equal a freshly made one.
CameraControlRanges everyRangeRequested()
{
    CameraControlRanges ranges;
    for (CameraControlRange& range : ranges.ranges)
        range.requested = true;
    return ranges;
}

TEST_F(V4l2ControlsTest, TheTenRangesComeFromTheNodesControlsWithTheirAutoModes)
{
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Color);
    device.open();
    CameraControlRanges ranges = everyRangeRequested();
    // A record not asked for comes back as it went.
    ranges.ranges[CameraControlRanges::HUE] = CameraControlRange{.min = 7, .max = 9};
    // The hue record now has its requested flag off and carries the marks 7 and 9, so a back end
    // that filled in every record regardless would overwrite them and fail the comparison.
    device.getCameraControlRanges(ranges);
    // The braces fill the record by position. The first three flags are the same for every control
    // expected here; only the auto pair and the four numbers vary, and the auto pair is off unless
    // given.
    const auto range = [](int32_t min, int32_t max, int32_t step, int32_t defaultValue,
                          bool autoAvailable = false, bool autoDefault = false) {
        return CameraControlRange{true, true, false, autoAvailable, autoDefault,
                                  min,  max,  step,  defaultValue};
    };
    // Entry n is compared with record n, so the order is part of the expectation: hue sits at
    // index 3, where the marks are expected back.
    const CameraControlRange expected[] = {
            range(-64, 64, 1, 0),
            range(0, 95, 1, 16),
            range(0, 100, 1, 10),
            CameraControlRange{.min = 7, .max = 9},
            range(100, 300, 1, 150),
            // Auto white balance defaults to 1: on.
            range(2800, 6500, 10, 4600, true, true),
            range(0, 15, 1, 2),
            // The exposure menu defaults to aperture priority (3), not auto (0).
            range(3, 2047, 1, 166, true, false),
            range(0, 1, 1, 0),
            range(0, 100, 1, 0),
    };
    // The loop runs to COUNT, not to the length of the array above, so a record added to
    // CameraControlRanges needs an entry there as well, or the loop reads past its end.
    for (std::size_t index = 0; index < CameraControlRanges::COUNT; ++index)
        EXPECT_EQ(ranges.ranges[index], expected[index]) << "record " << index;

    // Availability by control number: the hue was not asked for, the power-line frequency never is, and
    // numbers outside 0-12 have none.
    std::vector<int> available;
    // Entry n of the list answers for control n - 1, as the loop starts at -1. The zeros at
    // entries 0 and 14 are the numbers -1 and 13, the one at entry 4 is control 3, the hue, and
    // the one at entry 12 is control 11, the power-line frequency.
    for (int control = -1; control <= 13; ++control)
        available.push_back(device.isCameraControlAvailable(static_cast<IO::CameraControlsEnum>(control)));
    EXPECT_EQ(available, (std::vector<int>{0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0}));
}

TEST_F(V4l2ControlsTest, RangesOfAClosedNodeStayAsTheyWereAndAreLogged)
{
    // backend() initializes the proxy but doesn't open it, which is all that makes the node closed
    // here. The call must return normally; the log line is the only sign that nothing was read.
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Color);
    CameraControlRanges ranges = everyRangeRequested();
    device.getCameraControlRanges(ranges);
    EXPECT_EQ(ranges, everyRangeRequested());
    EXPECT_TRUE(
            log().contains("ERROR:", "V4l2Impl: getCameraControlRange failed - no video file descriptor."));
}

// One write through setCameraControl and what the node must hold after it. The pairs are read back
// even when the write is expected to fail, so a refused write must also leave the node as listed.
struct ControlCase
{
    const char* name;
    IO::CameraControlsEnum control;
    IO::CameraControlValue value;
    // Controls and the values they hold afterwards (the untouched ones at their defaults).
    std::vector<std::pair<uint32_t, int>> after;
    // "" when the write succeeds; otherwise the start of the message.
    const char* failure = "";
    // Compared only when an exception is raised, so the cases that succeed can leave it at its
    // default.
    Plugin::PluginExceptionType kind = Plugin::PLUGIN_EXCEPTION_CONFIGURATION;
};

void PrintTo(const ControlCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class V4l2SetControlTest : public V4l2BackendTest, public testing::WithParamInterface<ControlCase>
{};

TEST_P(V4l2SetControlTest, WritesTheControlsOfTheNumber)
{
    const ControlCase& testCase = GetParam();
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Color);
    device.open();
    std::string failure;
    // Catches the base class, so that any plug-in exception can be checked by its type() against
    // the kind the case names. When nothing is raised, failure stays empty.
    try {
        device.setCameraControl(testCase.control, testCase.value);
    } catch (const Plugin::PluginException& error) {
        EXPECT_EQ(error.type(), testCase.kind);
        failure = error.message();
    }
    if (*testCase.failure == 0) {
        EXPECT_EQ(failure, "");
    } else {
        // Only the start is compared, so a case can leave out a tail it doesn't fix, as
        // exposure_mode_4 does after its opening bracket. A message shorter than the expected
        // start, or none at all, still fails.
        EXPECT_EQ(failure.substr(0, std::string(testCase.failure).size()), testCase.failure) << failure;
    }
    for (const auto& [id, value] : testCase.after)
        EXPECT_EQ(controlValue(colorNode, id), value) << std::hex << id;
}

// V4L2's menu for this control is 0 auto, 1 manual, 2 shutter priority, 3 aperture priority. The
// second number of an exposure request uses another order, so requests 0, 1, 2 and 3 must end as
// menu values 1, 3, 0 and 2.
constexpr uint32_t exposureAuto = V4L2_CID_EXPOSURE_AUTO;
constexpr uint32_t exposureAbsolute = V4L2_CID_EXPOSURE_ABSOLUTE;
constexpr uint32_t autoWhiteBalance = V4L2_CID_AUTO_WHITE_BALANCE;
constexpr uint32_t temperature = V4L2_CID_WHITE_BALANCE_TEMPERATURE;
constexpr uint32_t powerLine = V4L2_CID_POWER_LINE_FREQUENCY;

// The exposure time is written only in the modes that use it: 500 arrives with requests 0 and 3,
// while 1 and 2 leave the default 166. White balance looks at the low byte of its second number,
// so 0x100 means manual and 3000 is written, whereas 1 means auto and the temperature stays at
// 4600. A brightness of 1000 lies beyond the maximum of 64 and is refused by the node, which keeps
// 0.
INSTANTIATE_TEST_SUITE_P(
        Controls, V4l2SetControlTest,
        testing::Values(
                ControlCase{
                        "brightness", IO::CAMERA_CONTROL_BRIGHTNESS, {-20, 0}, {{V4L2_CID_BRIGHTNESS, -20}}},
                ControlCase{"gain", IO::CAMERA_CONTROL_GAIN, {40, 0}, {{V4L2_CID_GAIN, 40}}},
                ControlCase{"exposure_manual",
                            IO::CAMERA_CONTROL_EXPOSURE,
                            {500, 0},
                            {{exposureAuto, 1}, {exposureAbsolute, 500}}},
                ControlCase{"exposure_aperture_priority",
                            IO::CAMERA_CONTROL_EXPOSURE,
                            {500, 1},
                            {{exposureAuto, 3}, {exposureAbsolute, 166}}},
                ControlCase{"exposure_auto",
                            IO::CAMERA_CONTROL_EXPOSURE,
                            {500, 2},
                            {{exposureAuto, 0}, {exposureAbsolute, 166}}},
                ControlCase{"exposure_shutter_priority",
                            IO::CAMERA_CONTROL_EXPOSURE,
                            {500, 3},
                            {{exposureAuto, 2}, {exposureAbsolute, 500}}},
                ControlCase{"exposure_mode_4",
                            IO::CAMERA_CONTROL_EXPOSURE,
                            {500, 4},
                            {{exposureAuto, 3}, {exposureAbsolute, 166}},
                            "Exposure auto camera control invalid value 4 ("},
                ControlCase{"white_balance_manual",
                            IO::CAMERA_CONTROL_WHITE_BALANCE,
                            {3000, 0x100},
                            {{autoWhiteBalance, 0}, {temperature, 3000}}},
                ControlCase{"white_balance_auto",
                            IO::CAMERA_CONTROL_WHITE_BALANCE,
                            {3000, 1},
                            {{autoWhiteBalance, 1}, {temperature, 4600}}},
                ControlCase{"exposure_priority_low_byte",
                            IO::CAMERA_CONTROL_EXPOSURE_AUTO_PRIORITY,
                            {0x101, 0},
                            {{V4L2_CID_EXPOSURE_AUTO_PRIORITY, 1}}},
                ControlCase{
                        "power_line_50", IO::CAMERA_CONTROL_POWER_LINE_FREQUENCY, {1, 0}, {{powerLine, 1}}},
                ControlCase{
                        "power_line_60", IO::CAMERA_CONTROL_POWER_LINE_FREQUENCY, {2, 0}, {{powerLine, 2}}},
                ControlCase{"power_line_other",
                            IO::CAMERA_CONTROL_POWER_LINE_FREQUENCY,
                            {7, 0},
                            {{powerLine, 0}}},
                ControlCase{
                        "out_of_range",
                        IO::CAMERA_CONTROL_BRIGHTNESS,
                        {1000, 0},
                        {{V4L2_CID_BRIGHTNESS, 0}},
                        "camera control failed V4L2_CID_BRIGHTNESS => 1000 (Numerical result out of range)"},
                ControlCase{"auto_exposure",
                            IO::CAMERA_CONTROL_AUTO_EXPOSURE,
                            {1, 1},
                            {{exposureAuto, 3}},
                            "Not supported",
                            Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED},
                ControlCase{"white_balance_auto_number",
                            IO::CAMERA_CONTROL_WHITE_BALANCE_AUTO,
                            {1, 1},
                            {{autoWhiteBalance, 1}},
                            "Not supported",
                            Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED}),
        [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST_F(V4l2ControlsTest, AClosedNodeWritesNothingAndRaisesNothing)
{
    IO::VideoDeviceProxy& device = backend(colorNode, kv150Color);
    // Unlike the extension-unit calls, a control write on a closed node returns without an
    // exception. The brightness is read through another open file and must still be the 0 that
    // SetUp restored.
    device.setCameraControl(IO::CAMERA_CONTROL_BRIGHTNESS, {20, 0});
    EXPECT_EQ(controlValue(colorNode, V4L2_CID_BRIGHTNESS), 0);
}

// The values differ from the node's defaults, so a control that was not written shows up:
// brightness 7 against 0, temperature 5000 against 4600, exposure time 300 against 166.
CameraControls startControls()
{
    CameraControls controls;
    controls.brightness = 7;
    controls.contrast = 20;
    controls.saturation = 30;
    controls.hue = 100;
    controls.gamma = 200;
    // Must have no effect: the frequency comes from the colour configuration or stays at the
    // node's default, and the cases expect 2 or 1, never this 0.
    controls.powerLineFrequency = 0;
    controls.whiteBalance = 5000;
    controls.whiteBalanceAuto = false;
    controls.sharpness = 3;
    controls.exposure = 300;
    // A request number, not a menu value: 3 asks for shutter priority, which the node holds as 2.
    // In that mode the exposure time above is written as well.
    controls.exposureAuto = 3;
    controls.exposureAutoPriority = true;
    controls.gain = 9;
    return controls;
}

struct StartCase
{
    const char* name;
    HardwareIDs ids;
    // Whether the ranges are read before the start. Each case has a new back end with no ranges
    // yet, and without them the start must leave the node's controls at their defaults.
    bool rangesRead;
    // The controls afterwards.
    std::vector<std::pair<uint32_t, int>> after;
};

void PrintTo(const StartCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class V4l2ColourStartTest : public V4l2BackendTest, public testing::WithParamInterface<StartCase>
{};

// The request's controls go through the ranges read last; the power-line frequency of the configuration
// only when the descriptor's camera controls flag 0x20 asks for it.
TEST_P(V4l2ColourStartTest, AppliesTheDefaultControls)
{
    const StartCase& testCase = GetParam();
    IO::VideoDeviceProxy& device = backend(colorNode, testCase.ids);
    device.open();
    if (testCase.rangesRead) {
        CameraControlRanges ranges = everyRangeRequested();
        device.getCameraControlRanges(ranges);
    }
    // The stream is left running while the controls are read through another open file; TearDown
    // closes the proxy.
    device.enableStreaming(
            colorConfiguration(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2),
            startControls());
    for (const auto& [id, value] : testCase.after)
        EXPECT_EQ(controlValue(colorNode, id), value) << std::hex << id;
}

// What startControls() must turn into on the node, with its flags as 0 and 1. The power-line
// frequency is left out because it depends on the descriptor; withPowerLine() adds it.
const std::vector<std::pair<uint32_t, int>> startControlsWritten{{V4L2_CID_BRIGHTNESS, 7},
                                                                 {V4L2_CID_CONTRAST, 20},
                                                                 {V4L2_CID_SATURATION, 30},
                                                                 {V4L2_CID_HUE, 100},
                                                                 {V4L2_CID_GAMMA, 200},
                                                                 {autoWhiteBalance, 0},
                                                                 {temperature, 5000},
                                                                 {V4L2_CID_SHARPNESS, 3},
                                                                 {exposureAuto, 2},
                                                                 {exposureAbsolute, 300},
                                                                 {V4L2_CID_EXPOSURE_AUTO_PRIORITY, 1},
                                                                 {V4L2_CID_GAIN, 9}};

std::vector<std::pair<uint32_t, int>> withPowerLine(int value)
{
    std::vector<std::pair<uint32_t, int>> after = startControlsWritten;
    after.emplace_back(powerLine, value);
    return after;
}

// Both products' ids are used on the same emulated node, so only the selected descriptor changes.
// With the flag, the configuration's 60 Hz is written as 2; without it the node keeps its default
// 1, although the configuration still says 60 Hz.
INSTANTIATE_TEST_SUITE_P(Descriptors, V4l2ColourStartTest,
                         testing::Values(StartCase{"power_line_flag", kv150Color, true, withPowerLine(2)},
                                         StartCase{"no_power_line_flag", stereoColor, true, withPowerLine(1)},
                                         StartCase{"no_ranges_read",
                                                   stereoColor,
                                                   false,
                                                   {{V4L2_CID_BRIGHTNESS, 0},
                                                    {temperature, 4600},
                                                    {exposureAuto, 3},
                                                    {powerLine, 1}}}),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

struct TransferCase
{
    const char* release;
    // What len must answer: -1 with the older calls, otherwise the frame size. The failure test
    // also uses its sign to tell which mode it runs in.
    int length;
};

void PrintTo(const TransferCase& testCase, std::ostream* stream)
{
    *stream << testCase.release;
}

class V4l2TransferTest : public V4l2BackendTest, public testing::WithParamInterface<TransferCase>
{
protected:
    IO::VideoDeviceProxy& openDepth()
    {
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and can't stand in
        // a function that returns a reference. As in the kernel test, the release must be set
        // before the back end is made.
        EXPECT_EQ(rigCommand(std::string("release ") + GetParam().release), "ok");
        IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
        device.open();
        return device;
    }
};

// A register written with send and read back with recv, which writes its request first and then reads.
TEST_P(V4l2TransferTest, SendRecvAndLen)
{
    IO::VideoDeviceProxy& device = openDepth();
    // Bytes 1 and 2 are the same in both frames, and byte 3 of the read frame starts at 0, so the
    // 0x5C can only come from the register that was written.
    uint8_t write[4] = {0x20, 0xB0, 0x00, 0x5C};
    device.send(bridgeUnit, bridgeSelector, sizeof write, write);
    uint8_t read[4] = {0x00, 0xB0, 0x00, 0x00};
    device.recv(bridgeUnit, bridgeSelector, sizeof read, read, false);
    EXPECT_EQ(read[3], 0x5C);
    EXPECT_EQ(device.len(bridgeUnit, bridgeSelector), GetParam().length);
}

// The texts the model back end of the chip suites gives for the same failures.
TEST_P(V4l2TransferTest, FailuresCarryTheCallAndTheSystemsText)
{
    IO::VideoDeviceProxy& device = openDepth();
    uint8_t bytes[4] = {0x00, 0xB0, 0x00, 0x00};
    // In the rig's command, 4 4 are the unit and selector, and 5 is the error number EIO, whose
    // system text is the part of the message in brackets.
    ASSERT_EQ(rigCommand("stall 0 send 4 4 5"), "ok");
    EXPECT_EQ(failureText<Plugin::IOPluginException>(
                      [&] { device.send(bridgeUnit, bridgeSelector, sizeof bytes, bytes); }),
              "failed to send SET_CUR command (Input/output error)");
    ASSERT_EQ(rigCommand("stall 0 recv 4 4 5"), "ok");
    EXPECT_EQ(failureText<Plugin::IOPluginException>(
                      [&] { device.recv(bridgeUnit, bridgeSelector, sizeof bytes, bytes, true); }),
              "failed to send GET_CUR command (Input/output error)");
    // An unknown selector is refused by the driver in either mode.
    EXPECT_EQ(failureText<Plugin::IOPluginException>(
                      [&] { device.recv(bridgeUnit, 99, sizeof bytes, bytes, true); }),
              "failed to send GET_CUR command (No such file or directory)");
    // With the older calls len answers -1 and has no failure to provoke, so this part runs only in
    // the query mode.
    if (GetParam().length > 0) {
        ASSERT_EQ(rigCommand("stall 0 len 4 4 5"), "ok");
        EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { device.len(bridgeUnit, bridgeSelector); }),
                  "failed to get control length command (Input/output error)");
    }
}

// One release for each working mode, with the same choice as in the Releases list above.
INSTANTIATE_TEST_SUITE_P(Modes, V4l2TransferTest,
                         testing::Values(TransferCase{"2.6.32", -1}, TransferCase{"3.2.0", 4}));

// The driver's records hold a length in 16 bits: a longer one is refused, not cut.
TEST_F(V4l2ControlsTest, ALengthBeyondSixteenBitsIsRefused)
{
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    device.open();
    // 0x10004 is 65540, and its low 16 bits are 4, exactly the length of a valid bridge frame. A
    // length cut to 16 bits would therefore pass as an ordinary request, which makes this size a
    // sharper test than an arbitrary large one.
    std::vector<uint8_t> bytes(0x10004);
    const std::string refused = "control length 65540 does not fit a UVC request";
    EXPECT_EQ(failureText<Plugin::IOPluginException>(
                      [&] { device.send(bridgeUnit, bridgeSelector, bytes.size(), bytes.data()); }),
              refused);
    EXPECT_EQ(failureText<Plugin::IOPluginException>(
                      [&] { device.recv(bridgeUnit, bridgeSelector, bytes.size(), bytes.data(), true); }),
              refused);
}

TEST_F(V4l2ControlsTest, ExtensionUnitCallsOnAClosedNodeFail)
{
    // The proxy is initialized but never opened. All three calls must raise the same exception
    // here, whereas reading ranges or writing a control on a closed node returns quietly.
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    uint8_t bytes[4] = {};
    const std::string stopped = "couldn't perform I/O: node is stopped";
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { device.send(4, 4, 4, bytes); }), stopped);
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { device.recv(4, 4, 4, bytes, true); }), stopped);
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { device.len(4, 4); }), stopped);
}

} // namespace
} // namespace Kestravion::Test
