// What a process holds that a camera's coming and going must give back: its threads, its open descriptors
// and the sandbox's shared-memory segments, read from /proc and /dev/shm.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <system_error>

namespace Kestravion::Test {

struct ProcessResources
{
    long long threads = 0;
    long long descriptors = 0;
    long long segments = 0;

    friend bool operator==(const ProcessResources&, const ProcessResources&) = default;

    std::string text() const
    {
        return std::to_string(threads) + " threads, " + std::to_string(descriptors) + " descriptors, " +
               std::to_string(segments) + " segments";
    }

    // -1 counts for a process that is gone.
    static ProcessResources of(pid_t pid)
    {
        const std::string process = "/proc/" + std::to_string(pid);
        return {entries(process + "/task"), entries(process + "/fd"), entries("/dev/shm")};
    }

private:
    static long long entries(const std::string& folder)
    {
        std::error_code error;
        std::filesystem::directory_iterator it(folder, error);
        if (error)
            return -1;
        long long count = 0;
        for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (error)
                return -1;
            ++count;
        }
        return count;
    }
};

// The first process whose program is path (a server started by the library, in the sandbox's own process
// namespace); -1 when none runs.
inline pid_t processRunning(const std::string& path)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string commandLine;
        try {
            commandLine.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;
        }
        if (commandLine.c_str() == path)
            return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

} // namespace Kestravion::Test
