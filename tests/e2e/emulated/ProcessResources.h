// What a process holds that a camera's coming and going must give back: its threads, its open descriptors
// and the sandbox's shared-memory segments, read from /proc and /dev/shm.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <vector>

namespace Kestravion::Test {

struct ProcessResources
{
    long long threads = 0;
    long long descriptors = 0;
    long long segments = 0;
    // What the descriptors name ("socket:[1234]", a path), sorted: a failed comparison says which came or
    // went, so that one seen once on a loaded machine can be told apart.
    std::vector<std::string> files;

    // The counts only: a descriptor closed and another opened for the same use hold the same.
    friend bool operator==(const ProcessResources& a, const ProcessResources& b)
    {
        return a.threads == b.threads && a.descriptors == b.descriptors && a.segments == b.segments;
    }

    std::string text() const
    {
        return std::to_string(threads) + " threads, " + std::to_string(descriptors) + " descriptors, " +
               std::to_string(segments) + " segments";
    }

    // -1 counts for a process that is gone.
    static ProcessResources of(pid_t pid)
    {
        const std::string process = "/proc/" + std::to_string(pid);
        return {entries(process + "/task"), entries(process + "/fd"), entries("/dev/shm"),
                targets(process + "/fd")};
    }

    // The descriptors' files gained since earlier ("+name") and lost ("-name"), space-separated; empty when
    // they name the same.
    static std::string fileChange(const ProcessResources& earlier, const ProcessResources& later)
    {
        std::vector<std::string> gained;
        std::vector<std::string> lost;
        std::set_difference(later.files.begin(), later.files.end(), earlier.files.begin(),
                            earlier.files.end(), std::back_inserter(gained));
        std::set_difference(earlier.files.begin(), earlier.files.end(), later.files.begin(),
                            later.files.end(), std::back_inserter(lost));
        std::string change;
        for (const auto& [sign, names] : {std::pair{'+', &gained}, std::pair{'-', &lost}}) {
            for (const std::string& name : *names)
                change += (change.empty() ? "" : " ") + std::string(1, sign) + name;
        }
        return change;
    }

private:
    static std::vector<std::string> targets(const std::string& folder)
    {
        std::vector<std::string> found;
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            std::error_code unread;
            const std::filesystem::path target = std::filesystem::read_symlink(it->path(), unread);
            // A descriptor closed between the listing and the read names nothing any more.
            if (!unread)
                found.push_back(target.string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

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
