// Checked copies through the kernel's own process-memory calls on this process.
#include "emulation/preload/UserMemory.h"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace Kestravion::Emulation {

// The kernel makes the copy, so a bad address comes back as an error or a short count and raises
// no SIGSEGV; both become EFAULT.
int copyFromUser(void* destination, const void* source, std::size_t size)
{
    // An empty copy succeeds even with a null pointer.
    if (size == 0)
        return 0;
    if (!source)
        return EFAULT;
    const iovec local{destination, size};
    const iovec remote{const_cast<void*>(source), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size) ? 0 : EFAULT;
}

int copyToUser(void* destination, const void* source, std::size_t size)
{
    if (size == 0)
        return 0;
    if (!destination)
        return EFAULT;
    const iovec local{const_cast<void*>(source), size};
    const iovec remote{destination, size};
    // A range only partly writable may have been written up to the bad page.
    return process_vm_writev(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size) ? 0 : EFAULT;
}

} // namespace Kestravion::Emulation
