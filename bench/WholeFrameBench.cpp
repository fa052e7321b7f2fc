// The whole frame: the emulated KV150's depth node streaming unpaced through the public API, with every map
// on and a handler of the sample record that reads the depth map, standalone and through the server the
// library starts, both modes in every repetition (their order swapped from one repetition to the next).
//
// Unpaced, the node's streamer reads frames as fast as the camera gives them, and a frame read while the
// context still handles the one before is dropped: the processor time of each process is therefore taken in
// two windows, one with the handler returning at once and one with the handler stalling (the raise waits for
// it, so nearly every frame read is dropped), and split into a cost a frame read and a cost a frame handled.
// A frame's own cost is one read and one handling; the handled counters give a handled frame with the reads
// dropped meanwhile. Beside them, from the same run: the camera emulation's own work a frame inside the
// process that reads the camera (frames dequeued and queued again by this program on the same node), left
// out of the SDK's figures; the pipeline's own time for the same frames (the depth data processor's
// processFrame with the node's settings on the camera's frames); and the processor time of a plain hand-off
// to another thread and back, which a standalone frame's synchronous raise makes. Goals: standalone at most
// 1.5 times the pipeline's own time; client mode at most 150 µs more than standalone (median over
// repetitions: --benchmark_repetitions).
//
// Runs itself in the test sandbox under the camera rig with the KV150's plug-ins; the camera serves a frame
// for each buffer given back, at once.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/EventHandler.h>

#include "core/SharedMemoryScope.h"
#include "core/nodes/DepthNodeServer.h"
#include "e2e/DepthStream.h"
#include "processing/DepthNodeDataProcessor.h"
#include "processing/DepthRecords.h"
#include "processing/FrameHost.h"
#include "remote/HandleField.h"
#include "support/SandboxedBenchmark.h"
#include "support/ThreadTime.h"
#include "support/UnpacedEmulation.h"
#include "support/VideoNodeStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <linux/videodev2.h>
#include <unistd.h>

namespace {

using namespace Kestravion;

// Frames measured per mode and repetition, after the first ones, which map the segments and build the
// tables.
constexpr int s_measuredFrames = 600;
constexpr int s_warmUpFrames = 30;

std::string firstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The processor time of this program, of the server and of the other processes of the sandbox (the
// emulation's own), in ns.
struct ProcessorTimes
{
    double program = 0;
    double server = 0;
    double others = 0;

    static ProcessorTimes now()
    {
        ProcessorTimes times;
        const int self = static_cast<int>(getpid());
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const int pid = std::stoi(name);
            clockid_t clock = 0;
            timespec cpu{};
            if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &cpu) != 0)
                continue;
            const double ns = static_cast<double>(cpu.tv_sec) * 1e9 + static_cast<double>(cpu.tv_nsec);
            if (pid == self)
                times.program += ns;
            else if (firstLine(entry.path() / "comm").rfind("KestravionServ", 0) == 0)
                times.server += ns;
            else
                times.others += ns;
        }
        return times;
    }

    ProcessorTimes operator-(const ProcessorTimes& earlier) const
    {
        return {program - earlier.program, server - earlier.server, others - earlier.others};
    }
};

// The handler of the sample record (whose maps and counts come with the event): counts the samples, reads the
// depth map where it lies, keeps the node's count of the frames
// this context did not get and the first sample's camera parameters for the pipeline's own run, and, while
// a stall is asked for, sleeps before it returns: the raise waits for the handler, so the node's dispatch
// waits too and the frames read meanwhile are dropped.
class Counter
{
public:
    void sample(DepthNode, DepthNode::NewSampleReceivedData data)
    {
        Test::touchEnds(data.depthMap);
        const int dropped = data.cumulativeDroppedSampleCount;
        if (const int stallUs = m_stallUs.load())
            std::this_thread::sleep_for(std::chrono::microseconds(stallUs));
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_count == 0)
            m_camera = data.stereoCameraParameters;
        m_dropped = dropped;
        ++m_count;
        m_changed.notify_all();
    }

    void stall(int us) { m_stallUs = us; }
    // False when fewer than count samples came within the bound.
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_count >= count; });
    }
    // Samples handled, and those samples plus the frames the node read and this context did not get.
    std::pair<int, int> counts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return {m_count, m_count + m_dropped};
    }
    StereoCameraParameters camera()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_camera;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<int> m_stallUs{0};
    int m_count = 0;
    int m_dropped = 0;
    StereoCameraParameters m_camera;
};

using CountingHandler = MethodHandler<DepthNode, DepthNode::NewSampleReceivedData, Counter>;

// One measured stretch of a stream: the frames handled and read, and the processes' times.
struct Window
{
    double handled = 0;
    double read = 0;
    double wallNs = 0;
    ProcessorTimes times;
};

// The next frames samples of the stream; none when they did not come.
std::optional<Window> measure(Counter& counter, int frames)
{
    const auto [handledBefore, readBefore] = counter.counts();
    const ProcessorTimes before = ProcessorTimes::now();
    const auto start = std::chrono::steady_clock::now();
    if (!counter.waitFor(handledBefore + frames))
        return std::nullopt;
    const ProcessorTimes after = ProcessorTimes::now();
    const auto [handled, read] = counter.counts();
    return Window{static_cast<double>(handled - handledBefore), static_cast<double>(read - readBefore),
                  std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count(),
                  after - before};
}

// A process's time in two windows as a cost a frame read (its share of the frames dropped included) and a
// cost a frame handled, in µs: t = read × r + handled × h in each window, solved for r and h.
struct FrameCosts
{
    double perRead = 0;
    double perHandled = 0;
};

FrameCosts solve(const Window& a, double timeA, const Window& b, double timeB)
{
    const double determinant = a.read * b.handled - b.read * a.handled;
    if (determinant == 0)
        return {};
    return {(timeA * b.handled - timeB * a.handled) / determinant / 1000,
            (a.read * timeB - b.read * timeA) / determinant / 1000};
}

// What one mode's stream cost, in µs.
struct StreamFigures
{
    Window normal;        // the handler returning at once
    FrameCosts program;   // this program's costs
    FrameCosts server;    // the server's (client mode)
    double programUs = 0; // a handled frame of the normal window, reads of dropped frames included
    double serverUs = 0;  //
    double othersUs = 0;  // the emulation's own processes, a handled frame
    double readsPerFrame = 0;
};

// The node's settings and the camera's parameters, as the standalone stream had them.
struct PipelineSettings
{
    DepthProcessorData data;
    StereoCameraParameters camera;
};
std::optional<PipelineSettings> s_pipelineSettings;

// A stall long enough that the frames read meanwhile outweigh the frames handled many times over.
constexpr int s_stallUs = 5000;
constexpr int s_stalledFrames = 40;

// One mode's stream with every map on: s_measuredFrames after the warm-up with the handler returning at
// once, then s_stalledFrames with the handler stalling.
std::optional<StreamFigures> stream(bool client)
{
    Context context = client ? Context::create() : Context::createStandalone();
    Counter counter;
    DepthNode node = Test::firstDepthNode(context);
    node.setEnableConfidenceMap(true);
    node.setEnablePhaseMap(true);
    node.setEnableDepthMap(true);
    node.setEnableDepthMapFloatingPoint(true);
    node.setEnableVertices(true);
    node.setEnableVerticesFloatingPoint(true);
    node.setEnableUvMap(true);
    node.newSampleReceivedEvent().connect(new CountingHandler(&counter, &Counter::sample));
    context.registerNode(node);
    context.startNodes();
    std::thread loop([&] { context.run(); });
    std::optional<Window> normal;
    std::optional<Window> stalled;
    if (counter.waitFor(s_warmUpFrames)) {
        normal = measure(counter, s_measuredFrames);
        counter.stall(s_stallUs);
        counter.waitFor(counter.counts().first + 1);
        stalled = measure(counter, s_stalledFrames);
        counter.stall(0);
    }
    if (!client && normal) {
        // The node's implementation object in this process holds the settings the processor was given.
        auto* instance = KVR::HandleAccess::instance(node);
        if (auto* server = dynamic_cast<Core::DepthNodeServer*>(dynamic_cast<DepthNodeImpl*>(instance)))
            s_pipelineSettings = PipelineSettings{server->getProcessorData(), counter.camera()};
    }
    context.quit();
    loop.join();
    context.stopNodes();
    context.unregisterNode(node);
    node.newSampleReceivedEvent().disconnect(new CountingHandler(&counter, &Counter::sample));
    if (!normal || !stalled)
        return std::nullopt;
    StreamFigures figures;
    figures.normal = *normal;
    figures.program = solve(*normal, normal->times.program, *stalled, stalled->times.program);
    figures.server = solve(*normal, normal->times.server, *stalled, stalled->times.server);
    figures.programUs = normal->times.program / normal->handled / 1000;
    figures.serverUs = normal->times.server / normal->handled / 1000;
    figures.othersUs = normal->times.others / normal->handled / 1000;
    figures.readsPerFrame = normal->read / normal->handled;
    return figures;
}

// The emulation's own work a frame, in µs (below 0 when the node fails), measured on the node's frames;
// frames receives a ring's worth.
double emulationOwnWork(std::vector<std::vector<unsigned char>>& frames)
{
    Bench::VideoNodeStream node("/dev/video0", V4L2_PIX_FMT_YUYV, 320, 120);
    if (!node.ready())
        return -1;
    frames.assign(64, {});
    for (auto& frame : frames)
        if (!node.next(&frame))
            return -1;
    const double start = Bench::threadCpuNs();
    for (int k = 0; k < s_measuredFrames; ++k)
        if (!node.next())
            return -1;
    return (Bench::threadCpuNs() - start) / s_measuredFrames / 1000;
}

// The pipeline's own time a frame, in µs (below 0 when it fails): processFrame of a depth data processor with
// the node's settings, one context's turn a frame, on the camera's frames.
double pipelineOwnTime(const PipelineSettings& settings,
                       const std::vector<std::vector<unsigned char>>& frames)
{
    const int pixels = settings.data.width * settings.data.height;
    if (frames.empty() || pixels <= 0)
        return -1;
    const Test::SharedMemoryScope sharedMemory;
    Test::FrameContext context;
    Test::FrameHost host(
            [](Calc::ProcessorHost& owner) {
                return std::make_unique<Calc::DepthNodeDataProcessor>(owner, 0, 0);
            },
            [pixels] { return Test::depthRecord(pixels); }, static_cast<int>(frames.front().size()), 4,
            Test::depthBufferSize(pixels));
    auto& processor = static_cast<Calc::DepthNodeDataProcessor&>(host.processor());
    processor.setProcessorData(settings.data);
    processor.setCameraParameters(settings.camera);
    host.addContext(context);
    double ns = 0;
    for (int k = 0; k < s_warmUpFrames + s_measuredFrames; ++k) {
        host.offer(frames[static_cast<std::size_t>(k) % frames.size()], k + 1);
        const double start = Bench::threadCpuNs();
        host.dispatch(context);
        if (k >= s_warmUpFrames)
            ns += Bench::threadCpuNs() - start;
    }
    if (host.record(context)->notReady)
        return -1;
    return ns / s_measuredFrames / 1000;
}

// The processor time of this process in µs.
double processCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// A frame's hand-off to the context's loop thread and back, as a synchronous raise and the handler's
// return make it, without anything else: two threads passing a turn through a mutex and a condition
// variable each way. Its processor time, both threads', in µs a round trip; measured while no context runs.
double handOffRoundTrip()
{
    std::mutex lock;
    std::condition_variable changed;
    int turn = 0; // 1: the loop thread's, 0: the raiser's; -1 ends it
    std::thread loop([&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return turn != 0; });
            if (turn < 0)
                return;
            turn = 0;
            changed.notify_all();
        }
    });
    const double start = processCpuUs();
    for (int k = 0; k < s_measuredFrames; ++k) {
        std::unique_lock<std::mutex> held(lock);
        turn = 1;
        changed.notify_all();
        changed.wait(held, [&] { return turn == 0; });
    }
    const double us = (processCpuUs() - start) / s_measuredFrames;
    {
        std::lock_guard<std::mutex> held(lock);
        turn = -1;
    }
    changed.notify_all();
    loop.join();
    return us;
}

int s_repetition = 0;

void wholeFrame(benchmark::State& state)
{
    for (auto _ : state) {
        // Swapped each repetition, so that a drift of the machine's load falls on both modes alike.
        const bool clientFirst = s_repetition++ % 2 == 1;
        std::optional<StreamFigures> figures[2];
        for (const bool client : {clientFirst, !clientFirst})
            figures[client] = stream(client);
        std::vector<std::vector<unsigned char>> frames;
        const double emulation = emulationOwnWork(frames);
        const double pipeline = s_pipelineSettings ? pipelineOwnTime(*s_pipelineSettings, frames) : -1;
        const double handOff = handOffRoundTrip();
        if (!figures[0] || !figures[1] || emulation < 0 || pipeline <= 0) {
            state.SkipWithError("a stream, the video node or the pipeline's own run failed");
            return;
        }
        const StreamFigures& standalone = *figures[0];
        const StreamFigures& client = *figures[1];
        // A frame's own cost: its read, without the emulation's own work, and its handling; the frames read
        // and dropped apart.
        const double standaloneUs = standalone.program.perRead - emulation + standalone.program.perHandled;
        const double clientUs = client.server.perRead - emulation + client.server.perHandled +
                                client.program.perHandled + client.program.perRead;
        state.SetIterationTime(standalone.normal.wallNs / standalone.normal.handled / 1e9);
        state.counters["pipeline us"] = pipeline;
        state.counters["emulation own us"] = emulation;
        state.counters["standalone us"] = standaloneUs;
        state.counters["standalone/pipeline"] = standaloneUs / pipeline;
        state.counters["standalone read us"] = standalone.program.perRead - emulation;
        // What no standalone frame can do without: its pipeline, its read and its hand-off to the loop
        // thread and back.
        state.counters["hand-off us"] = handOff;
        state.counters["standalone floor us"] = pipeline + standalone.program.perRead - emulation + handOff;
        state.counters["client us"] = clientUs;
        state.counters["client added us"] = clientUs - standaloneUs;
        state.counters["client program us"] = client.program.perHandled + client.program.perRead;
        state.counters["client server read us"] = client.server.perRead - emulation;
        state.counters["client server us"] = client.server.perHandled;
        // A handled frame with the frames read and dropped meanwhile, as the normal windows ran.
        state.counters["standalone handled us"] = standalone.programUs - standalone.readsPerFrame * emulation;
        state.counters["standalone reads/frame"] = standalone.readsPerFrame;
        state.counters["client handled us"] =
                client.programUs + client.serverUs - client.readsPerFrame * emulation;
        state.counters["client reads/frame"] = client.readsPerFrame;
        state.counters["emulation processes us"] = standalone.othersUs + client.othersUs;
    }
}

BENCHMARK(wholeFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The camera unpaced for the whole run; a server the library started ends a second after its last client,
// so that the next standalone context can take the cameras.
struct Session
{
    Session() { setenv("KESTRAVION_SERVER_MAX_TIME_WITH_NO_CLIENT", "1", 1); }
    Bench::UnpacedEmulation unpaced;
};

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Session>(argc, argv);
}
