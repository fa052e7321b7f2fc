// The Context methods in both modes over the kit's main camera: the lists, registration and its refusals,
// the control of a device and of a node with every refusal, two contexts contending for a device, the
// server's version, and start and stop of a context with nothing to stream. Each case expects the same
// results, exception classes, parameter names and messages in both modes.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>

#include "api/support/TwoModes.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "ipc/dispatch/MethodTable.h"
#include "kit/support/KitCameras.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

class ContextMethods : public TwoModes
{
protected:
    void SetUp() override
    {
        TwoModes::SetUp();
        if (HasFatalFailure())
            return;
        const std::vector<Device> listed = devices();
        ASSERT_EQ(listed.size(), 1u);
        device = listed[0];
        const std::vector<Node> nodes = nodesOf(device);
        ASSERT_FALSE(nodes.empty());
        node = nodes[0];
    }

    // The handles go before the context and the listener.
    void TearDown() override
    {
        node = Node();
        device = Device();
        TwoModes::TearDown();
    }

    Device device;
    Node node;
};

// A call that must be refused with an ArgumentException naming its parameter.
struct ContextRefusal
{
    const char* call;
    void (*run)(Context&, const Device&, const Node&);
    const char* parameter;
    const char* text;
};

void expectContextRefusals(Context& context, const Device& device, const Node& node,
                           const std::vector<ContextRefusal>& cases)
{
    for (const ContextRefusal& refusal : cases) {
        SCOPED_TRACE(refusal.call);
        expectFailure<ArgumentException>([&] { refusal.run(context, device, node); },
                                         argumentMessage(refusal.parameter, refusal.text), refusal.parameter);
    }
}

TEST_P(ContextMethods, ListsTheCameraAndTheRegisteredNodesInTheirCreationOrder)
{
    // The main camera has a depth, a colour and an audio function.
    const std::vector<Node> nodes = nodesOf(device);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_TRUE(context.getRegisteredNodes().empty());

    // Registered last to first, listed in the nodes' own order.
    context.registerNode(nodes[2]);
    context.registerNode(nodes[0]);
    EXPECT_EQ(context.getRegisteredNodes(), (std::vector<Node>{nodes[0], nodes[2]}));

    context.unregisterNode(nodes[2]);
    EXPECT_EQ(context.getRegisteredNodes(), std::vector<Node>{nodes[0]});
    context.unregisterNode(nodes[0]);
    EXPECT_TRUE(context.getRegisteredNodes().empty());

    // A second listing gives handles equal to the first's.
    EXPECT_EQ(devices(), std::vector<Device>{device});
    EXPECT_EQ(nodesOf(devices()[0]), nodes);
}

TEST_P(ContextMethods, RefusesRegistrationsThatChangeNothing)
{
    expectContextRefusals(context, device, node,
                          {
                                  {"registerNode(unset)",
                                   [](Context& c, const Device&, const Node&) { c.registerNode(Node()); },
                                   "node", "node is unset"},
                                  {"unregisterNode(unset)",
                                   [](Context& c, const Device&, const Node&) { c.unregisterNode(Node()); },
                                   "node", "node is unset"},
                                  {"unregisterNode(not registered)",
                                   [](Context& c, const Device&, const Node& n) { c.unregisterNode(n); },
                                   "node", "node is not registered"},
                          });
    context.registerNode(node);
    expectContextRefusals(
            context, device, node,
            {{"registerNode(twice)", [](Context& c, const Device&, const Node& n) { c.registerNode(n); },
              "node", "node is already registered"}});
    EXPECT_EQ(context.getRegisteredNodes(), std::vector<Node>{node});
}

TEST_P(ContextMethods, ControlsADeviceWithItsNodesAndRefusesEveryCallThatWouldNotChangeIt)
{
    expectContextRefusals(
            context, device, node,
            {
                    {"requestControl(unset device)",
                     [](Context& c, const Device&, const Node&) { c.requestControl(Device()); }, "device",
                     "device is unset"},
                    {"requestControl(unset device, 0)",
                     [](Context& c, const Device&, const Node&) { c.requestControl(Device(), 0); }, "device",
                     "device is unset"},
                    {"releaseControl(unset device)",
                     [](Context& c, const Device&, const Node&) { c.releaseControl(Device()); }, "device",
                     "device is unset"},
                    {"requestControl(unset node)",
                     [](Context& c, const Device&, const Node&) { c.requestControl(Node()); }, "node",
                     "node is unset"},
                    {"requestControl(unset node, 0)",
                     [](Context& c, const Device&, const Node&) { c.requestControl(Node(), 0); }, "node",
                     "node is unset"},
                    {"releaseControl(unset node)",
                     [](Context& c, const Device&, const Node&) { c.releaseControl(Node()); }, "node",
                     "node is unset"},
                    {"releaseControl(device not controlled)",
                     [](Context& c, const Device& d, const Node&) { c.releaseControl(d); }, "device",
                     "device is not controlled"},
                    {"releaseControl(node not controlled)",
                     [](Context& c, const Device&, const Node& n) { c.releaseControl(n); }, "node",
                     "context does not have control over the node"},
            });

    context.requestControl(device);
    expectContextRefusals(
            context, device, node,
            {
                    {"requestControl(device again)",
                     [](Context& c, const Device& d, const Node&) { c.requestControl(d); }, "device",
                     "device is already controlled"},
                    {"requestControl(device again, 100)",
                     [](Context& c, const Device& d, const Node&) { c.requestControl(d, 100); }, "device",
                     "device is already controlled"},
                    {"requestControl(node of the device)",
                     [](Context& c, const Device&, const Node& n) { c.requestControl(n); }, "node",
                     "context already has control over the node"},
                    {"requestControl(node of the device, 100)",
                     [](Context& c, const Device&, const Node& n) { c.requestControl(n, 100); }, "node",
                     "context already has control over the node"},
                    {"releaseControl(node of the device)",
                     [](Context& c, const Device&, const Node& n) { c.releaseControl(n); }, "node",
                     "context has control over the device, the control should be released through the "
                     "Kestravion::Context::releaseControl(Device device)"},
            });
    context.releaseControl(device);

    // The time-out overload and the node alone.
    context.requestControl(device, 1000);
    context.releaseControl(device);
    context.requestControl(node);
    context.releaseControl(node);
    context.requestControl(node, 1000);
    expectContextRefusals(context, device, node,
                          {{"requestControl(node again)",
                            [](Context& c, const Device&, const Node& n) { c.requestControl(n); }, "node",
                            "context already has control over the node"}});
    context.releaseControl(node);
}

// Standalone mode has one context a process: only clients contend.
TEST_P(ContextMethods, ASecondContextTimesOutOnAControlledDeviceAndGetsItOnceReleased)
{
    std::optional<Context> second = secondContext();
    if (!second)
        GTEST_SKIP() << "one context a process in standalone mode";
    const Device theirs = second->getDevices().at(0);
    const Node theirNode = nodesOf(theirs).at(0);

    context.requestControl(device);
    expectFailure<TimeoutException>([&] { second->requestControl(theirs, 0); }, "timeout");
    expectFailure<TimeoutException>([&] { second->requestControl(theirNode, 0); }, "timeout");
    expectFailure<TimeoutException>([&] { second->requestControl(theirNode, 350); }, "timeout");

    context.releaseControl(device);
    second->requestControl(theirs, 0);
    expectFailure<TimeoutException>([&] { context.requestControl(node, 0); }, "timeout");
    second->releaseControl(theirs);
}

// Counts the samples of a node that reach the context's loop.
class SampleCount : public EventHandler<DepthNode, DepthNode::NewSampleReceived2Data>
{
public:
    explicit SampleCount(std::atomic<int>* count)
        : m_count(count)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const SampleCount*>(other);
        return same && same->m_count == m_count;
    }

    void invoke(DepthNode, DepthNode::NewSampleReceived2Data) override { ++*m_count; }

private:
    std::atomic<int>* m_count;
};

// A thread that waits for control of a node another context holds leaves the connection to the program's
// other threads: while it waits (the holder lets go only after the checks), a call of another thread
// completes and the loop goes on receiving the node's samples; then it gets control. Standalone calls share
// no connection.
TEST_P(ContextMethods, AControlWaitLeavesTheConnectionToTheOtherThreadsAndTheSamples)
{
    std::optional<Context> second = secondContext();
    if (!second)
        GTEST_SKIP() << "a wait through the server";
    DepthNode depth = nodeOf<DepthNode>();
    Node theirs;
    for (const Node& candidate : nodesOf(second->getDevices().at(0))) {
        if (candidate.is<DepthNode>())
            theirs = candidate;
    }
    ASSERT_TRUE(theirs.isSet());
    second->requestControl(theirs, 0);

    const KitDepthConfiguration& configuration = kitDepthConfigurations[kitDefaultDepthConfiguration[0]];
    FrameSourceScript frames;
    frames.framesPerSecond = 30.0;
    frames.content = rawDepthStream(configuration.fourCC, 320, 240, kitDepthScene(FRAME_FORMAT_QVGA));
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
    std::atomic<int> samples{0};
    depth.newSampleReceived2Event().connect(new SampleCount(&samples));
    context.registerNode(depth);

    // The rounds are the timed request.
    constexpr std::int32_t round = KVR::methodID(KVR::MethodClass::Context, "requestControl", "Node, int");
    const int roundsBefore = SentMethods::count(round);
    std::atomic<bool> granted{false};
    std::exception_ptr waitFailure;
    std::thread waiter;
    std::thread checks([&] {
        // The loop runs and samples arrive before the wait begins.
        EXPECT_TRUE(eventually([&] { return samples.load() >= 3; }));
        waiter = std::thread([&] {
            try {
                context.requestControl(Node(depth), -1);
                granted = true;
            } catch (...) {
                waitFailure = std::current_exception();
            }
        });
        // The wait has begun in the server, and asked again after a round not granted.
        EXPECT_TRUE(eventually([&] { return SentMethods::count(round) > roundsBefore + 1; }));
        std::size_t registered = 0;
        EXPECT_NO_THROW(registered = context.getRegisteredNodes().size());
        EXPECT_EQ(registered, 1u);
        const int seen = samples.load();
        EXPECT_TRUE(eventually([&] { return samples.load() >= seen + 10; }));
        EXPECT_FALSE(granted.load());
        second->releaseControl(theirs);
        waiter.join();
        EXPECT_NO_THROW(context.quit());
    });
    runStreaming();
    checks.join();
    context.unregisterNode(depth);
    depth.newSampleReceived2Event().disconnect(new SampleCount(&samples));
    ScriptedFrameSource::clear();
    if (waitFailure)
        std::rethrow_exception(waitFailure);
    EXPECT_TRUE(granted.load());
    context.releaseControl(Node(depth));
}

// What a request of control refused while another context holds the node leaves in the server's log: its
// time-out once for the same asker, subject and holding, whatever the time-out (a wait's rounds are
// requests of 0, 100 ms apart), and again for a new wait (more than 250 ms after the server answered the
// asker's last request), another holding, or a node of the device after the device itself; a device
// request that fails on the node gives back the nodes it took and releases none it never had. Each row
// asks from a context of its own. A standalone process has one context, whose requests never find another
// holder.
TEST_P(ContextMethods, ARefusedRequestOfControlLogsItsTimeOutOnceAWaitAndNoRelease)
{
    if (!clientMode())
        GTEST_SKIP() << "one context a process in standalone mode";
    const Node held = nodeOf<DepthNode>();
    context.requestControl(held);
    const auto countLines = [&](const std::string& text) {
        int lines = 0;
        for (const LogEntry& entry : log.entries())
            lines += entry.text == text;
        return lines;
    };
    const std::string timeOutLine = "\"Kestravion::TimeoutException\" thrown";
    const std::string releaseLine =
            "\"Kestravion::ArgumentException\" thrown: node, context does not have control over the node";
    constexpr std::int32_t timedNode =
            KVR::methodID(KVR::MethodClass::Context, "requestControl", "Node, int");

    using Ask = std::function<void(Context & asker, const Device& theirs, const Node& theirNode)>;
    const auto timesOut = [](auto request) {
        return [request](Context& asker, const Device& theirs, const Node& theirNode) {
            expectFailure<TimeoutException>([&] { request(asker, theirs, theirNode); }, "timeout");
        };
    };
    const auto nodeTimesOut = [](Context& asker, const Node& theirNode, int timeoutMs) {
        expectFailure<TimeoutException>([&] { asker.requestControl(theirNode, timeoutMs); }, "timeout");
    };
    const auto deviceTimesOut = [](Context& asker, const Device& theirs, int timeoutMs) {
        expectFailure<TimeoutException>([&] { asker.requestControl(theirs, timeoutMs); }, "timeout");
    };
    // Two requests of the node that both time out, the second the given time after the first's answer.
    const auto twoTimeOutsApart = [nodeTimesOut](int firstMs, std::chrono::milliseconds apart, int secondMs) {
        return [=](Context& asker, const Device&, const Node& theirNode) {
            nodeTimesOut(asker, theirNode, firstMs);
            std::this_thread::sleep_for(apart);
            nodeTimesOut(asker, theirNode, secondMs);
        };
    };
    struct LogRow
    {
        const char* name;
        Ask before; // not counted
        Ask counted;
        int timeOutLines;
    };
    const LogRow rows[] = {
            {"a single try of 0 on the node",
             {},
             timesOut([](Context& c, const Device&, const Node& n) { c.requestControl(n, 0); }),
             1},
            {"a 1 s wait on the node",
             {},
             timesOut([](Context& c, const Device&, const Node& n) { c.requestControl(n, 1000); }),
             1},
            {"the same wait right after a failed try of the node",
             timesOut([](Context& c, const Device&, const Node& n) { c.requestControl(n, 0); }),
             timesOut([](Context& c, const Device&, const Node& n) { c.requestControl(n, 1000); }), 0},
            {"a 1 s wait on the device",
             {},
             timesOut([](Context& c, const Device& d, const Node&) { c.requestControl(d, 1000); }),
             1},
            {"one 200 ms request of the device",
             {},
             timesOut([](Context& c, const Device& d, const Node&) { c.requestControl(d, 200); }),
             1},
            {"two waits that both time out, half a second apart, under one holding",
             {},
             twoTimeOutsApart(300, std::chrono::milliseconds(500), 300),
             2},
            // The holder lets go and takes the node again between the wait's first two rounds.
            {"a wait that meets two holdings",
             {},
             [&](Context& c, const Device&, const Node& n) {
                 SentMethods::afterNextAnswer(timedNode, [&] {
                     EXPECT_NO_THROW(context.releaseControl(held));
                     EXPECT_NO_THROW(context.requestControl(held));
                 });
                 nodeTimesOut(c, n, 1000);
                 SentMethods::afterNextAnswer(timedNode, {}); // in case no round was answered
             },
             2},
            {"the node held by the context whose hold of the device was logged",
             [&](Context& c, const Device& d, const Node&) {
                 context.releaseControl(held);
                 context.requestControl(device);
                 deviceTimesOut(c, d, 0);
             },
             [&](Context& c, const Device& d, const Node&) {
                 context.releaseControl(device);
                 context.requestControl(held);
                 deviceTimesOut(c, d, 0);
             },
             1},
            {"a single try of 0, then a wait 100 ms later",
             {},
             twoTimeOutsApart(0, std::chrono::milliseconds(100), 300),
             1},
            // The holder lets go once the server has refused a round of the wait.
            {"a wait granted once the holder lets go",
             {},
             [&](Context& c, const Device&, const Node& n) {
                 const int roundsBefore = SentMethods::count(timedNode);
                 std::thread holder([&] {
                     EXPECT_TRUE(
                             eventually([&] { return SentMethods::count(timedNode) > roundsBefore + 1; }));
                     context.releaseControl(held);
                 });
                 EXPECT_NO_THROW(c.requestControl(n));
                 holder.join();
                 c.releaseControl(n);
             },
             1},
    };
    for (const LogRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<Context> asker = secondContext();
        const Device theirs = asker->getDevices().at(0);
        Node theirNode;
        for (const Node& candidate : nodesOf(theirs)) {
            if (candidate.is<DepthNode>())
                theirNode = candidate;
        }
        if (row.before)
            row.before(*asker, theirs, theirNode);
        const int timeOutsBefore = countLines(timeOutLine);
        const int releasesBefore = countLines(releaseLine);
        row.counted(*asker, theirs, theirNode);
        EXPECT_EQ(countLines(timeOutLine) - timeOutsBefore, row.timeOutLines);
        EXPECT_EQ(countLines(releaseLine) - releasesBefore, 0);
    }
}

TEST_P(ContextMethods, ReportsTheServerVersionOnlyThroughAServer)
{
    if (clientMode())
        EXPECT_EQ(context.getServerVersion(), Version(1, 9, 0, 5));
    else
        expectFailure<InvalidOperationException>([&] { context.getServerVersion(); },
                                                 "current context is a standalone context");
}

// Nothing registered: start and stop have nothing to do, and doing either twice raises nothing.
TEST_P(ContextMethods, StartsAndStopsWithNothingRegistered)
{
    context.stopNodes();
    context.startNodes();
    context.startNodes();
    context.stopNodes();
    context.stopNodes();
    EXPECT_TRUE(context.getRegisteredNodes().empty());
}

KESTRAVION_TWO_MODES(ContextMethods);

} // namespace
} // namespace Kestravion::Test
