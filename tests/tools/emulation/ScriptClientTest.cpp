// The depth node's extension unit as a Python script reaches it, with the structures of linux/uvcvideo.h.
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace Kestravion::Test {
namespace {

using ScriptClientTest = EmulatedCameraTest;

TEST_F(ScriptClientTest, PythonReadsTheBridgeFirmwareVersionThroughTheQueryCall)
{
    // The build copies the script beside the test program.
    const std::string script =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "read_firmware_version.py")
                    .string();
    const ProgramOutput output = runProgram("/usr/bin/python3 " + script + " /dev/video0");
    EXPECT_EQ(output.status, 0) << output.text;
    EXPECT_EQ(output.text, "length 4\nfirmware 0x02050107\n");
}

} // namespace
} // namespace Kestravion::Test
