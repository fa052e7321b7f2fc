// The C library's own functions behind the preloaded library's wrappers.
#pragma once

#include <cstddef>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <time.h>

namespace Kestravion::Emulation {

// Resolved once with dlsym(RTLD_NEXT), so the library calls the C library (or the next preload) and never
// its own wrappers: a wrapper called while the library holds a lock would take it again.
struct RealCalls
{
    int (*open)(const char*, int, ...);
    int (*openat)(int, const char*, int, ...);
    int (*open2)(const char*, int);
    int (*openat2)(int, const char*, int);
    int (*access)(const char*, int);
    int (*close)(int);
    int (*ioctl)(int, unsigned long, ...);
    void* (*mmap)(void*, std::size_t, int, int, int, off_t);
    int (*munmap)(void*, std::size_t);
    int (*poll)(pollfd*, nfds_t, int);
    int (*ppoll)(pollfd*, nfds_t, const timespec*, const sigset_t*);
    int (*select)(int, fd_set*, fd_set*, fd_set*, timeval*);
    int (*pselect)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*);
    int (*fstat)(int, struct stat*);
    int (*fxstat)(int, int, struct stat*);
    int (*uname)(utsname*);
    int (*pipe2)(int*, int);
    int (*dup)(int);
    int (*dup2)(int, int);
    int (*dup3)(int, int, int);
    int (*fcntl)(int, int, ...);
    ssize_t (*read)(int, void*, std::size_t);
    ssize_t (*write)(int, const void*, std::size_t);
};

// Resolves them the first time; safe to call from any wrapper, before or after the library's constructor.
const RealCalls& real();

} // namespace Kestravion::Emulation
