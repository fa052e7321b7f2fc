// The one way the back end calls its node's ioctls.
#pragma once

#include <cerrno>
#include <sys/ioctl.h>

namespace Kestravion::Plugin {

// ioctl, again when a signal cut it short; 0 or -1 with errno.
inline int v4l2Ioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = ::ioctl(fd, request, argument);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace Kestravion::Plugin
