// The main function of a benchmark program that runs itself in the test sandbox with its own plug-ins.
#pragma once

#include <benchmark/benchmark.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <variant>
#include <vector>

// kestravion_add_sandboxed_benchmark defines KESTRAVION_SANDBOX, KESTRAVION_STAGE, the program's name
// (KESTRAVION_BENCHMARK_NAME), its plug-in list (KESTRAVION_BENCHMARK_PLUGINS) and the environment variable
// that tells the program it already runs inside the sandbox (KESTRAVION_BENCHMARK_SANDBOXED); an emulated
// benchmark's camera rig (KESTRAVION_BENCHMARK_RIG), which the sandbox starts the program under.
namespace Kestravion::Bench {

// Runs this program again inside the sandbox, with the benchmark's plug-ins as the only ones installed.
// Returns only when it cannot.
inline int runInSandbox(char** argv)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length < 0) {
        std::perror(KESTRAVION_BENCHMARK_NAME ": /proc/self/exe");
        return 1;
    }
    self[length] = '\0';
    setenv(KESTRAVION_BENCHMARK_SANDBOXED, "1", 1);
    std::vector<char*> arguments{const_cast<char*>(KESTRAVION_SANDBOX),
                                 const_cast<char*>("--stage"),
                                 const_cast<char*>(KESTRAVION_STAGE),
                                 const_cast<char*>("--plugins"),
                                 const_cast<char*>(KESTRAVION_BENCHMARK_PLUGINS),
                                 const_cast<char*>("--"),
#ifdef KESTRAVION_BENCHMARK_RIG
                                 const_cast<char*>(KESTRAVION_BENCHMARK_RIG),
                                 const_cast<char*>("--"),
#endif
                                 self};
    for (char** argument = argv + 1; *argument; ++argument)
        arguments.push_back(*argument);
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    std::fprintf(stderr, KESTRAVION_BENCHMARK_NAME ": cannot run %s: %s\n", arguments[0],
                 std::strerror(errno));
    return 1;
}

// Outside the sandbox, runs the program again inside it; inside, runs the benchmarks the command line
// selects, with a Session made once the arguments are read and kept for the whole run.
template <typename Session = std::monostate>
int runSandboxedBenchmarks(int argc, char** argv)
{
    if (!std::getenv(KESTRAVION_BENCHMARK_SANDBOXED))
        return runInSandbox(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    [[maybe_unused]] const Session session;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Kestravion::Bench
