// The kernel calls the Video4Linux2 back end makes on its video node, so that what the driver answers can
// come from a test or fuzz target as well as from the kernel.
#pragma once

#include <cstddef>
#include <poll.h>
#include <sys/types.h>
#include <sys/utsname.h>

namespace Kestravion::Plugin {

// Each call answers as its system call does: a result, or -1 (MAP_FAILED for mmap) with errno set.
//
// Threads: any; the system's calls hold no state.
class V4l2Kernel
{
public:
    virtual ~V4l2Kernel() = default;

    virtual int open(const char* path, int flags) const = 0;
    virtual int close(int fd) const = 0;
    // The system's form is made again when a signal cuts it short.
    virtual int ioctl(int fd, unsigned long request, void* argument) const = 0;
    virtual int poll(pollfd* entries, nfds_t count, int timeoutMs) const = 0;
    // A shared, readable and writable mapping of length bytes of fd at offset.
    virtual void* mmap(std::size_t length, int fd, off_t offset) const = 0;
    virtual int munmap(void* address, std::size_t length) const = 0;
    virtual int uname(utsname* names) const = 0;

    // The calls of the running system.
    static const V4l2Kernel& system();
};

} // namespace Kestravion::Plugin
