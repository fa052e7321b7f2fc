// The rig's own interface: its options, its script and its command replies, through a rig started inside
// the suite's rig; and the suite's rig as the sandbox's first process, which reaps the orphans it inherits.
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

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
    // Outside a rig's environment there is no rig to send to.
    const ProgramOutput outside = runProgram("env -u KESTRAVION_RIG_SOCKET camera-rig --send plug");
    EXPECT_EQ(outside.status, 2);
    EXPECT_EQ(outside.text,
              "camera-rig --send works only inside a camera-rig: run it from a shell or program "
              "the rig started\n");
}

// The suite's rig is the first process of the sandbox's process namespace, so the orphans of everything in
// it become its children: a daemon's intermediate process ends at once, and the daemon's own end leaves
// one more. The rig reaps them, or they would stay zombies until it ends.
TEST_F(RigTest, TheRigReapsTheOrphansItInherits)
{
    ASSERT_EQ(getppid(), 1) << "the suite runs as the rig's child in the sandbox";
    int identity[2];
    ASSERT_EQ(pipe2(identity, O_CLOEXEC), 0);
    const pid_t intermediate = fork();
    if (intermediate == 0) {
        const pid_t orphan = fork();
        if (orphan == 0)
            _exit(0);
        _exit(write(identity[1], &orphan, sizeof orphan) == sizeof orphan ? 0 : 1);
    }
    close(identity[1]);
    pid_t orphan = -1;
    ASSERT_EQ(read(identity[0], &orphan, sizeof orphan), static_cast<ssize_t>(sizeof orphan));
    close(identity[0]);
    int status = -1;
    ASSERT_EQ(waitpid(intermediate, &status, 0), intermediate);
    ASSERT_EQ(status, 0);
    // Gone from the process table once reaped; a zombie keeps its entry.
    EXPECT_TRUE(eventually([orphan] { return kill(orphan, 0) != 0 && errno == ESRCH; }))
            << "process " << orphan << " is still in the table";
}

} // namespace
} // namespace Kestravion::Test
