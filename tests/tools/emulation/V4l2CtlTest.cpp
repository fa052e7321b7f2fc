// The emulated camera's video nodes as v4l2-ctl sees them.
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <vector>

namespace Kestravion::Test {
namespace {

using testing::HasSubstr;
using testing::Not;

using V4l2CtlTest = EmulatedCameraTest;

// The card name is matched up to its line end, because "KV150" alone would also match the colour
// node's "KV150 Color".
TEST_F(V4l2CtlTest, InfoNamesTheDriverAndTheCameraOfEachNode)
{
    struct Case
    {
        const char* node;
        const char* card;
        const char* bus;
    };
    for (const Case& node : {Case{"/dev/video0", "KV150", "usb-0000:00:14.0-1.1"},
                             Case{"/dev/video1", "KV150 Color", "usb-0000:00:14.0-1.2"}}) {
        const ProgramOutput output = runProgram(std::string("v4l2-ctl -d ") + node.node + " --info");
        EXPECT_EQ(output.status, 0) << output.text;
        EXPECT_THAT(output.text, HasSubstr("Driver name      : uvcvideo"));
        EXPECT_THAT(output.text, HasSubstr(std::string("Card type        : ") + node.card + "\n"));
        EXPECT_THAT(output.text, HasSubstr(std::string("Bus info         : ") + node.bus));
        EXPECT_THAT(output.text, HasSubstr("Video Capture"));
        EXPECT_THAT(output.text, HasSubstr("Streaming"));
    }
}

TEST_F(V4l2CtlTest, FormatListingGivesEveryDescribedSizeAndRate)
{
    const ProgramOutput depth = runProgram("v4l2-ctl -d /dev/video0 --list-formats-ext");
    EXPECT_EQ(depth.status, 0) << depth.text;
    EXPECT_THAT(depth.text, HasSubstr("'YUYV' (YUYV 4:2:2)"));
    // Matching size and interval as one piece of text ties the rate to its size. The interval is
    // 1/60 s, printed rounded as 0.017.
    EXPECT_THAT(depth.text,
                HasSubstr("Size: Discrete 320x120\n\t\t\tInterval: Discrete 0.017s (60.000 fps)"));

    const ProgramOutput color = runProgram("v4l2-ctl -d /dev/video1 --list-formats-ext");
    EXPECT_EQ(color.status, 0) << color.text;
    EXPECT_THAT(color.text, HasSubstr("'MJPG' (Motion-JPEG, compressed)"));
    // The sizes may be listed in any order, but each must be followed directly by its three
    // intervals in this order: 1/30, 1/25 and 1/15 s.
    for (const char* size : {"640x480", "320x240", "1280x720"})
        EXPECT_THAT(color.text,
                    HasSubstr(std::string("Size: Discrete ") + size +
                              "\n\t\t\tInterval: Discrete 0.033s (30.000 fps)\n\t\t\tInterval: "
                              "Discrete 0.040s (25.000 fps)\n\t\t\tInterval: Discrete 0.067s (15.000 "
                              "fps)"));
}

TEST_F(V4l2CtlTest, ControlListingShowsRangesAndMenus)
{
    const ProgramOutput output = runProgram("v4l2-ctl -d /dev/video1 --list-ctrls-menus");
    EXPECT_EQ(output.status, 0) << output.text;
    EXPECT_THAT(output.text, HasSubstr("User Controls"));
    // The expected text stops at the default, so this check does not depend on the current
    // brightness. The power line check below does include the current value, 1.
    EXPECT_THAT(output.text, HasSubstr("brightness 0x00980900 (int)    : min=-64 max=64 step=1 default=0"));
    EXPECT_THAT(output.text,
                HasSubstr("power_line_frequency 0x00980918 (menu)   : min=0 max=2 default=1 value=1 "
                          "(50 Hz)\n\t\t\t\t0: Disabled\n\t\t\t\t1: 50 Hz\n\t\t\t\t2: 60 Hz"));
    EXPECT_THAT(output.text, HasSubstr("auto_exposure 0x009a0901 (menu)"));
    EXPECT_THAT(output.text, HasSubstr("3: Aperture Priority Mode"));

    const ProgramOutput depth = runProgram("v4l2-ctl -d /dev/video0 --list-ctrls-menus");
    EXPECT_EQ(depth.status, 0) << depth.text;
    // The control ids seen on the colour node, 0x00980900 and 0x009a0901 among them, begin with
    // 0x009, so the absence of that prefix shows that the depth node lists no such control.
    EXPECT_THAT(depth.text, Not(HasSubstr("0x009")));
}

TEST_F(V4l2CtlTest, ControlsSetInOneRunReadBackAndRefuseValuesOutOfRange)
{
    // Setting and reading back happen in one run of the tool, so the check does not rely on values
    // outliving the process that set them.
    const ProgramOutput set =
            runProgram("v4l2-ctl -d /dev/video1 --set-ctrl brightness=-12,power_line_frequency=2 "
                       "--get-ctrl brightness --get-ctrl power_line_frequency");
    EXPECT_EQ(set.status, 0) << set.text;
    EXPECT_THAT(set.text, HasSubstr("brightness: -12\npower_line_frequency: 2"));

    // One above the maximum of 64 that the control listing gives. The message is the system's text
    // for ERANGE.
    const ProgramOutput refused = runProgram("v4l2-ctl -d /dev/video1 --set-ctrl brightness=65");
    EXPECT_NE(refused.status, 0);
    EXPECT_THAT(refused.text, HasSubstr("Numerical result out of range"));
}

// 60 frames of the depth node's size, each stamped by the emulator's schedule: frame k at k intervals after
// the first, whatever the load of the machine (a frame the client was too slow for shows as a gap in the
// sequence, never as a shifted time stamp).
TEST_F(V4l2CtlTest, StreamedDepthFramesHaveTheDescribedSizeAndScheduledTimeStamps)
{
    const ScratchDirectory scratch;
    const std::string file = scratch.path() + "/depth.raw";
    const ProgramOutput output = runProgram(
            "v4l2-ctl -d /dev/video0 --stream-mmap --stream-count 60 --stream-to " + file + " --verbose");
    ASSERT_EQ(output.status, 0) << output.text;
    // A frame is 320 x 120 x 4 = 153600 bytes, twice what YUYV's two bytes a pixel give for the
    // listed 320x120, so 60 frames make 9216000 bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 60u * 320 * 120 * 4);

    // Exactly six digits after the point make the fraction whole microseconds, so it can be added
    // to the seconds directly: "12.000345" becomes 12000345.
    const std::regex line(R"(seq:\s+(\d+) bytesused: (\d+) ts: (\d+)\.(\d{6}))");
    std::vector<std::pair<long long, long long>> stamps;
    for (auto match = std::sregex_iterator(output.text.begin(), output.text.end(), line);
         match != std::sregex_iterator(); ++match) {
        EXPECT_EQ((*match)[2].str(), "153600");
        stamps.emplace_back(std::stoll((*match)[1].str()),
                            std::stoll((*match)[3].str()) * 1000000 + std::stoll((*match)[4].str()));
    }
    // Fatal, because the loop below measures every frame against the first entry.
    ASSERT_EQ(stamps.size(), 60u) << output.text;
    for (const auto& [sequence, microseconds] : stamps) {
        // Counts intervals by sequence number, not by position in the list, so a dropped frame
        // does not shift the expectation: three numbers after the first is 50000 microseconds,
        // whether or not the frames between arrived.
        const double expected = (sequence - stamps[0].first) * 1e6 / 60.0;
        // An interval of 16666.67 microseconds does not fit whole-microsecond stamps; rounding
        // accounts for up to 1 between two of them. Drift would add up over the 60 frames and
        // exceed it.
        EXPECT_LE(std::abs(microseconds - stamps[0].second - expected), 1.0) << "frame " << sequence;
    }
}

// Only the variable that names the emulated camera is removed, and only for this one program. The
// same command succeeds with it set, so the failure here shows that the emulation depends on that
// variable.
TEST_F(V4l2CtlTest, AProcessThatNamesNoEmulatedCameraIsUntouched)
{
    const ProgramOutput output =
            runProgram("env -u KESTRAVION_EMULATION_CONTROL v4l2-ctl -d /dev/video0 --info");
    EXPECT_NE(output.status, 0);
    EXPECT_THAT(output.text, Not(HasSubstr("uvcvideo")));
}

} // namespace
} // namespace Kestravion::Test
