// What the plug-in scan costs a program's start, with every product plug-in installed and the emulated KV150
// plugged in: Context::createStandalone() in a new process, and Context::create() in a new process with no
// server running, which starts the server and is its first client (the server scans its plug-in directory
// before it listens, and the client waits for it). Each start is a process of its own, so every one scans:
// the scan's results live as long as the process. Every repetition measures each start twice, with the
// installation as it is and with the plug-in scanner program hidden (a private mount of /dev/null over it,
// which the server started inherits, so the scan loads the libraries in its own process as it did before
// the scanner came), one after the other and in swapped order from one start to the next, so that a change
// of the machine's load falls on both alike.
//
// Counters, in milliseconds: the median start with the scanner (median_ms) and without it
// (without_scanner_ms), and what the scanner adds (added_ms, the difference of the two medians). The
// library tries to connect to the server it started every 100 ms, so a client's start moves in those steps:
// the server's scan shows in its added_ms only where it moves the server's listening past one of them. Goal:
// the scanner adds at most 50 ms to either start (measured pinned to 2 cores, `taskset -c 2,3`). CI's brief
// run makes 3 starts of each kind; KESTRAVION_BENCH_FULL=1 makes 20.
#include <Kestravion/Context.h>

#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace Kestravion;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* root = "/opt/quillomatic/KestravionSDK/";
// Tells a process started by this program what to do instead of benchmarking: "standalone" or "client" times
// one start of that kind and writes the nanoseconds on its standard output. A value ending in "-hidden"
// hides the scanner first.
constexpr const char* childVariable = "KESTRAVION_PLUGIN_SCAN_BENCH_CHILD";

std::string scannerProgram()
{
    return std::string(root) + "bin/KestravionPluginScanner";
}

std::string serverProgram()
{
    return std::string(root) + "bin/KestravionServer";
}

// A private mount namespace in which the scanner is /dev/null, which cannot be run. Nothing to hide when
// the installation has none.
void hideScanner()
{
    if (::access(scannerProgram().c_str(), F_OK) != 0)
        return;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("/dev/null", scannerProgram().c_str(), nullptr, MS_BIND, nullptr) != 0) {
        std::fprintf(stderr, "cannot hide the scanner: %s\n", std::strerror(errno));
        std::exit(1);
    }
}

int runChild(std::string_view role)
{
    const std::string_view hidden = "-hidden";
    if (role.ends_with(hidden)) {
        hideScanner();
        role.remove_suffix(hidden.size());
    }
    const Clock::time_point start = Clock::now();
    Context context = role == "client" ? Context::create() : Context::createStandalone();
    const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    std::printf("%lld\n", static_cast<long long>(took.count()));
    return 0;
}

// This program again as a child in the role, its standard output on a pipe.
pid_t spawnChild(const std::string& role, int& output)
{
    std::vector<std::string> environment{std::string(childVariable) + "=" + role};
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    std::vector<char*> pointers;
    for (std::string& text : environment)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);

    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    char self[] = "/proc/self/exe";
    char* const arguments[] = {self, nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, arguments, pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    output = ends[0];
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start a child: ") + std::strerror(spawned));
    return pid;
}

// The live server processes of the sandbox (a daemon the last client left behind; zombies left out).
std::vector<pid_t> serverProcesses()
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        std::error_code failure;
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            std::filesystem::read_symlink(entry.path() / "exe", failure).string() != serverProgram())
            continue;
        std::ifstream stat(entry.path() / "stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z')
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// Ends the server a client start left running, so that the next start starts its own.
void endServers()
{
    for (const pid_t server : serverProcesses())
        ::kill(server, SIGTERM);
    const Clock::time_point deadline = Clock::now() + 20s;
    while (!serverProcesses().empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
}

// One start of the kind in a new process, in milliseconds; none when it failed.
std::optional<double> start(const std::string& kind, bool hidden)
{
    int output = -1;
    const pid_t child = spawnChild(hidden ? kind + "-hidden" : kind, output);
    std::string text;
    char buffer[64];
    for (;;) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    endServers();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return std::nullopt;
    return std::stod(text) / 1e6;
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void measure(benchmark::State& state, const std::string& kind)
{
    const int starts = Bench::fullRun() ? 20 : 3;
    for (auto _ : state) {
        std::vector<double> times[2];
        for (int index = 0; index < starts; ++index) {
            const bool hiddenFirst = index % 2 == 1;
            for (const bool hidden : {hiddenFirst, !hiddenFirst}) {
                const std::optional<double> took = start(kind, hidden);
                if (!took) {
                    state.SkipWithError("a start failed");
                    return;
                }
                times[hidden].push_back(*took);
            }
        }
        const double with = median(times[0]);
        const double without = median(times[1]);
        state.SetIterationTime(with / 1e3);
        state.counters["median_ms"] = with;
        state.counters["without_scanner_ms"] = without;
        state.counters["added_ms"] = with - without;
    }
}

void standaloneStartup(benchmark::State& state)
{
    measure(state, "standalone");
}

// The client that starts the server: its first client.
void serverFirstClient(benchmark::State& state)
{
    measure(state, "client");
}

BENCHMARK(standaloneStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(serverFirstClient)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (const char* role = std::getenv(childVariable))
        return runChild(role);
    return Bench::runSandboxedBenchmarks(argc, argv);
}
