// The single-instance lock on an abstract-namespace local socket.
#include "foundation/system/UniqueInstance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace Kestravion::Utils {

UniqueInstance::UniqueInstance(const char* name)
{
    if (!name)
        return;
    // Close-on-exec: a program started by the holder must not keep the lock after the holder has gone.
    m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;

    // A leading zero byte puts the name in the abstract namespace; the whole zero-filled address is bound,
    // so the name is exactly these 107 bytes.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t maximumLength = sizeof(address.sun_path) - 1;
    std::memcpy(address.sun_path + 1, name, strnlen(name, maximumLength));
    m_anotherInstanceRunning =
            bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0;
}

UniqueInstance::~UniqueInstance()
{
    if (m_socket >= 0)
        close(m_socket);
}

} // namespace Kestravion::Utils
