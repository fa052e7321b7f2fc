// Resolution of the C library's functions behind the wrappers.
#include "emulation/preload/RealCalls.h"

#include <atomic>
#include <dlfcn.h>

namespace Kestravion::Emulation {
namespace {

template <typename Function>
void resolve(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

RealCalls resolveAll()
{
    RealCalls calls{};
    resolve(calls.open, "open");
    resolve(calls.openat, "openat");
    resolve(calls.open2, "__open_2");
    resolve(calls.openat2, "__openat_2");
    resolve(calls.access, "access");
    resolve(calls.close, "close");
    resolve(calls.ioctl, "ioctl");
    resolve(calls.mmap, "mmap");
    resolve(calls.munmap, "munmap");
    resolve(calls.poll, "poll");
    resolve(calls.ppoll, "ppoll");
    resolve(calls.select, "select");
    resolve(calls.pselect, "pselect");
    resolve(calls.fstat, "fstat");
    resolve(calls.fxstat, "__fxstat");
    resolve(calls.uname, "uname");
    resolve(calls.pipe2, "pipe2");
    resolve(calls.dup, "dup");
    resolve(calls.dup2, "dup2");
    resolve(calls.dup3, "dup3");
    resolve(calls.fcntl, "fcntl");
    resolve(calls.read, "read");
    resolve(calls.write, "write");
    return calls;
}

// No function-local static: its guard is a call that a thread sanitizer's runtime intercepts, and a wrapper
// can run before that runtime has started. Two threads that resolve at once write the same values.
RealCalls resolvedCalls;
std::atomic<bool> resolved{false};

} // namespace

const RealCalls& real()
{
    if (!resolved.load(std::memory_order_acquire)) {
        resolvedCalls = resolveAll();
        resolved.store(true, std::memory_order_release);
    }
    return resolvedCalls;
}

} // namespace Kestravion::Emulation
