// A process left with only a few free file descriptors, as under a low `ulimit -n`, for as long as a test
// needs it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Kestravion::Test {

// While it lives, the process can open exactly `left` more descriptors: the soft limit of open files is
// lowered to just above the highest descriptor open now, every free descriptor below it is taken by a copy
// of one of the root folder, and the limit is then raised by `left`. The descriptors the code under test
// opens meanwhile are its own; the ones taken here, and the limit, are given back at the end. Made on a
// thread while no other thread of the process opens or closes descriptors, so that what is left is what was
// asked.
class DescriptorsTaken
{
public:
    explicit DescriptorsTaken(int left)
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            fail("getrlimit");
        int highest = 0;
        std::error_code failure;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failure))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        if (failure)
            throw std::runtime_error("cannot list /proc/self/fd: " + failure.message());
        // Copies of one descriptor of the root folder: nothing under /dev or /sys, which an emulation
        // preloaded into the process may keep a table of. Made before the limit is lowered.
        const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            fail("open /");
        m_taken.push_back(root);
        // The listing's own descriptor was among those listed, and is closed again.
        setSoftLimit(static_cast<rlim_t>(std::max(highest, root)) + 1);
        for (;;) {
            const int taken = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
            if (taken < 0)
                break;
            m_taken.push_back(taken);
        }
        if (errno != EMFILE)
            fail("copy a descriptor");
        setSoftLimit(static_cast<rlim_t>(std::max(highest, root)) + 1 + static_cast<rlim_t>(left));
    }

    ~DescriptorsTaken() { giveBack(); }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

    // Gives the descriptors and the limit back before the end.
    void giveBack()
    {
        for (const int taken : m_taken)
            ::close(taken);
        m_taken.clear();
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    void setSoftLimit(rlim_t limit)
    {
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(limit, m_saved.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            fail("setrlimit");
    }

    [[noreturn]] void fail(const char* what)
    {
        const std::string reason = std::string(what) + ": " + std::strerror(errno);
        giveBack();
        throw std::runtime_error(reason);
    }

    rlimit m_saved{};
    std::vector<int> m_taken;
};

} // namespace Kestravion::Test
