// Starting a program again inside the test sandbox, with chosen plug-ins as the only ones installed.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace Kestravion::Tools {

// Runs this program again, with its arguments, inside sandbox over the staged installation stage whose
// bin/Plugins/ holds the plug-ins listed in the file plugins, with the environment variable marker set so
// that the program knows it runs inside; under the camera rig rig when one is given, emulating camera when
// that is given too. Returns only when it cannot, with 1, after naming the failure on standard error.
inline int runInSandbox(char** argv, const char* name, const char* sandbox, const char* stage,
                        const char* plugins, const char* marker, const char* rig = nullptr,
                        const char* camera = nullptr, const char* firmware = nullptr)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length < 0) {
        std::fprintf(stderr, "%s: /proc/self/exe: %s\n", name, std::strerror(errno));
        return 1;
    }
    self[length] = '\0';
    setenv(marker, "1", 1);
    std::vector<char*> arguments{const_cast<char*>(sandbox), const_cast<char*>("--stage"),
                                 const_cast<char*>(stage), const_cast<char*>("--plugins"),
                                 const_cast<char*>(plugins)};
    if (firmware) {
        arguments.push_back(const_cast<char*>("--firmware"));
        arguments.push_back(const_cast<char*>(firmware));
    }
    arguments.push_back(const_cast<char*>("--"));
    if (rig) {
        arguments.push_back(const_cast<char*>(rig));
        if (camera) {
            arguments.push_back(const_cast<char*>("--camera"));
            arguments.push_back(const_cast<char*>(camera));
        }
        arguments.push_back(const_cast<char*>("--"));
    }
    arguments.push_back(self);
    for (char** argument = argv + 1; *argument; ++argument)
        arguments.push_back(*argument);
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    std::fprintf(stderr, "%s: cannot run %s: %s\n", name, arguments[0], std::strerror(errno));
    return 1;
}

} // namespace Kestravion::Tools
