// The rig: runs a command against an emulated camera (udev testbed, preloaded kernel emulation, control
// area) and plugs, unplugs, suspends and resumes it on command.
//
//   camera-rig [--camera NAME] [--release TEXT] [--unpaced] [--script FILE] [--alsa-config FILE]
//              [--] COMMAND [ARGUMENT...]
//   camera-rig --send COMMAND...      (from inside: a command to the rig the environment names)
//
// The command runs as the rig's child with the testbed (UMOCKDEV_DIR), the preloaded libraries (this
// project's first, then umockdev's, after any the caller preloads), the control area and socket named in
// its environment, the emulated sound cards' ALSA configuration (ALSA_CONFIG_PATH), and the rig's folder
// first in its PATH; the rig ends with the child's status. Commands (RigCommands.h) come one a line from the
// control socket, each answered with one line, and from the script: one "<milliseconds> <command>" a line,
// the time counted from the child's start.
#include "emulation/ControlArea.h"
#include "emulation/rig/FrameRings.h"
#include "emulation/rig/RigCommands.h"
#include "emulation/rig/Testbed.h"
#include "emulation/sound/SoundConfiguration.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace Kestravion::Emulation;
using Clock = std::chrono::steady_clock;

constexpr const char* socketVariable = "KESTRAVION_RIG_SOCKET";
constexpr const char* preloadName = "libKestravionV4l2Emulation.so";
constexpr const char* umockdevPreload = "libumockdev-preload.so.0";
// Set once the rig runs under umockdev's preloaded library; holds the caller's own preloads.
constexpr const char* callerPreloadVariable = "KESTRAVION_RIG_CALLER_PRELOAD";
// A command line longer than this is refused.
constexpr std::size_t maxLine = 4096;

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: camera-rig [--camera NAME] [--release TEXT] [--unpaced] [--script FILE]\n"
                         "                  [--alsa-config FILE] [--] COMMAND [ARGUMENT...]\n"
                         "       camera-rig --send COMMAND...\n");
    std::exit(2);
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "camera-rig: %s\n", what.c_str());
    std::exit(2);
}

std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        fail("cannot find the rig's own folder");
    const std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.find_last_of('/'));
}

std::string makeFolder()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : temporary ? temporary : "/tmp";
    std::string pattern = base + "/kestravion-rig-XXXXXX";
    if (!mkdtemp(pattern.data()))
        fail("cannot make a folder in " + base + ": " + std::strerror(errno));
    return pattern;
}

void removeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error)
        std::fprintf(stderr, "camera-rig: cannot remove %s: %s\n", folder.c_str(), error.message().c_str());
}

sockaddr_un socketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        fail("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return address;
}

// --send: one command to the rig the environment names; prints the reply, status 0 for "ok".
int sendCommand(int count, char** words)
{
    const char* path = std::getenv(socketVariable);
    if (!path) {
        std::fprintf(stderr,
                     "camera-rig --send works only inside a camera-rig: run it from a shell or program "
                     "the rig started\n");
        std::exit(2);
    }
    std::string line;
    for (int i = 0; i < count; ++i)
        line += (i ? " " : "") + std::string(words[i]);
    line += "\n";
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(path);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fail(std::string("cannot reach the rig: ") + std::strerror(errno));
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        fail("cannot send the command");
    std::string reply;
    char buffer[256];
    ssize_t got;
    while (reply.find('\n') == std::string::npos && (got = read(fd, buffer, sizeof buffer)) > 0)
        reply.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    std::fputs(reply.c_str(), stdout);
    return reply.rfind("ok", 0) == 0 ? 0 : 1;
}

struct Options
{
    std::string camera;
    std::string release;
    bool unpaced = false;
    std::string script;
    std::string alsaConfig;
    char** command = nullptr;
};

Options parse(int argc, char** argv)
{
    Options options;
    int next = 1;
    for (; next < argc; ++next) {
        const std::string argument = argv[next];
        const auto value = [&]() -> std::string {
            if (next + 1 >= argc)
                usage();
            return argv[++next];
        };
        if (argument == "--camera")
            options.camera = value();
        else if (argument == "--release")
            options.release = value();
        else if (argument == "--unpaced")
            options.unpaced = true;
        else if (argument == "--script")
            options.script = value();
        else if (argument == "--alsa-config")
            options.alsaConfig = value();
        else if (argument == "--") {
            ++next;
            break;
        } else if (argument.starts_with("-"))
            usage();
        else
            break;
    }
    if (next >= argc)
        usage();
    options.command = argv + next;
    return options;
}

std::multimap<Clock::duration, std::string> readScript(const std::string& path)
{
    std::multimap<Clock::duration, std::string> events;
    if (path.empty())
        return events;
    std::ifstream file(path);
    if (!file)
        fail("cannot read the script " + path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        long milliseconds = -1;
        std::string command;
        if (!(words >> milliseconds) || milliseconds < 0 || !std::getline(words >> std::ws, command))
            fail("bad script line: " + line);
        events.emplace(std::chrono::milliseconds(milliseconds), command);
    }
    return events;
}

// The testbed is built in the rig's own process, which umockdev must preload too: the rig starts itself
// again with it, keeping the caller's preloads for the command.
void runUnderUmockdev(char** argv)
{
    if (std::getenv(callerPreloadVariable))
        return;
    const char* existing = std::getenv("LD_PRELOAD");
    const std::string caller = existing ? existing : "";
    setenv(callerPreloadVariable, caller.c_str(), 1);
    setenv("LD_PRELOAD",
           (caller.empty() ? std::string(umockdevPreload) : caller + ":" + umockdevPreload).c_str(), 1);
    execv("/proc/self/exe", argv);
    fail(std::string("cannot start again under umockdev: ") + std::strerror(errno));
}

// The command's preloads: the caller's first (a sanitizer runtime must lead), then the kernel emulation,
// then umockdev, which calls the C library directly and would hide the emulation's wrappers if it came first.
std::string preloads(const std::string& own)
{
    const char* caller = std::getenv(callerPreloadVariable);
    std::string list = caller && *caller ? std::string(caller) + ":" : "";
    return list + own + ":" + umockdevPreload;
}

struct Client
{
    int fd;
    std::string input;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--send") {
        if (argc < 3)
            usage();
        return sendCommand(argc - 2, argv + 2);
    }
    const Options options = parse(argc, argv);
    runUnderUmockdev(argv);
    const CameraDescription* camera = options.camera.empty() ? &defaultCamera() : findCamera(options.camera);
    if (!camera)
        fail("no emulated camera named " + options.camera);
    const auto script = readScript(options.script);
    const std::string preload = ownFolder() + "/" + preloadName;
    if (access(preload.c_str(), R_OK) != 0)
        fail("no preload library at " + preload);

    // Blocked before the testbed starts its threads, which would otherwise take the signals: they reach the
    // rig only through its signal descriptor.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const std::string folder = makeFolder();
    int status = 2;
    try {
        std::unique_ptr<ControlArea> control = ControlArea::create(folder + "/control", *camera);
        control->setRelease(options.release);
        control->setUnpaced(options.unpaced);
        renderFrameRings(*camera, folder);
        const std::string soundConfig = folder + "/sound.conf";
        writeSoundConfiguration(soundConfig, camera->sound, ownFolder());
        Testbed testbed(*camera);

        const std::string socketPath = folder + "/socket";
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un address = socketAddress(socketPath);
        if (listener < 0 ||
            bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 8) != 0)
            throw std::runtime_error(std::string("cannot listen on the control socket: ") +
                                     std::strerror(errno));

        const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);

        const pid_t child = fork();
        if (child < 0)
            throw std::runtime_error(std::string("cannot start the command: ") + std::strerror(errno));
        if (child == 0) {
            sigprocmask(SIG_UNBLOCK, &signals, nullptr);
            setenv(controlAreaVariable, control->path().c_str(), 1);
            setenv(socketVariable, socketPath.c_str(), 1);
            setenv("UMOCKDEV_DIR", testbed.root().c_str(), 1);
            setenv("LD_PRELOAD", preloads(preload).c_str(), 1);
            // So that camera-rig --send works from inside.
            const char* path = std::getenv("PATH");
            setenv("PATH", (ownFolder() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
            unsetenv(callerPreloadVariable);
            // The emulated sound cards after the system's file, then the caller's configuration.
            setenv("ALSA_CONFIG_PATH",
                   ("/usr/share/alsa/alsa.conf:" + soundConfig +
                    (options.alsaConfig.empty() ? "" : ":" + options.alsaConfig))
                           .c_str(),
                   1);
            execvp(options.command[0], options.command);
            std::fprintf(stderr, "camera-rig: cannot run %s: %s\n", options.command[0], std::strerror(errno));
            _exit(127);
        }

        const auto started = Clock::now();
        auto event = script.begin();
        std::vector<Client> clients;
        for (bool running = true; running;) {
            std::vector<pollfd> fds{{signalFd, POLLIN, 0}, {listener, POLLIN, 0}};
            for (const Client& client : clients)
                fds.push_back({client.fd, POLLIN, 0});
            int timeout = -1;
            if (event != script.end())
                timeout = static_cast<int>(
                        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       started + event->first - Clock::now())
                                                       .count()));
            if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
            while (event != script.end() && Clock::now() >= started + event->first) {
                const std::string reply = runRigCommand(event->second, *control, testbed);
                if (reply != "ok")
                    std::fprintf(stderr, "camera-rig: script: %s: %s\n", event->second.c_str(),
                                 reply.c_str());
                ++event;
            }
            if (fds[0].revents & POLLIN) {
                signalfd_siginfo info{};
                if (read(signalFd, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD)
                    kill(child, static_cast<int>(info.ssi_signo));
                // Every child that has ended, not only the command: as the first process of a process
                // namespace the rig inherits the orphans of everything inside it (a daemon's intermediate
                // process, the daemon once it ends), which would otherwise stay zombies until the rig ends.
                // One signal may stand for several children.
                int childStatus = 0;
                for (pid_t ended; (ended = waitpid(-1, &childStatus, WNOHANG)) > 0;) {
                    if (ended != child)
                        continue;
                    status = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 128 + WTERMSIG(childStatus);
                    running = false;
                }
            }
            if (fds[1].revents & POLLIN) {
                const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    clients.push_back({fd, {}});
            }
            for (std::size_t i = 2; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Client& client = clients[i - 2];
                char buffer[512];
                const ssize_t got = read(client.fd, buffer, sizeof buffer);
                if (got > 0)
                    client.input.append(buffer, static_cast<std::size_t>(got));
                std::size_t end;
                while ((end = client.input.find('\n')) != std::string::npos) {
                    const std::string reply =
                            runRigCommand(client.input.substr(0, end), *control, testbed) + "\n";
                    client.input.erase(0, end + 1);
                    if (write(client.fd, reply.data(), reply.size()) < 0)
                        break;
                }
                if (got <= 0 || client.input.size() > maxLine) {
                    close(client.fd);
                    client.fd = -1;
                }
            }
            clients.erase(
                    std::remove_if(clients.begin(), clients.end(), [](const Client& c) { return c.fd < 0; }),
                    clients.end());
        }
        for (const Client& client : clients)
            close(client.fd);
        close(listener);
        close(signalFd);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "camera-rig: %s\n", failure.what());
        removeFolder(folder);
        return 2;
    }
    removeFolder(folder);
    return status;
}
