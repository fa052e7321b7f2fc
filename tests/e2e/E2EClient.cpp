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
#include "e2e/DepthStream.h"
#include "kit/CameraKit.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

namespace Kestravion::Test {
namespace {

// The status and its file; the handlers run on the loop thread.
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

    void sample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        Depth::SampleData& sample = data.sampleData;
        const long long index = indexOf(sample.getTimeOfCapture());
        const int dropped = sample.getDroppedSampleCount();
        const int cumulative = sample.getCumulativeDroppedSampleCount();
        const bool hasMap = touchEnds(sample.getDepthMap());
        const bool atPlane = readsPlaneAt(sample, kitPlaneDistance);
        update([&](ClientStatus& status) {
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
            status.samplesAtPlane += atPlane ? 1 : 0;
        });
    }

    void clientConnected(Context, Context::ClientConnectedData data)
    {
        update([&](ClientStatus& status) { status.connected.push_back(recordOf(data)); });
    }

    void clientDisconnected(Context, Context::ClientDisconnectedData data)
    {
        update([&](ClientStatus& status) { status.disconnected.push_back(recordOf(data)); });
    }

private:
    template <typename Data>
    static ClientEventRecord recordOf(const Data& data)
    {
        return {data.processName, data.processId, data.ipAddress, data.port};
    }

    // The frame index of a time of capture: the kit stamps read k at first + k periods.
    long long indexOf(std::uint64_t timeOfCapture) const
    {
        return std::llround((static_cast<double>(timeOfCapture) - streamFirstTimestampUs) *
                            m_framesPerSecond / 1e6);
    }

    std::mutex m_lock;
    ClientStatus m_status;
    const std::string m_path;
    const double m_framesPerSecond;
};

// Quits the context's loop on SIGTERM or SIGINT (blocked in every thread, taken here), from a thread of its
// own that is joined before the context goes: it never reaches a context that is being torn down, and a
// failure of the quit ends nothing but the loop.
class QuitOnSignal
{
public:
    QuitOnSignal(const Context& context, const sigset_t& signals)
        : m_thread([this, &context, signals] {
            const timespec step{0, 100'000'000};
            while (!m_done) {
                if (sigtimedwait(&signals, nullptr, &step) <= 0)
                    continue;
                try {
                    context.quit();
                } catch (const std::exception&) {
                    // The loop has ended already, or the server has gone: either way there is nothing to
                    // quit.
                }
                return;
            }
        })
    {}
    ~QuitOnSignal()
    {
        m_done = true;
        m_thread.join();
    }
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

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
                new Context::ClientConnectedEvent::StructMethodHandler<Recorder>(&recorder,
                                                                                 &Recorder::clientConnected));
        context.clientDisconnectedEvent().connect(
                new Context::ClientDisconnectedEvent::StructMethodHandler<Recorder>(
                        &recorder, &Recorder::clientDisconnected));
        DepthNode node = firstDepthNode(context);
        node.setEnableDepthMap(true);
        node.newSampleReceived2Event().connect(
                new MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, Recorder>(&recorder,
                                                                                          &Recorder::sample));
        context.registerNode(node);
        context.startNodes();
        recorder.update([](ClientStatus& status) { status.streaming = true; });

        {
            const QuitOnSignal quitter(context, quitSignals);
            context.run();
        }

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
