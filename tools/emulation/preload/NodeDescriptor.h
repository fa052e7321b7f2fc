// The descriptor an open of an emulated device node gets.
#pragma once

#include "emulation/ControlArea.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/eventfd.h>

namespace Kestravion::Emulation {

// -1 with ENOENT while the camera is unplugged; otherwise a real non-blocking eventfd (close-on-exec when
// flags ask), so that the kernel still does the bookkeeping of close, dup and poll.
inline int openNodeDescriptor(const ControlArea& control, int flags)
{
    if (!control.plugged()) {
        errno = ENOENT;
        return -1;
    }
    return eventfd(0, ((flags & O_CLOEXEC) ? EFD_CLOEXEC : 0) | EFD_NONBLOCK);
}

} // namespace Kestravion::Emulation
