// Core::ServerLauncher: the server program's launch as a grandchild with a start-up pipe, and the connection
// attempts after it.
#include "client/ServerLauncher.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/ProcessUtils.h"
#include "remote/Client.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Kestravion::Core {

namespace {

constexpr const char* cannotFind = "cannot find KestravionServer";
constexpr const char* closedPrematurely =
        "KestravionServer was closed prematurely (Some standalone application might be running)";

// The two ends of a pipe, closed when the owner goes.
struct Pipe
{
    int ends[2] = {-1, -1};
    ~Pipe()
    {
        for (int end : ends) {
            if (end >= 0)
                ::close(end);
        }
    }
    void close(int index)
    {
        ::close(ends[index]);
        ends[index] = -1;
    }
};

// The decimal descriptor number of a /proc/self/fd entry; -1 for "." and "..".
int descriptorNamed(const char* name)
{
    int descriptor = 0;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return -1;
        descriptor = descriptor * 10 + (*name - '0');
    }
    return descriptor;
}

// Marks every descriptor from 3 up close-on-exec, so that the server, which runs for long after the client
// that started it, holds none of the client's descriptors: a log file of the program that runs the client, a
// pipe whose reader waits for its end, a socket. Async-signal-safe: kernels before close_range's flag get
// the open descriptors from /proc/self/fd through the raw system call, as opendir allocates.
void closeOnExecFromThree()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    const int directory = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    alignas(dirent64) char entries[4096];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, directory, entries, sizeof entries);
        if (got <= 0)
            break;
        for (long offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
            offset += entry->d_reclen;
            const int descriptor = descriptorNamed(entry->d_name);
            if (descriptor >= 3 && descriptor != directory)
                ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
        }
    }
    ::close(directory);
}

// In the child made by fork: async-signal-safe calls only. The grandchild execs the server with the pipe's
// write end as its only descriptor above the standard streams; when exec fails it writes its errno into the
// pipe for the parent to report.
[[noreturn]] void runChild(const char* path, char* const arguments[], int writeEnd)
{
    const pid_t server = ::fork();
    if (server != 0)
        ::_exit(server < 0 ? 1 : 0);
    closeOnExecFromThree();
    ::fcntl(writeEnd, F_SETFD, 0);
    ::execv(path, arguments);
    const int failure = errno;
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &failure, sizeof failure);
    ::_exit(127);
}

// Waits for the server's signal: its end of the pipe closing (0 bytes) once it runs, or the errno of a failed
// exec. Returns the bytes read, 0 for the close, -1 for a failure or the deadline.
ssize_t readStartSignal(int readEnd, int& execFailure)
{
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(ServerLauncher::startSignalTimeoutMs);
    for (;;) {
        // Rounded up: a wait cut to whole milliseconds would give up before the deadline.
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return -1;
        pollfd waiting{readEnd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        const ssize_t got = ::read(readEnd, &execFailure, sizeof execFailure);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

} // namespace

std::string ServerLauncher::serverPath(const std::string& root)
{
    return Utils::addTrailingSeparator(root) + "bin/KestravionServer";
}

void ServerLauncher::launch(const std::string& path, std::uint16_t port)
{
    if (::access(path.c_str(), R_OK | X_OK) != 0) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "could not launch %: %", path, Utils::getLastError());
        throw PInitializationException::create(cannotFind);
    }
    Pipe pipe;
    if (::pipe2(pipe.ends, O_CLOEXEC) != 0) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "could not create pipe: %", Utils::getLastError());
        throw PInitializationException::create(cannotFind);
    }
    // Everything the child needs is made before the fork: it may not allocate.
    char descriptor[16];
    std::snprintf(descriptor, sizeof descriptor, "%i", pipe.ends[1]);
    std::string closeFlag = "--closefd";
    // The server's own default or environment may name another port than the one the client tries.
    std::string portFlag = "-p";
    std::string portNumber = std::to_string(port == 0 ? defaultPort : port);
    std::string program = path;
    char* const arguments[] = {program.data(),  closeFlag.data(),  descriptor,
                               portFlag.data(), portNumber.data(), nullptr};

    const pid_t child = ::fork();
    if (child < 0) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "could not launch %: %", path, Utils::getLastError());
        throw PInitializationException::create(cannotFind);
    }
    if (child == 0)
        runChild(path.c_str(), arguments, pipe.ends[1]);

    pipe.close(1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execFailure = 0;
    const ssize_t got = readStartSignal(pipe.ends[0], execFailure);
    if (got == static_cast<ssize_t>(sizeof execFailure))
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "%: EXEC FAILED: %", path,
                        std::string(std::strerror(execFailure)));
    else if (got != 0)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Could not read pipe");
}

void ServerLauncher::ensureServerRunning(KVR::Client& client, std::uint16_t port)
{
    std::string root;
    std::string error;
    if (Utils::getKVRootDirectory(root, error) != 0 || root.empty())
        throw PInitializationException::create(cannotFind);
    const std::string path = serverPath(root);

    bool started = false;
    bool lastConnectFailed = false;
    auto window = std::chrono::steady_clock::now() + std::chrono::milliseconds(connectWindowMs);
    for (int attempt = 0;
         attempt < connectAttempts && (attempt == 0 || std::chrono::steady_clock::now() < window);
         ++attempt) {
        if (!Utils::findProcess(path)) {
            if (started) {
                // A server that runs but that the search cannot see is not one that ended: say so first.
                if (const std::string hidden = Utils::hiddenProcessesReason(); !hidden.empty())
                    Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot look for % among the running processes: %",
                                    path, hidden);
                throw PInitializationException::create(closedPrematurely);
            }
            launch(path, port);
            window = std::chrono::steady_clock::now() + std::chrono::milliseconds(connectWindowMs);
            started = true;
            lastConnectFailed = false;
            continue;
        }
        try {
            client.connect(channelCount, serverHost);
            return;
        } catch (const Utils::UException&) {
            lastConnectFailed = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(connectRetryMs));
        }
    }
    throw PInitializationException::create(lastConnectFailed ? "cannot connect to KestravionServer"
                                                             : closedPrematurely);
}

} // namespace Kestravion::Core
