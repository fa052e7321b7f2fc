// The single-instance lock on an abstract-namespace local socket.
#include "foundation/system/UniqueInstance.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ToldFailures.h"
#include "foundation/messages/ZQLogger.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Kestravion::Utils {

namespace {

// A socket that cannot be made or bound for another reason than the name being held says why, once while
// it fails the same way: the standalone context tries ten times, and the users then report another instance.
void tellFailure(const char* name, const char* step, int error)
{
    const std::string resource = std::string("single-instance socket ") + name;
    if (ToldFailures::isNew(resource, error))
        writeLog(ZQ_LOG_ERROR, "UniqueInstance: the single-instance socket % cannot be %: %",
                 std::string(name), std::string(step), errorText(error));
}

} // namespace

UniqueInstance::UniqueInstance(const char* name)
{
    if (!name)
        return;
    // Close-on-exec: a program started by the holder must not keep the lock after the holder has gone.
    m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        tellFailure(name, "made", errno);
        return;
    }

    // A leading zero byte puts the name in the abstract namespace; the whole zero-filled address is bound,
    // so the name is exactly these 107 bytes.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t maximumLength = sizeof(address.sun_path) - 1;
    std::memcpy(address.sun_path + 1, name, strnlen(name, maximumLength));
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        m_anotherInstanceRunning = false;
        ToldFailures::cleared(std::string("single-instance socket ") + name);
    } else if (errno != EADDRINUSE) {
        tellFailure(name, "bound", errno);
    }
}

UniqueInstance::~UniqueInstance()
{
    if (m_socket >= 0)
        close(m_socket);
}

} // namespace Kestravion::Utils
