// The test sandbox: runs a command in private mount, network and process namespaces with loopback up, a
// private tmpfs on /dev/shm (512 MiB, or the MiB --shm-size gives: a small one shows how the SDK meets a
// full /dev/shm) and, with --stage, a staged installation mounted at the fixed installation root.
// The single-instance lock (an abstract socket), TCP ports, shared memory and the /proc process search are
// then private to the command, so tests can run in parallel without meeting a real installation.
//
// With --plugins, the installation's bin/Plugins/ is replaced by a private directory holding exactly the
// plug-in libraries listed in FILE (one path a line, each linked in under its own file name), so that each
// test suite scans only the plug-ins it declares. With --firmware, DIR is mounted read-only as the
// installation's firmware/ directory, where the FPGA camera nodes look up the images they upload.
//
// With --private-tmp, /tmp is a private tmpfs too, mounted last, for a run that starts its own X server: the
// server's lock file and socket (/tmp/.X<n>-lock, /tmp/.X11-unix/X<n>) end with the sandbox however the run
// ends, and no other run sees or takes its display. What the run needs under the host's /tmp is bound back
// at its own path first: the stage, the firmware, the plug-ins listed, the working directory, the command,
// $TMPDIR and each --keep PATH (a file or a directory; /tmp itself cannot be kept). A run on the user's own
// display leaves the option out, and so keeps the host's /tmp/.X11-unix.
//
//   sandbox [--shm-size MIB] [--stage DIR [--plugins FILE] [--firmware DIR]] [--private-tmp [--keep PATH]...]
//           [--] COMMAND [ARGUMENT...]
//
// CTest starts one sandbox for every test case, so this is a small program rather than a script: it makes
// the namespaces and mounts with direct system calls and starts nothing else.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <net/if.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* installRoot = "/opt/quillomatic/KestravionSDK";
constexpr unsigned long defaultShmMebibytes = 512;
constexpr unsigned long largestShmMebibytes = 1UL << 20;

[[noreturn]] void usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s [--shm-size MIB] [--stage DIR [--plugins FILE] [--firmware DIR]] "
                 "[--private-tmp [--keep PATH]...] [--] COMMAND [ARGUMENT...]\n",
                 self);
    std::exit(2);
}

// Set-up failures exit with 2, as a usage error does, so they are never taken for a test's own status.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "sandbox: %s\n", what.c_str());
    std::exit(2);
}

[[noreturn]] void failErrno(const std::string& what)
{
    fail(what + ": " + std::strerror(errno));
}

std::string resolved(const char* path, const char* what)
{
    char buffer[PATH_MAX];
    if (!realpath(path, buffer))
        failErrno(std::string("cannot resolve the ") + what + " " + path);
    return buffer;
}

bool isDirectory(const std::string& path)
{
    struct stat status
    {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat status
    {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool isInside(const std::string& path, const std::string& directory)
{
    return (path + "/").starts_with(directory + "/");
}

void writeFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        failErrno(std::string("cannot write ") + path);
    close(fd);
}

void mountOrFail(const char* source, const char* target, const char* type, unsigned long flags,
                 const char* data)
{
    if (mount(source, target, type, flags, data) != 0)
        failErrno(std::string("cannot mount ") + target);
}

void mkdirAll(const std::string& path)
{
    if (path.empty() || isDirectory(path))
        return;
    mkdirAll(parentOf(path));
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        failErrno("cannot make " + path);
}

void bringLoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        failErrno("cannot open a socket to set up loopback");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0)
        failErrno("cannot read the loopback flags");
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    if (ioctl(fd, SIOCSIFFLAGS, &request) != 0)
        failErrno("cannot bring loopback up");
    close(fd);
}

// The command's file as the shell would find it, or empty when it is not found.
std::string commandPath(const char* command)
{
    if (std::strchr(command, '/')) {
        char buffer[PATH_MAX];
        return realpath(command, buffer) ? buffer : "";
    }
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string directory = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + command;
        char buffer[PATH_MAX];
        if (access(candidate.c_str(), X_OK) == 0 && realpath(candidate.c_str(), buffer))
            return buffer;
    }
    return "";
}

void mountStage(const std::string& stage, const char* command)
{
    if (!isDirectory(stage))
        fail("no staged installation at " + stage);
    // When part of the root is missing, a private tmpfs on its deepest existing ancestor provides it, unless
    // that ancestor is / or holds the stage, the working directory or the command.
    if (!isDirectory(installRoot)) {
        std::string parent = installRoot;
        while (!isDirectory(parent))
            parent = parentOf(parent);
        char cwd[PATH_MAX];
        bool shadow = parent != "/";
        for (const std::string& needed :
             {std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ""), stage, commandPath(command)})
            if (!needed.empty() && isInside(needed, parent))
                shadow = false;
        if (shadow)
            mountOrFail("kestravion-root", parent.c_str(), "tmpfs", 0, "mode=0755");
        mkdirAll(installRoot);
    }
    mountOrFail(stage.c_str(), installRoot, nullptr, MS_BIND, nullptr);
}

// Returns the libraries linked in, which the links name.
std::vector<std::string> mountPlugins(const std::string& list)
{
    FILE* file = std::fopen(list.c_str(), "re");
    if (!file)
        fail("cannot read the plug-in list " + list);
    const std::string pluginDirectory = std::string(installRoot) + "/bin/Plugins";
    if (!isDirectory(pluginDirectory))
        fail("the staged installation has no bin/Plugins/");
    // Room for the damaged copies of libraries that tests plant beside the links.
    mountOrFail("kestravion-plugins", pluginDirectory.c_str(), "tmpfs", 0, "mode=0755,size=64m");
    std::vector<std::string> plugins;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) >= 0) {
        std::string plugin(line, static_cast<size_t>(length));
        if (!plugin.empty() && plugin.back() == '\n')
            plugin.pop_back();
        if (plugin.empty())
            continue;
        if (!isRegularFile(plugin))
            fail("no plug-in library at " + plugin);
        const std::string link = pluginDirectory + "/" + plugin.substr(plugin.find_last_of('/') + 1);
        if (symlink(plugin.c_str(), link.c_str()) != 0)
            failErrno("cannot link " + link);
        plugins.push_back(std::move(plugin));
    }
    std::free(line);
    std::fclose(file);
    return plugins;
}

void mountFirmware(const std::string& firmware)
{
    if (!isDirectory(firmware))
        fail("no firmware directory at " + firmware);
    const std::string firmwareDirectory = std::string(installRoot) + "/firmware";
    // A stage without the directory gets an empty one to mount on.
    mkdirAll(firmwareDirectory);
    mountOrFail(firmware.c_str(), firmwareDirectory.c_str(), nullptr, MS_BIND, nullptr);
    mountOrFail("none", firmwareDirectory.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
}

// The MiB of --shm-size: a whole number from 1 to largestShmMebibytes, else a usage error.
unsigned long shmMebibytes(const char* text, const char* self)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long mebibytes =
            std::isdigit(static_cast<unsigned char>(text[0])) ? std::strtoul(text, &end, 10) : 0;
    if (errno != 0 || !end || *end != '\0' || mebibytes == 0 || mebibytes > largestShmMebibytes)
        usage(self);
    return mebibytes;
}

// The host's /tmp, as the paths the run needs are resolved.
std::string hostTmp()
{
    return resolved("/tmp", "temporary directory");
}

// Covers /tmp with a tmpfs, then binds the needed paths that lie under the host's /tmp back at their own
// places (one inside another kept directory comes with it). The paths are opened before /tmp is covered
// and bound from those descriptors, which still reach the host's files.
void mountPrivateTmp(std::vector<std::string> needed)
{
    const std::string tmp = hostTmp();
    std::sort(needed.begin(), needed.end());
    std::vector<std::pair<std::string, int>> kept;
    for (const std::string& path : needed) {
        if (path == tmp || !isInside(path, tmp) ||
            std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return isInside(path, k.first); }))
            continue;
        const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            failErrno("cannot open " + path + " to keep it");
        kept.emplace_back(path, fd);
    }
    mountOrFail("kestravion-tmp", tmp.c_str(), "tmpfs", 0, "mode=1777,size=256m");
    for (const auto& [path, fd] : kept) {
        struct stat status
        {};
        if (fstat(fd, &status) != 0)
            failErrno("cannot read " + path);
        if (S_ISDIR(status.st_mode)) {
            mkdirAll(path);
        } else {
            mkdirAll(parentOf(path));
            const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (file < 0)
                failErrno("cannot make " + path);
            close(file);
        }
        const std::string source = "/proc/self/fd/" + std::to_string(fd);
        mountOrFail(source.c_str(), path.c_str(), nullptr, MS_BIND | MS_REC, nullptr);
        close(fd);
    }
}

// The real path, or empty when there is nothing at the path.
std::string existing(const char* path)
{
    char buffer[PATH_MAX];
    return path && realpath(path, buffer) ? buffer : "";
}

struct Settings
{
    std::string stage;
    std::string plugins;
    std::string firmware;
    unsigned long shmSize = defaultShmMebibytes;
    bool privateTmp = false;
    std::vector<std::string> keep;
};

// Inside the namespaces, as their first process: nothing done here is seen outside.
[[noreturn]] void runInside(const Settings& settings, char** command)
{
    mountOrFail("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    mountOrFail("proc", "/proc", "proc", MS_NOSUID | MS_NOEXEC | MS_NODEV, nullptr);
    bringLoopbackUp();
    const std::string shmOptions = "mode=1777,size=" + std::to_string(settings.shmSize) + "m";
    mountOrFail("kestravion-shm", "/dev/shm", "tmpfs", 0, shmOptions.c_str());
    if (!settings.stage.empty())
        mountStage(settings.stage, command[0]);
    std::vector<std::string> plugins;
    if (!settings.plugins.empty())
        plugins = mountPlugins(settings.plugins);
    if (!settings.firmware.empty())
        mountFirmware(settings.firmware);
    if (settings.privateTmp) {
        std::vector<std::string> needed = settings.keep;
        for (const std::string& plugin : plugins)
            needed.push_back(existing(plugin.c_str()));
        char cwd[PATH_MAX];
        for (const std::string& path : {settings.stage, settings.firmware, existing(getcwd(cwd, sizeof cwd)),
                                        commandPath(command[0]), existing(std::getenv("TMPDIR"))})
            needed.push_back(path);
        mountPrivateTmp(needed);
    }
    execvp(command[0], command);
    std::fprintf(stderr, "sandbox: cannot run %s: %s\n", command[0], std::strerror(errno));
    std::exit(127);
}

// SIGINT, SIGTERM and SIGHUP are passed on to the command, which is given endBound to end by them (a program
// that completes its files on such a signal, as the benchmark does); its namespace is killed after that, or
// at once at a later signal. A signal within copyWindow of the first is a copy of it: a terminal's Ctrl-C
// reaches the sandbox, the command and the command's children, and `timeout` signals its command and then
// its group. A command that would not see the signal (the first process of a process namespace drops every
// signal it neither catches nor blocks), and SIGQUIT, kill the namespace at once.
constexpr int passedOn[] = {SIGINT, SIGTERM, SIGHUP};
constexpr auto endBound = std::chrono::seconds(10);
constexpr auto copyWindow = std::chrono::seconds(1);

sigset_t handledSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&signals, signal);
    return signals;
}

// Whether the process catches or blocks the signal, by its status in the /proc the directory descriptor
// names (the outer one: the command mounts its namespace's own over /proc).
bool takesSignal(int proc, pid_t process, int signal)
{
    const int fd = openat(proc, (std::to_string(process) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0)
        return false;
    buffer[got] = '\0';
    const auto has = [&](const char* field) {
        const char* line = std::strstr(buffer, field);
        return line && (std::strtoull(line + std::strlen(field), nullptr, 16) >> (signal - 1) & 1) != 0;
    };
    return has("SigBlk:") || has("SigCgt:");
}

// Ends the sandbox by the signal, as the command ended or as it was asked to end, without a core file of
// its own; 128 + the signal should that not end it.
int endBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    prctl(PR_SET_DUMPABLE, 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    return 128 + signal;
}

// Waits for the command, passing the signals on; returns the sandbox's status.
int waitForCommand(pid_t child, int proc)
{
    using Clock = std::chrono::steady_clock;
    const sigset_t signals = handledSignals();
    int firstSignal = 0;
    Clock::time_point firstSignalTime;
    std::optional<Clock::time_point> killAt;
    bool killed = false;
    const auto killNamespace = [&] {
        kill(child, SIGKILL);
        killed = true;
        killAt.reset();
    };
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended < 0 && errno != EINTR)
            failErrno("cannot wait for the sandboxed process");
        if (ended == child) {
            if (killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                return endBySignal(firstSignal);
            if (WIFSIGNALED(status))
                return endBySignal(WTERMSIG(status));
            return WEXITSTATUS(status);
        }
        int signal;
        if (killAt) {
            const auto left = std::max(Clock::duration::zero(), *killAt - Clock::now());
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            const timespec wait{seconds.count(),
                                std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count()};
            signal = sigtimedwait(&signals, nullptr, &wait);
        } else {
            signal = sigwaitinfo(&signals, nullptr);
        }
        if (signal < 0) {
            if (errno == EAGAIN)
                killNamespace();
            else if (errno != EINTR)
                failErrno("cannot wait for a signal");
            continue;
        }
        if (signal == SIGCHLD)
            continue;
        const Clock::time_point now = Clock::now();
        const bool passed = std::find(std::begin(passedOn), std::end(passedOn), signal) != std::end(passedOn);
        if (!firstSignal) {
            firstSignal = signal;
            firstSignalTime = now;
            if (passed && takesSignal(proc, child, signal)) {
                kill(child, signal);
                killAt = now + endBound;
            } else {
                killNamespace();
            }
        } else if (now - firstSignalTime >= copyWindow || !passed) {
            killNamespace();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    int next = 1;
    for (; next < argc; ++next) {
        const std::string argument = argv[next];
        if (argument == "--shm-size") {
            if (next + 1 >= argc)
                usage(argv[0]);
            settings.shmSize = shmMebibytes(argv[++next], argv[0]);
        } else if (argument == "--stage" || argument == "--plugins" || argument == "--firmware" ||
                   argument == "--keep") {
            if (next + 1 >= argc)
                usage(argv[0]);
            const std::string value = resolved(argv[++next], argument.c_str() + 2);
            if (argument == "--keep")
                settings.keep.push_back(value);
            else
                (argument == "--stage"     ? settings.stage
                 : argument == "--plugins" ? settings.plugins
                                           : settings.firmware) = value;
        } else if (argument == "--private-tmp") {
            settings.privateTmp = true;
        } else if (argument == "--") {
            ++next;
            break;
        } else if (argument.starts_with("-")) {
            usage(argv[0]);
        } else {
            break;
        }
    }
    if (next >= argc ||
        ((!settings.plugins.empty() || !settings.firmware.empty()) && settings.stage.empty()) ||
        (!settings.keep.empty() && !settings.privateTmp))
        usage(argv[0]);
    if (!settings.keep.empty() &&
        std::find(settings.keep.begin(), settings.keep.end(), hostTmp()) != settings.keep.end())
        fail("--keep cannot keep /tmp itself, which --private-tmp replaces");

    const uid_t uid = getuid();
    const gid_t gid = getgid();
    int namespaces = CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWPID;
    if (uid != 0)
        namespaces |= CLONE_NEWUSER;
    if (unshare(namespaces) != 0)
        failErrno("cannot make the namespaces");
    if (uid != 0) {
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }

    // The signals are taken by waitForCommand; the command gets the mask the sandbox had.
    const sigset_t signals = handledSignals();
    sigset_t originalMask;
    sigprocmask(SIG_BLOCK, &signals, &originalMask);
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0)
        failErrno("cannot open /proc");
    const pid_t child = fork();
    if (child < 0)
        failErrno("cannot start the sandboxed process");
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &originalMask, nullptr);
        // The sandbox itself is outside the new process namespace, where its id cannot be checked: the
        // death signal alone ties the command to it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            failErrno("cannot tie the command to the sandbox");
        runInside(settings, argv + next);
    }
    return waitForCommand(child, proc);
}
