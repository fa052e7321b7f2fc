// The main function of a benchmark program that runs itself in the test sandbox with its own plug-ins.
#pragma once

#include "tools/SandboxedProgram.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>
#include <variant>

// kestravion_add_sandboxed_benchmark defines KESTRAVION_SANDBOX, KESTRAVION_STAGE, the program's name
// (KESTRAVION_BENCHMARK_NAME), its plug-in list (KESTRAVION_BENCHMARK_PLUGINS) and the environment variable
// that tells the program it already runs inside the sandbox (KESTRAVION_BENCHMARK_SANDBOXED); an emulated
// benchmark's camera rig (KESTRAVION_BENCHMARK_RIG), which the sandbox starts the program under, and the
// camera it emulates when not the default (KESTRAVION_BENCHMARK_CAMERA); the directory mounted as the
// installation's firmware/ (KESTRAVION_BENCHMARK_FIRMWARE).
namespace Kestravion::Bench {

// Whether KESTRAVION_BENCH_FULL=1 asks for the whole measurement rather than CI's brief one.
inline bool fullRun()
{
    const char* full = std::getenv("KESTRAVION_BENCH_FULL");
    return full && std::string_view(full) == "1";
}

// Runs this program again inside the sandbox, with the benchmark's plug-ins as the only ones installed.
// Returns only when it cannot.
inline int runInSandbox(char** argv)
{
#ifdef KESTRAVION_BENCHMARK_RIG
    const char* rig = KESTRAVION_BENCHMARK_RIG;
#else
    const char* rig = nullptr;
#endif
#ifdef KESTRAVION_BENCHMARK_CAMERA
    const char* camera = KESTRAVION_BENCHMARK_CAMERA;
#else
    const char* camera = nullptr;
#endif
#ifdef KESTRAVION_BENCHMARK_FIRMWARE
    const char* firmware = KESTRAVION_BENCHMARK_FIRMWARE;
#else
    const char* firmware = nullptr;
#endif
    return Tools::runInSandbox(argv, KESTRAVION_BENCHMARK_NAME, KESTRAVION_SANDBOX, KESTRAVION_STAGE,
                               KESTRAVION_BENCHMARK_PLUGINS, KESTRAVION_BENCHMARK_SANDBOXED, rig, camera,
                               firmware);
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
