// What the emulated-camera suites share: running a program against the camera, and the rig's commands.
#pragma once

#include "emulation/ControlArea.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The suites run under the camera rig (EMULATED): the default camera is plugged in when a case starts, and
// the control area and the rig's socket are named in the environment.
namespace Kestravion::Test {

struct ProgramOutput
{
    int status = -1;
    // Standard output and error, together.
    std::string text;
};

// Runs command with the shell, bounded by seconds; the status is 124 after the bound.
inline ProgramOutput runProgram(const std::string& command, int seconds = 60)
{
    const std::string bounded = "timeout " + std::to_string(seconds) + " sh -c '" + command + "' 2>&1";
    ProgramOutput output;
    FILE* pipe = popen(bounded.c_str(), "r");
    if (!pipe) {
        output.text = std::strerror(errno);
        return output;
    }
    std::array<char, 4096> buffer{};
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.text.append(buffer.data(), got);
    const int status = pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// One command to the rig (tools/emulation/rig/RigCommands.h); returns its reply without the line end.
inline std::string rigCommand(const std::string& command)
{
    const char* path = std::getenv("KESTRAVION_RIG_SOCKET");
    if (!path)
        return "no rig";
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    std::string reply;
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = command + "\n";
        if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            char byte;
            while (read(fd, &byte, 1) == 1 && byte != '\n')
                reply += byte;
        }
    }
    if (fd >= 0)
        close(fd);
    return reply;
}

// Each case starts with the camera plugged in, every fault cleared, the machine's release and paced frames.
class EmulatedCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_control = Emulation::ControlArea::fromEnvironment();
        ASSERT_TRUE(m_control) << "not under the camera rig";
        for (const char* command :
             {"plug", "resume", "release -", "unpaced off", "frames 0 normal", "frames 1 normal",
              "fail-open 0 0", "fail-open 1 0", "single-buffer 0 0", "single-buffer 1 0"})
            ASSERT_EQ(rigCommand(command), "ok") << command;
    }

    Emulation::ControlArea& control() { return *m_control; }

private:
    std::unique_ptr<Emulation::ControlArea> m_control;
};

} // namespace Kestravion::Test
