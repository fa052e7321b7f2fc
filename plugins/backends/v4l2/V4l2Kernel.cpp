// The running system's calls behind the Video4Linux2 back end.
#include "plugins/backends/v4l2/V4l2Kernel.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Kestravion::Plugin {
namespace {

// Hands each call straight to the system call of the same name, with a repeat only in ioctl.
// Callers get the one shared instance from system(), and as it has no data members, threads can
// use it together without a lock.
class SystemV4l2Kernel : public V4l2Kernel
{
public:
    int open(const char* path, int flags) const override { return ::open(path, flags); }
    int close(int fd) const override { return ::close(fd); }
    int ioctl(int fd, unsigned long request, void* argument) const override
    {
        int result;
        // EINTR means a signal cut the request short, so it is issued again.
        do
            result = ::ioctl(fd, request, argument);
        while (result != 0 && errno == EINTR);
        return result;
    }
    int poll(pollfd* entries, nfds_t count, int timeoutMs) const override
    {
        // Not repeated after a signal, since that would start timeoutMs afresh; the caller sees -1
        // with EINTR.
        return ::poll(entries, count, timeoutMs);
    }
    void* mmap(std::size_t length, int fd, off_t offset) const override
    {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }
    int munmap(void* address, std::size_t length) const override { return ::munmap(address, length); }
    int uname(utsname* names) const override { return ::uname(names); }
};

} // namespace

const V4l2Kernel& V4l2Kernel::system()
{
    static const SystemV4l2Kernel kernel;
    return kernel;
}

} // namespace Kestravion::Plugin
