// A client program of the end-to-end tests: makes a context of the local server (started on demand by the
// library), switches the depth map on, streams the kit camera's depth node and counts what arrives, until
// SIGTERM or SIGINT asks it to quit. It rewrites its status file (ClientStatus.h) after every sample and
// every client event, so that a test reads what it received so far, also after the client was killed.
//
//   e2e_client STATUS-FILE [PORT]
//
// The kit's depth node in the server makes frames at the rate of streamFramesPerSecondVariable (CameraKit.h),
// which the client reads too to tell each sample's frame index from its time of capture. Status 0 after a
// requested quit; 1 for a usage error; 3 when the library failed (the status file says how).
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>

#include "e2e/ClientStatus.h"
#include "kit/CameraKit.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

namespace Kestravion::Test {
namespace {

// The status and its file; handlers run on the loop thread, the quit on the signal thread.
class Recorder
{
public:
    Recorder(std::string path, double framesPerSecond)
        : m_path(std::move(path))
        , m_framesPerSecond(framesPerSecond)
    {}

    template <typename Change>
    void update(Change change)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        change(m_status);
        m_status.write(m_path);
    }

    // The frame index of a time of capture: the kit stamps read k at first + k periods.
    long long indexOf(std::uint64_t timeOfCapture) const
    {
        return std::llround((static_cast<double>(timeOfCapture) - streamFirstTimestampUs) *
                            m_framesPerSecond / 1e6);
    }

private:
    std::mutex m_lock;
    ClientStatus m_status;
    const std::string m_path;
    const double m_framesPerSecond;
};

class SampleCounter : public EventHandler<DepthNode, DepthNode::NewSampleReceived2Data>
{
public:
    explicit SampleCounter(Recorder* recorder)
        : m_recorder(recorder)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const SampleCounter*>(other);
        return same && same->m_recorder == m_recorder;
    }

    void invoke(DepthNode, DepthNode::NewSampleReceived2Data data) override
    {
        Depth::SampleData& sample = data.sampleData;
        const long long index = m_recorder->indexOf(sample.getTimeOfCapture());
        const int dropped = sample.getDroppedSampleCount();
        const int cumulative = sample.getCumulativeDroppedSampleCount();
        const Pointer<short> depth = sample.getDepthMap();
        const short* map = depth;
        const bool hasMap = map && depth.size() > 0;
        if (hasMap) {
            // The map is read where a program reads it: in the shared segment, first and last element.
            volatile short touched = map[0];
            touched = map[depth.size() - 1];
            static_cast<void>(touched);
        }
        m_recorder->update([&](ClientStatus& status) {
            if (status.samples > 0 && index - status.lastIndex - 1 != dropped)
                ++status.mismatches;
            if (status.samples == 0)
                status.firstIndex = index;
            else
                status.dropped += dropped;
            status.lastIndex = index;
            status.cumulativeDropped = cumulative;
            ++status.samples;
            status.samplesWithMap += hasMap ? 1 : 0;
        });
    }

private:
    Recorder* m_recorder;
};

// Records every client event; connected picks the list.
template <typename Data>
class ClientEvents : public EventHandler<Context, Data>
{
public:
    ClientEvents(Recorder* recorder, bool connected)
        : m_recorder(recorder)
        , m_connected(connected)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const ClientEvents*>(other);
        return same && same->m_recorder == m_recorder;
    }

    void invoke(Context, Data data) override
    {
        const ClientEventRecord record{KVR::toStdString(data.processName), data.processId,
                                       KVR::toStdString(data.ipAddress), data.port};
        m_recorder->update([&](ClientStatus& status) {
            (m_connected ? status.connected : status.disconnected).push_back(record);
        });
    }

private:
    Recorder* m_recorder;
    const bool m_connected;
};

DepthNode depthNodeOf(Context& context)
{
    for (Device& device : context.getDevices()) {
        for (const Node& node : device.getNodes()) {
            if (node.is<DepthNode>())
                return node.as<DepthNode>();
        }
    }
    throw std::runtime_error("no depth node");
}

int run(const std::string& statusPath, int port)
{
    const char* rate = std::getenv(streamFramesPerSecondVariable);
    Recorder recorder(statusPath, rate ? std::atof(rate) : 30.0);
    recorder.update([](ClientStatus&) {});

    // SIGTERM and SIGINT are taken by one thread that ends the loop; every other thread, the library's
    // included, inherits the blocked mask.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGTERM);
    sigaddset(&quitSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    try {
        Context context = port < 0 ? Context::create() : Context::create("127.0.0.1", port);
        context.clientConnectedEvent().connect(
                new ClientEvents<Context::ClientConnectedData_p>(&recorder, true));
        context.clientDisconnectedEvent().connect(
                new ClientEvents<Context::ClientDisconnectedData_p>(&recorder, false));
        DepthNode node = depthNodeOf(context);
        node.setEnableDepthMap(true);
        node.newSampleReceived2Event().connect(new SampleCounter(&recorder));
        context.registerNode(node);
        context.startNodes();
        recorder.update([](ClientStatus& status) { status.streaming = true; });

        // Detached: when the loop ends by a failure instead, the program ends without waiting for it.
        std::thread([&] {
            int signal = 0;
            sigwait(&quitSignals, &signal);
            context.quit();
        }).detach();
        context.run();

        context.stopNodes();
        context.unregisterNode(node);
        recorder.update([](ClientStatus& status) {
            status.streaming = false;
            status.ended = true;
        });
        return 0;
    } catch (const std::exception& failure) {
        const std::string what = failure.what();
        recorder.update([&](ClientStatus& status) { status.failure = what.empty() ? "exception" : what; });
        return 3;
    }
}

} // namespace
} // namespace Kestravion::Test

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s STATUS-FILE [PORT]\n", argv[0]);
        return 1;
    }
    return Kestravion::Test::run(argv[1], argc == 3 ? std::atoi(argv[2]) : -1);
}
