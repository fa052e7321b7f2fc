// The program of the emulated-camera end-to-end suites: through the public API, in standalone mode or as a
// client of the server the library starts, it lists the rig's camera, streams its depth node with the depth
// map and the accelerometer on, then unplugs and replugs the camera through the rig mid-stream, streaming
// again after each plug, and compares what the process that owns the camera holds (itself, or the server)
// before and after the cycles. Everything it sees goes to its report (StreamReport.h), rewritten at every
// step so a suite reads how far it came.
//
//   emulated_stream_client standalone|client REPORT-FILE STREAM-SECONDS CYCLES [CONFIGURATION [PLANE-MM]]
//
// CONFIGURATION names the depth configuration to stream (the camera's default when none is named). PLANE-MM
// (above 0) turns the floating-point depth map on as well and counts, in every sample, the pixels whose Z
// lies within 2 mm of a bare plane that far away.
//
// Status 0 when every step ran (the suite judges the report), 1 for a usage error, 3 when a step failed (the
// report's "failure" says which).
#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>

#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/ProcessResources.h"
#include "e2e/emulated/StreamReport.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// Where the plane's depth is read: the middle column and its neighbours, over rows above the box the
// emulated scene puts in the middle third; their median averages the noise of single pixels out.
constexpr int planePatchFirstRow = 60;
constexpr int planePatchHalfWidth = 4;
// Samples a plugged-in camera must deliver before the next unplug.
constexpr long long samplesAfterPlug = 5;
constexpr int controlTimeoutMs = 5000;
constexpr float planeToleranceMetres = 0.002F;

// The report and the samples' counts; the sample handler runs on the loop thread, the steps on the main one.
class Recorder
{
public:
    // planeMetres: the bare plane's distance, 0 for none.
    Recorder(std::string path, float planeMetres)
        : m_path(std::move(path))
        , m_planeMetres(planeMetres)
    {}

    template <typename Change>
    void update(Change change)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        change(m_report);
        m_report.write(m_path);
    }

    // A sample of a camera that is being unplugged can fail its reads: counted, as a program would.
    void sample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        try {
            record(data.sampleData);
        } catch (const std::exception& failure) {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_failedSamples;
            m_report.set("lastSampleFailure", failure.what());
        }
    }

    bool measuresPlane() const { return m_planeMetres > 0.0F; }

    long long samples()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_samples;
    }

    // Writes the counts under the step's name, and starts counting again.
    void closeStep(const std::string& step)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_report.set(step + ".samples", m_samples);
        m_report.set(step + ".samplesWithMap", m_samplesWithMap);
        m_report.set(step + ".failedSamples", m_failedSamples);
        m_report.set(step + ".accelerations", static_cast<long long>(m_accelerations.size()));
        if (!m_planeDepths.empty()) {
            std::sort(m_planeDepths.begin(), m_planeDepths.end());
            m_report.set(step + ".planeMinimum", m_planeDepths.front());
            m_report.set(step + ".planeMedian", m_planeDepths[m_planeDepths.size() / 2]);
            m_report.set(step + ".planeMaximum", m_planeDepths.back());
        }
        if (m_fewestOnPlane >= 0)
            m_report.set(step + ".fewestPixelsOnPlanePerMille", m_fewestOnPlane);
        m_report.write(m_path);
        m_samples = 0;
        m_samplesWithMap = 0;
        m_failedSamples = 0;
        m_planeDepths.clear();
        m_accelerations.clear();
        m_fewestOnPlane = -1;
    }

private:
    void record(Depth::SampleData& sample)
    {
        const Pointer<short> map = sample.getDepthMap();
        const IntrinsicParameters lens = sample.getStereoCameraParameters().depthIntrinsics;
        const Depth::Acceleration acceleration = sample.getAcceleration();
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_samples;
        const short* depth = map;
        if (depth && lens.width > 0 && lens.height > 0 && map.size() == lens.width * lens.height) {
            ++m_samplesWithMap;
            m_planeDepths.push_back(planeDepth(depth, lens));
        }
        m_accelerations.insert({acceleration.x, acceleration.y, acceleration.z});
        if (m_planeMetres > 0.0F) {
            const Pointer<float> z = sample.getDepthMapFloatingPoint();
            const long long onPlane = pixelsOnPlane(z, z.size());
            const long long perMille = z.size() > 0 ? onPlane * 1000 / static_cast<long long>(z.size()) : 0;
            m_fewestOnPlane = m_fewestOnPlane < 0 ? perMille : std::min(m_fewestOnPlane, perMille);
        }
    }

    long long pixelsOnPlane(const float* z, std::size_t count) const
    {
        long long onPlane = 0;
        for (std::size_t i = 0; z && i < count; ++i)
            if (z[i] > 0.0F && std::fabs(z[i] - m_planeMetres) <= planeToleranceMetres)
                ++onPlane;
        return onPlane;
    }

    // The median depth of the plane's patch in the sample, in millimetres.
    static long long planeDepth(const short* depth, const IntrinsicParameters& lens)
    {
        std::vector<short> patch;
        const int column = lens.width / 2;
        for (int row = planePatchFirstRow; row < lens.height / 3; ++row) {
            for (int offset = -planePatchHalfWidth; offset <= planePatchHalfWidth; ++offset)
                patch.push_back(depth[row * lens.width + column + offset]);
        }
        std::nth_element(patch.begin(), patch.begin() + patch.size() / 2, patch.end());
        return patch[patch.size() / 2];
    }

    std::mutex m_lock;
    StreamReport m_report;
    const std::string m_path;
    const float m_planeMetres;
    // Of the samples of the step, the fewest pixels within the tolerance of the plane; -1 for none.
    long long m_fewestOnPlane = -1;
    long long m_samples = 0;
    long long m_samplesWithMap = 0;
    long long m_failedSamples = 0;
    std::vector<long long> m_planeDepths;
    std::set<std::tuple<float, float, float>> m_accelerations;
};

// The context's loop on a thread of its own, quit and joined when the program is done with the context.
class Loop
{
public:
    explicit Loop(const Context& context)
        : m_context(context)
        , m_thread([this] {
            // A handler's exception ends a run; the loop runs again until it is quit.
            while (!m_quit) {
                try {
                    m_context.run();
                } catch (const std::exception& failure) {
                    std::fprintf(stderr, "the loop ended: %s\n", failure.what());
                }
            }
        })
    {}
    ~Loop()
    {
        m_quit = true;
        try {
            m_context.quit();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "quitting the loop: %s\n", failure.what());
        }
        m_thread.join();
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

private:
    const Context& m_context;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

std::string kindOf(const Node& node)
{
    if (node.is<DepthNode>())
        return "depth";
    if (node.is<ColorNode>())
        return "color";
    if (node.is<AudioNode>())
        return "audio";
    return "unsupported";
}

// The camera's nodes as kinds, in the order of kindNames, once every node it will have has come (the node
// list grows as its node servers start); empty when no camera is there.
std::string nodeKinds(Context& context)
{
    const std::vector<Device> devices = context.getDevices();
    if (devices.size() != 1)
        return {};
    std::vector<std::string> kinds;
    for (const Node& node : Device(devices[0]).getNodes())
        kinds.push_back(kindOf(node));
    std::sort(kinds.begin(), kinds.end());
    std::string text;
    for (const std::string& kind : kinds)
        text += (text.empty() ? "" : ",") + kind;
    return text;
}

DepthNode depthNodeOf(Context& context)
{
    for (Device& device : context.getDevices()) {
        for (const Node& node : device.getNodes()) {
            if (node.is<DepthNode>())
                return node.as<DepthNode>();
        }
    }
    throw std::runtime_error("the camera has no depth node");
}

// Registers the camera's depth node with its maps and the accelerometer on, and starts it.
DepthNode startDepthNode(Context& context, Recorder& recorder, const std::string& configuration)
{
    DepthNode node = depthNodeOf(context);
    if (!configuration.empty()) {
        context.requestControl(node, controlTimeoutMs);
        node.setConfigurationByName(configuration.c_str());
        context.releaseControl(node);
    }
    node.setEnableDepthMap(true);
    if (recorder.measuresPlane())
        node.setEnableDepthMapFloatingPoint(true);
    // A camera without an accelerometer refuses it, said in the report; its samples then carry none.
    try {
        node.setEnableAccelerometer(true);
    } catch (const NotSupportedException& refusal) {
        const std::string why = refusal.what();
        recorder.update([&](StreamReport& report) { report.set("accelerometer", why); });
    }
    node.newSampleReceived2Event().connect(
            new MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, Recorder>(&recorder,
                                                                                      &Recorder::sample));
    context.registerNode(node);
    context.startNodes();
    return node;
}

void require(bool holds, const std::string& step)
{
    if (!holds)
        throw std::runtime_error(step);
}

// The steps on a context whose loop runs; throws where one fails.
void streamAndReplug(Context& context, pid_t owner, Recorder& recorder, int seconds, int cycles,
                     const std::string& configuration)
{
    std::string kinds;
    within(10s, [&] { return !(kinds = nodeKinds(context)).empty(); });
    // Later nodes come within moments of the first.
    std::this_thread::sleep_for(300ms);
    kinds = nodeKinds(context);
    recorder.update([&](StreamReport& report) { report.set("nodes", kinds); });
    require(!kinds.empty(), "no camera came");

    DepthNode node = startDepthNode(context, recorder, configuration);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    recorder.closeStep("stream");
    const ProcessResources before = ProcessResources::of(owner);
    recorder.update([&](StreamReport& report) { report.set("resourcesBefore", before.text()); });

    long long fewestSamples = -1;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const std::string step = "cycle" + std::to_string(cycle);
        require(rigCommand("unplug") == "ok", step + ": the rig did not unplug the camera");
        require(within(10s, [&] { return context.getDevices().empty(); }), step + ": the camera did not go");
        recorder.closeStep(step + ".unplugged");
        require(rigCommand("plug") == "ok", step + ": the rig did not plug the camera");
        require(within(10s, [&] { return nodeKinds(context) == kinds; }), step + ": the camera did not come");
        node = startDepthNode(context, recorder, configuration);
        require(within(10s, [&] { return recorder.samples() >= samplesAfterPlug; }), step + ": no samples");
        const long long samples = recorder.samples();
        fewestSamples = fewestSamples < 0 ? samples : std::min(fewestSamples, samples);
        recorder.closeStep(step);
        recorder.update([&](StreamReport& report) { report.set("cycles", cycle); });
    }
    recorder.update([&](StreamReport& report) { report.set("fewestSamplesAfterPlug", fewestSamples); });

    // Threads and descriptors of the last node's start settle within moments.
    ProcessResources after;
    within(5s, [&] { return (after = ProcessResources::of(owner)) == before; });
    recorder.update([&](StreamReport& report) { report.set("resourcesAfter", after.text()); });
    context.stopNodes();
    context.unregisterNode(node);
}

int run(CameraMode mode, const std::string& reportPath, int seconds, int cycles,
        const std::string& configuration, float planeMetres)
{
    Recorder recorder(reportPath, planeMetres);
    const auto fail = [&](const std::exception& failure) {
        const std::string what = failure.what();
        recorder.update(
                [&](StreamReport& report) { report.set("failure", what.empty() ? "exception" : what); });
        return 3;
    };
    try {
        Context context = mode == CameraMode::Standalone ? Context::createStandalone() : Context::create();
        const Loop loop(context);
        try {
            // The process the cameras live in: this one, or the server the library started.
            const pid_t owner = mode == CameraMode::Standalone ? ::getpid() : processRunning(serverProgram);
            require(owner > 0, "no server runs");
            streamAndReplug(context, owner, recorder, seconds, cycles, configuration);
        } catch (const std::exception& failure) {
            // Reported before the context goes, and its nodes stopped first.
            const int status = fail(failure);
            context.stopNodes();
            return status;
        }
        recorder.update([](StreamReport& report) { report.set("ended", 1); });
        return 0;
    } catch (const std::exception& failure) {
        return fail(failure);
    }
}

} // namespace
} // namespace Kestravion::Test

int main(int argc, char** argv)
{
    using Kestravion::Test::CameraMode;
    const std::string mode = argc >= 5 && argc <= 7 ? argv[1] : "";
    if (mode != "standalone" && mode != "client") {
        std::fprintf(
                stderr,
                "usage: %s standalone|client REPORT-FILE STREAM-SECONDS CYCLES [CONFIGURATION [PLANE-MM]]\n",
                argv[0]);
        return 1;
    }
    return Kestravion::Test::run(mode == "standalone" ? CameraMode::Standalone : CameraMode::Client, argv[2],
                                 std::atoi(argv[3]), std::atoi(argv[4]), argc >= 6 ? argv[5] : "",
                                 argc == 7 ? static_cast<float>(std::atof(argv[6])) / 1000.0F : 0.0F);
}
