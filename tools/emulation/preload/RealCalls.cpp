// Resolution of the C library's functions behind the wrappers.
#include "emulation/preload/RealCalls.h"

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
    resolve(calls.dup, "dup");
    resolve(calls.dup2, "dup2");
    resolve(calls.dup3, "dup3");
    resolve(calls.fcntl, "fcntl");
    resolve(calls.read, "read");
    resolve(calls.write, "write");
    return calls;
}

} // namespace

const RealCalls& real()
{
    static const RealCalls calls = resolveAll();
    return calls;
}

} // namespace Kestravion::Emulation
