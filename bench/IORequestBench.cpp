// One request's round trip through the I/O request thread, against running it on the caller's thread. Built
// twice: as a video back-end plug-in whose operations do nothing (KESTRAVION_IO_REQUEST_BENCH_BACKEND) and as
// the benchmark program, which runs itself in the test sandbox so that the plug-in manager finds that back
// end alone, loaded as a real installation loads it.
#include "device-io/VideoDeviceInterface.h"
#include "plugin-framework/GUID.h"

namespace {

using namespace Kestravion;

constexpr GUID backendGUID = parseGUID("7e570021-0000-4000-8000-000000000005");

} // namespace

#ifdef KESTRAVION_IO_REQUEST_BENCH_BACKEND

#include "plugin-framework/PluginExport.h"
#include "support/IdleVideoBackend.h"

#include <cstring>

namespace {

// Answers at once, so that only the hand-over is measured.
class BenchVideoBackend : public Test::IdleVideoBackend
{
public:
    BenchVideoBackend()
        : IdleVideoBackend(backendGUID)
    {}

    void isCameraControlAvailable(IO::isCameraControlAvailableRequest* request) override
    {
        *request->available() = 1;
    }
    void recv(IO::xuRecvRequest* request) override { std::memset(request->data(), 0x5A, request->length()); }
    void len(IO::xuLenRequest* request) override { *request->lengthOut() = 64; }
};

} // namespace

KESTRAVION_PLUGIN(BenchVideoBackend, backendGUID, Kestravion::IMPL_TYPE_VIDEO_DEVICE)

#else

#include "device-io/AVDeviceProxyThread.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/PluginImplPtr.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <array>
#include <utility>
#include <vector>

namespace {

// The back end and the I/O request thread, held for a whole benchmark as a proxy holds them.
class Fixture
{
public:
    Fixture()
        : m_backend(backendGUID)
        , m_thread(IO::AVDeviceProxyThread::instance())
    {}
    ~Fixture() { IO::AVDeviceProxyThread::release(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    IO::VideoDeviceInterface* backend() const { return m_backend.get(); }
    IO::AVDeviceProxyThread* thread() const { return m_thread; }

private:
    Core::PluginImplPtr<IO::VideoDeviceInterface> m_backend;
    IO::AVDeviceProxyThread* m_thread;
};

// A request without data: built, posted, waited for and released, as every proxy operation does.
void BM_RoundTripThroughThread(benchmark::State& state)
{
    const Fixture fixture;
    if (!fixture.backend()) {
        state.SkipWithError("the benchmark's back end is not installed");
        return;
    }
    for (auto _ : state) {
        auto request = Utils::makeCounted<IO::deviceRequest>(fixture.backend(), IO::RequestType_OPEN);
        fixture.thread()->processRequest(request.get(), IO::AVDeviceProxyThread::defaultTimeout);
    }
}
BENCHMARK(BM_RoundTripThroughThread)->UseRealTime();

// The same request run on the caller's thread, as a proxy that is not proxified runs it.
void BM_DirectExecution(benchmark::State& state)
{
    const Fixture fixture;
    if (!fixture.backend()) {
        state.SkipWithError("the benchmark's back end is not installed");
        return;
    }
    for (auto _ : state) {
        auto request = Utils::makeCounted<IO::deviceRequest>(fixture.backend(), IO::RequestType_OPEN);
        IO::AVDeviceProxyThread::executeRequest(request.get());
    }
}
BENCHMARK(BM_DirectExecution);

// An extension-unit read of the given size: the request's own buffer is filled in and copied out.
void BM_ExtensionUnitReadThroughThread(benchmark::State& state)
{
    const Fixture fixture;
    if (!fixture.backend()) {
        state.SkipWithError("the benchmark's back end is not installed");
        return;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto request = Utils::makeCounted<IO::xuRecvRequest>(
                fixture.backend(), 6, 2, static_cast<uint32_t>(data.size()), data.data(), true);
        fixture.thread()->processRequest(request.get(), IO::AVDeviceProxyThread::defaultTimeout);
        request->copyDataTo(data.data());
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_ExtensionUnitReadThroughThread)->Arg(7)->Arg(64)->Arg(4096)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}

#endif
