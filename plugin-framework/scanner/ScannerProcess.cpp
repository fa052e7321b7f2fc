// The plug-in scanner program's start with posix_spawn, the reading of its report against a deadline, and
// its end.
#include "plugin-framework/scanner/ScannerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Kestravion::Core {
namespace {

// The signals a server blocks or ignores, which the scanner takes in their default form, as a program
// started by hand would.
constexpr int defaultSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD};

// An open descriptor, closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

// The descriptor moved above those the child's file actions write (0 to 3), so that no action duplicates a
// descriptor onto itself, which would leave it close-on-exec; it stays close-on-exec in this process.
int aboveTheChildsOwn(int descriptor)
{
    if (descriptor < 0 || descriptor > ScannerReport::reportDescriptor)
        return descriptor;
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, ScannerReport::reportDescriptor + 1);
    ::close(descriptor);
    return moved;
}

std::string lastError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The paths, each ended by a NUL, in a memory file read from its start.
int pathList(const std::vector<std::string>& paths, std::string& failure)
{
    Descriptor list(aboveTheChildsOwn(::memfd_create("KestravionPluginScanner paths", MFD_CLOEXEC)));
    if (list.get() < 0) {
        failure = lastError("cannot make the list of files");
        return -1;
    }
    std::string text;
    for (const std::string& path : paths) {
        text += path;
        text += '\0';
    }
    if (!ScannerReport::writeWhole(list.get(), text.data(), text.size()) ||
        ::lseek(list.get(), 0, SEEK_SET) != 0) {
        failure = lastError("cannot write the list of files");
        return -1;
    }
    return list.release();
}

// posix_spawn's attributes and file actions for one start, released with their owner.
class SpawnSettings
{
public:
    SpawnSettings(int list, int reportEnd)
    {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawn_file_actions_adddup2(&m_actions, list, STDIN_FILENO);
        ::posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&m_actions, reportEnd, ScannerReport::reportDescriptor);
        ::posix_spawn_file_actions_addclosefrom_np(&m_actions, ScannerReport::reportDescriptor + 1);
        ::posix_spawnattr_init(&m_attributes);
        // A process group of its own, so that what a library's code starts ends with it.
        ::posix_spawnattr_setflags(&m_attributes,
                                   POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&m_attributes, 0);
        sigset_t signals;
        ::sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&m_attributes, &signals);
        for (const int signal : defaultSignals)
            ::sigaddset(&signals, signal);
        ::posix_spawnattr_setsigdefault(&m_attributes, &signals);
    }
    ~SpawnSettings()
    {
        ::posix_spawnattr_destroy(&m_attributes);
        ::posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

} // namespace

std::unique_ptr<ScannerProcess>
ScannerProcess::start(const std::string& program, const std::vector<std::string>& paths, std::string& failure)
{
    const Descriptor list(pathList(paths, failure));
    if (list.get() < 0)
        return nullptr;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        failure = lastError("cannot make the report pipe");
        return nullptr;
    }
    Descriptor readEnd(aboveTheChildsOwn(ends[0]));
    // This process's copy of the write end goes with this scope, so the report ends when the program does.
    const Descriptor writeEnd(aboveTheChildsOwn(ends[1]));
    if (readEnd.get() < 0 || writeEnd.get() < 0) {
        failure = lastError("cannot make the report pipe");
        return nullptr;
    }
    const SpawnSettings settings(list.get(), writeEnd.get());
    std::string programPath = program;
    char* const arguments[] = {programPath.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), settings.actions(), settings.attributes(),
                                      arguments, environ);
    if (spawned != 0) {
        failure = std::strerror(spawned);
        return nullptr;
    }
    return std::unique_ptr<ScannerProcess>(
            new ScannerProcess(pid, readEnd.release(), static_cast<std::uint32_t>(paths.size())));
}

ScannerProcess::ScannerProcess(pid_t pid, int report, std::uint32_t fileCount)
    : m_pid(pid)
    , m_report(report)
    , m_reader(fileCount)
{}

ScannerProcess::~ScannerProcess()
{
    killAndReap();
    if (m_report >= 0)
        ::close(m_report);
}

ScannerProcess::Next ScannerProcess::next(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (const std::optional<ScannerRecord> record = m_reader.next())
            return {Wait::Record, *record};
        if (m_report < 0)
            return {Wait::Ended};
        if (!readMore(deadline))
            return {Wait::TimedOut};
    }
}

void ScannerProcess::finish()
{
    killAndReap();
}

bool ScannerProcess::readMore(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // Rounded up: a wait cut to whole milliseconds would give up before the deadline.
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd waiting{m_report, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        unsigned char buffer[4096];
        const ssize_t got = ready < 0 ? -1 : ::read(m_report, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got > 0) {
            m_reader.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        ::close(m_report);
        m_report = -1;
        return true;
    }
}

// After the last record the program has nothing left to do, so the kill cuts nothing short; before it, the
// program is stuck or broken. Its whole group goes: a process a library's code started must not outlive it
// (it would hold the report, and whatever else it took).
void ScannerProcess::killAndReap()
{
    if (m_reaped)
        return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
}

} // namespace Kestravion::Core
