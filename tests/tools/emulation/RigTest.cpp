// The rig's own interface: its options, its script and its command replies, through a rig started inside
// the suite's rig.
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

#include <fstream>

namespace Kestravion::Test {
namespace {

using testing::HasSubstr;

using RigTest = EmulatedCameraTest;

TEST_F(RigTest, AScriptUnplugsTheCameraAtItsTime)
{
    const ScratchDirectory scratch;
    const std::string script = scratch.path() + "/script";
    std::ofstream(script) << "# the camera goes after a moment\n300 unplug\n";
    const ProgramOutput output =
            runProgram("camera-rig --release 3.2.0 --script " + script +
                       " -- sh -c \"uname -r; v4l2-ctl -d /dev/video0 --info >/dev/null && echo before; "
                       "sleep 1; v4l2-ctl -d /dev/video0 --info >/dev/null || echo after\"");
    EXPECT_EQ(output.status, 0) << output.text;
    EXPECT_THAT(output.text, HasSubstr("3.2.0\nbefore\n"));
    EXPECT_THAT(output.text, HasSubstr("after\n"));
}

TEST_F(RigTest, CommandsAreAnsweredOkOrWithTheirError)
{
    struct Case
    {
        const char* command;
        const char* reply;
    };
    for (const Case& command :
         {Case{"unpaced on", "ok"}, Case{"unpaced maybe", "error: unpaced takes on or off"},
          Case{"frames /dev/video9 missing", "error: not a number: /dev/video9"},
          Case{"fail-open 0", "error: fail-open takes 2 arguments"},
          Case{"teleport", "error: unknown command teleport"}})
        EXPECT_EQ(rigCommand(command.command), command.reply) << command.command;
    const ProgramOutput sent = runProgram("camera-rig --send teleport");
    EXPECT_EQ(sent.status, 1);
    EXPECT_EQ(sent.text, "error: unknown command teleport\n");
}

} // namespace
} // namespace Kestravion::Test
