// Another process that makes, maps or holds open a shared-memory segment until it is killed, for the tests
// of the segments' producers and of their removal.
#pragma once

#include "foundation/system/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>

namespace Kestravion::Test {

constexpr std::size_t segmentSize = 4096;

struct SegmentName
{
    std::string base;
    std::string buffer;
    unsigned int index = 0;

    std::string system() const { return Utils::SharedMemory::segmentName(base, buffer, index); }
};

// Another process that, until it is killed, made a segment as a producer does (and, as a standalone
// program does, maybe read it through a mapping of its own that it let go of), maps one (its descriptor
// closed, as a reader that has mapped it leaves it), or holds one open without a mapping.
class SegmentUser
{
public:
    enum class Role
    {
        Producer,
        ProducerThatReadItsOwn,
        Reader,
        Holder,
    };

    SegmentUser(Role role, const SegmentName& segment)
    {
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("cannot make a pipe");
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            if (!act(role, segment))
                _exit(1);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char byte = 0;
        m_ready = m_pid > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~SegmentUser() { kill(); }
    SegmentUser(const SegmentUser&) = delete;
    SegmentUser& operator=(const SegmentUser&) = delete;

    bool ready() const { return m_ready; }

    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    static bool act(Role role, const SegmentName& segment)
    {
        try {
            switch (role) {
            case Role::Producer:
                Utils::SharedMemory::openSegment(segment.base, segment.buffer, segment.index, segmentSize,
                                                 true);
                return true;
            case Role::ProducerThatReadItsOwn:
                Utils::SharedMemory::openSegment(segment.base, segment.buffer, segment.index, segmentSize,
                                                 true);
                Utils::SharedMemory::closeSegment(Utils::SharedMemory::openSegment(
                        segment.base, segment.buffer, segment.index, segmentSize, false));
                return true;
            case Role::Reader:
            case Role::Holder: {
                const int descriptor = shm_open(segment.system().c_str(), O_RDONLY, 0);
                if (descriptor < 0)
                    return false;
                if (role == Role::Reader) {
                    if (mmap(nullptr, segmentSize, PROT_READ, MAP_SHARED, descriptor, 0) == MAP_FAILED)
                        return false;
                    close(descriptor);
                }
                return true;
            }
            }
        } catch (const std::bad_alloc&) {
        }
        return false;
    }

    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace Kestravion::Test
