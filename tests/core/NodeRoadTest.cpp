// Tests of the node road's first step over the camera kit's depth plug-in: frame reads into pooled samples,
// the newest-sample slot, the posting into context queues, stops at every point of a read, suspension,
// and the start and stop tasks.
#include "core/KitNodeServer.h"
#include "core/context/ContextServer.h"
#include "core/nodes/NewSampleEvent.h"
#include "core/nodes/NodeServerLocks.h"
#include "core/nodes/Task.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/counting/MakeCounted.h"
#include "kit/support/CameraKitTest.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

constexpr int frameBytes = 1000;

// Frame k is frameBytes bytes of the value k + 1, so a sample shows which read filled it.
FrameSourceScript numberedFrames(std::map<int, FrameOutcome> outcomes = {}, double framesPerSecond = 100.0)
{
    FrameSourceScript script;
    script.framesPerSecond = framesPerSecond;
    script.content = [](int index, long long) {
        return std::vector<unsigned char>(frameBytes, static_cast<unsigned char>(index + 1));
    };
    script.outcomes = std::move(outcomes);
    return script;
}

int firstByte(const Core::Sample& sample)
{
    return static_cast<const unsigned char*>(sample.getRawBuffer())[0];
}

int readCalls()
{
    return static_cast<int>(BackendRecord::calls(BackendOperation::ReadBuffer).size());
}

// Reads begun and not yet returned, while the frame source serves them.
int readsInFlight()
{
    return readCalls() - static_cast<int>(ScriptedFrameSource::reads(IMPL_TYPE_VIDEO_DEVICE).size());
}

// Runs of the streamer that left their reads. A run gives its thread's back-end state back once it reads no
// more, just before it parks until the node resumes or stops; a run that returned without parking would
// begin again at once and leave its reads again.
int streamerRunsLeft()
{
    return static_cast<int>(BackendRecord::calls(BackendOperation::ThreadUninitialize).size());
}

// One kit depth node with its contexts; at the end every stream stopped, the node closed and the frame
// source forgotten.
class Road
{
public:
    Road()
        : m_node(Utils::makeCounted<KitNodeServer>(m_record))
    {}
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    ~Road()
    {
        try {
            m_node->stopStreaming(nullptr);
        } catch (const Exception& failure) {
            ADD_FAILURE() << "stop at the end: " << failure.what();
        }
        m_node->close();
        ScriptedFrameSource::clear();
        for (auto& context : m_contexts) {
            while (context->getEventQueue()->tryPop()) {
            }
        }
        EXPECT_EQ(m_record.faults(), 0) << "a raw buffer was freed twice or never made";
    }

    // Opens the node over frames that the script describes and registers the first context.
    void open(FrameSourceScript script = numberedFrames())
    {
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, std::move(script));
        m_node->open();
        m_node->registerContext(context(0));
    }

    Core::ContextServer* context(std::size_t index)
    {
        while (m_contexts.size() <= index)
            m_contexts.push_back(std::make_unique<Core::ContextServer>());
        return m_contexts[index].get();
    }

    KitNodeServer& node() { return *m_node; }
    const RawBufferRecord& record() const { return m_record; }

    // The next sample the streamer keeps, with its reference; fails the test when none comes.
    Core::Sample* nextSample()
    {
        Core::Sample* sample = m_node->takeNewestSample(5000);
        EXPECT_NE(sample, nullptr);
        return sample;
    }

private:
    RawBufferRecord m_record;
    Utils::SmartPtr<KitNodeServer> m_node;
    std::vector<std::unique_ptr<Core::ContextServer>> m_contexts;
};

// Every knob of the kit reset before each case; a table's cases reset again for each row.
using NodeRoad = CameraKitTest;

TEST_F(NodeRoad, AFrameReachesTheNewestSampleAndEveryStreamingContextsQueue)
{
    Road road;
    road.open();
    road.node().registerContext(road.context(1));
    road.node().startStreaming(road.context(0));
    road.node().startStreaming(road.context(1));
    Core::Sample* sample = road.nextSample();
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(sample->getFrameCounter(), 1);
    EXPECT_EQ(sample->getDataSize(), frameBytes);
    // The sample holds the bytes of its own read: counters count reads that gave a frame.
    EXPECT_EQ(firstByte(*sample), sample->getFrameCounter());
    EXPECT_GT(sample->getTimeOfArrival(), 0);
    sample->release();
    for (std::size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(eventually([&] { return !road.context(index)->getEventQueue()->isEmpty(); }));
        std::unique_ptr<Core::CoreEvent> event(road.context(index)->getEventQueue()->tryPop());
        EXPECT_EQ(event->getCode(), Core::NewSampleEvent::code);
        EXPECT_EQ(event->getSource(), static_cast<Core::CoreEvent::Source*>(&road.node()));
    }
    // The second context shares the plug-in's stream.
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::StartStreaming).size(), 1u);
}

TEST_F(NodeRoad, AReadThatGaveNoFrameMakesNoSampleAndLeavesNoStaleBytes)
{
    const struct
    {
        const char* name;
        FrameOutcome outcome;
    } cases[] = {
            {"failure", FrameOutcome::failure()},
            {"byte count beyond the buffer", FrameOutcome::overlong(KitNodeServer::rawBufferSize)},
            {"nothing", FrameOutcome::nothingAfter(5ms)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraKit::reset();
        {
            Road road;
            // Reads 0 and 1 give no frame; read 2 is the first frame.
            road.open(numberedFrames({{0, c.outcome}, {1, c.outcome}}));
            road.node().startStreaming(road.context(0));
            Core::Sample* sample = road.nextSample();
            ASSERT_NE(sample, nullptr);
            // Frame n came from read n + 1 (reads count from 0): the two empty reads counted no frame
            // and left no bytes behind.
            EXPECT_EQ(firstByte(*sample), sample->getFrameCounter() + 2);
            EXPECT_EQ(sample->getDataSize(), frameBytes);
            sample->release();
        }
    }
}

TEST_F(NodeRoad, ABackEndThatFailsEveryReadIsReadAtABoundedPaceAndGivesNothing)
{
    const struct
    {
        const char* name;
        OperationScript script;
    } cases[] = {
            {"result -1",
             [] {
                 OperationScript script;
                 script.status = -1;
                 return script;
             }()},
            {"unknown result 2",
             [] {
                 OperationScript script;
                 script.status = 2;
                 return script;
             }()},
            {"plug-in failure", OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "read failed")},
            {"foreign failure", OperationScript().failsForeign("read broke")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraKit::reset();
        BackendRecord::clear();
        {
            WarningLog log(WarningLog::ExceptionLines::Skipped);
            Road road;
            road.open();
            ScriptedFrameSource::clear();
            BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::ReadBuffer, c.script);
            const auto started = std::chrono::steady_clock::now();
            road.node().startStreaming(road.context(0));
            // A back-off of 20 ms after each failed read: a spinning streamer would read six times at once.
            ASSERT_TRUE(eventually([] { return readCalls() >= 6; }));
            EXPECT_GE(std::chrono::steady_clock::now() - started, 5 * 20ms);
            EXPECT_EQ(road.node().takeNewestSample(0), nullptr);
            EXPECT_TRUE(road.context(0)->getEventQueue()->isEmpty());
        }
        BackendScript::clear();
    }
}

// The log lines that begin with text.
int linesStartingWith(const WarningLog& log, const std::string& text)
{
    int lines = 0;
    for (const LogEntry& entry : log.entries())
        lines += entry.text.rfind(text, 0) == 0 ? 1 : 0;
    return lines;
}

const std::string interrupted =
        "NodeServer: the stream of " + kitDepthNodeEvent().devicePath + " is interrupted: ";

// The end of the stream is the node's interruption, logged once.
TEST_F(NodeRoad, AReadThatEndsTheStreamStopsReadingWithoutSpinning)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    Road road;
    road.open();
    ScriptedFrameSource::clear();
    OperationScript ended;
    ended.status = 3;
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::ReadBuffer, ended);
    road.node().startStreaming(road.context(0));
    // The run that met the end parks after that one read; one that read on would never leave its reads.
    ASSERT_TRUE(eventually([] { return streamerRunsLeft() >= 1; }));
    EXPECT_EQ(streamerRunsLeft(), 1);
    EXPECT_EQ(readCalls(), 1);
    EXPECT_EQ(road.node().takeNewestSample(0), nullptr);
    const auto before = std::chrono::steady_clock::now();
    road.node().stopStreaming(road.context(0));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(road.record().frees(), Core::NodeServer::sampleCount);
    EXPECT_EQ(linesStartingWith(log, interrupted + "the device ended it"), 1);
}

TEST_F(NodeRoad, ASuspendedNodeWaitsWithoutReadingUntilItsStreamsRecover)
{
    Road road;
    road.open();
    road.node().startStreaming(road.context(0));
    ASSERT_TRUE(ScriptedFrameSource::waitForReads(IMPL_TYPE_VIDEO_DEVICE, 3));
    road.node().markSuspended();
    // Only a read that had passed the streamer's check before the suspension may still begin; then the
    // streamer parks.
    const int readsBegunWhenSuspended = readCalls();
    ASSERT_TRUE(eventually([] { return streamerRunsLeft() >= 1; }));
    EXPECT_EQ(streamerRunsLeft(), 1);
    const int reads = readCalls();
    EXPECT_LE(reads, readsBegunWhenSuspended + 1);
    EXPECT_EQ(readsInFlight(), 0);
    EXPECT_TRUE(road.node().isStreamingFor(road.context(0)));

    road.node().recoverStreaming();
    EXPECT_TRUE(eventually([&] { return readCalls() > reads + 2; }));
    Core::Sample* sample = road.nextSample();
    ASSERT_NE(sample, nullptr);
    sample->release();
}

// The node streaming for its first context, then the system suspended; the starts of its recovery fail as
// often as failures says, counted in tries.
void suspendWithFailingStarts(Road& road, int& tries, int failures)
{
    road.open();
    road.node().startStreaming(road.context(0));
    road.node().markSuspended();
    road.node().configureFailure = [&tries, failures] {
        if (++tries <= failures)
            throw PStreamingException::create("the camera is still asleep");
    };
}

// A start that fails on the way back from a system resume is tried again until it goes.
TEST_F(NodeRoad, ARecoveryThatFailsIsTriedAgainUntilTheStreamStarts)
{
    Road road;
    int tries = 0;
    suspendWithFailingStarts(road, tries, 3);
    road.node().recoverStreaming();
    EXPECT_EQ(tries, 4);
    EXPECT_TRUE(road.node().isStreamingFor(road.context(0)));
    EXPECT_FALSE(road.node().isStreamInterrupted());
    Core::Sample* sample = road.nextSample();
    ASSERT_NE(sample, nullptr);
    sample->release();
}

// Real time: a recovery that has not started the stream within 2 s ends with the stream stopped, reported
// once as interrupted; the application's next start streams again.
TEST_F(NodeRoad, ARecoveryThatCannotStartTheStreamReportsItInterruptedAfterTwoSeconds)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    Road road;
    int tries = 0;
    suspendWithFailingStarts(road, tries, std::numeric_limits<int>::max());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(road.node().recoverStreaming(), StreamingException);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_GT(tries, 1);
    EXPECT_EQ(linesStartingWith(log, interrupted + "it did not start again: the camera is still asleep"), 1);
    EXPECT_FALSE(road.node().isStreamingFor(road.context(0)));

    road.node().configureFailure = nullptr;
    road.node().startStreaming(road.context(0));
    Core::Sample* sample = road.nextSample();
    ASSERT_NE(sample, nullptr);
    sample->release();
}

TEST_F(NodeRoad, AnOlderSampleNoContextTookGoesBackToThePoolWhenANewerArrives)
{
    Road road;
    road.open();
    road.node().startStreaming(road.context(0));
    // Four samples: without the hand-back the streamer would stall after the fourth read.
    ASSERT_TRUE(ScriptedFrameSource::waitForReads(IMPL_TYPE_VIDEO_DEVICE, 10));
    Core::Sample* sample = road.nextSample();
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(sample->getFrameCounter(), 9);
    sample->release();
    road.node().stopStreaming(road.context(0));
    EXPECT_EQ(road.node().takeNewestSample(0), nullptr);
}

TEST_F(NodeRoad, AStalledContextsQueueHoldsAtMostFiveEventsOfTheNode)
{
    Road road;
    road.open();
    road.node().startStreaming(road.context(0));
    for (int reads = 6; reads <= 16; reads += 5) {
        ASSERT_TRUE(ScriptedFrameSource::waitForReads(IMPL_TYPE_VIDEO_DEVICE, reads));
        const std::size_t queued = road.context(0)->getEventQueue()->size();
        EXPECT_GE(queued, 1u);
        EXPECT_LE(queued, 5u);
    }
}

TEST_F(NodeRoad, AStopEndsAReadThatTimesOutAndAWaitForAFreeSample)
{
    const struct
    {
        const char* name;
        // Brings the streamer to the point where the stop meets it.
        std::function<void(Road&)> reach;
    } cases[] = {
            {"read that times out",
             [](Road& road) {
                 road.open(numberedFrames({{0, FrameOutcome::held(300ms)}}));
                 road.node().startStreaming(road.context(0));
                 ASSERT_TRUE(ScriptedFrameSource::waitForHeld(IMPL_TYPE_VIDEO_DEVICE, 1));
             }},
            {"wait for a free sample",
             [](Road& road) {
                 road.open();
                 road.node().startStreaming(road.context(0));
                 // The test keeps all four samples; the stop takes them back. With no read under way the
                 // streamer can only wait for a sample to read into.
                 for (int held = 0; held < Core::NodeServer::sampleCount; ++held)
                     ASSERT_NE(road.nextSample(), nullptr);
                 ASSERT_TRUE(eventually([] { return readsInFlight() == 0; }));
             }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraKit::reset();
        WarningLog log(WarningLog::ExceptionLines::Skipped);
        {
            Road road;
            c.reach(road);
            const auto before = std::chrono::steady_clock::now();
            road.node().stopStreaming(road.context(0));
            EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
            EXPECT_EQ(road.node().takeNewestSample(0), nullptr);
            EXPECT_EQ(road.record().frees(), Core::NodeServer::sampleCount);
            EXPECT_EQ(road.node().getAbandonedSampleCount(), 0);
        }
        for (const LogEntry& entry : log.entries())
            EXPECT_NE(entry.level, "ERROR:") << entry.text;
    }
}

TEST_F(NodeRoad, AStopGivesUpOnAReadThatNeverReturnsAndLeavesItsSampleAllocated)
{
    Road road;
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    road.open(numberedFrames({{0, FrameOutcome::held(20s)}}));
    road.node().setStreamerStopTimeout(200ms);
    road.node().startStreaming(road.context(0));
    ASSERT_TRUE(ScriptedFrameSource::waitForHeld(IMPL_TYPE_VIDEO_DEVICE, 1));
    const auto before = std::chrono::steady_clock::now();
    road.node().stopStreaming(road.context(0));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_EQ(road.node().getAbandonedSampleCount(), 1);
    EXPECT_EQ(road.record().frees(), Core::NodeServer::sampleCount - 1);
    bool logged = false;
    for (const LogEntry& entry : log.entries())
        logged =
                logged || (entry.level == "ERROR:" && entry.text.find("did not return") != std::string::npos);
    EXPECT_TRUE(logged);

    // Once the read returns, close frees its sample too.
    road.node().setStreamerStopTimeout(5s);
    ScriptedFrameSource::release(IMPL_TYPE_VIDEO_DEVICE);
    road.node().close();
    EXPECT_EQ(road.record().frees(), Core::NodeServer::sampleCount);
}

TEST_F(NodeRoad, EveryStopGivesBackAllFourSamplesOnce)
{
    Road road;
    road.open();
    road.node().registerContext(road.context(1));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        road.node().startStreaming(road.context(0));
        road.node().startStreaming(road.context(1));
        Core::Sample* kept = road.nextSample();
        ASSERT_NE(kept, nullptr);
        kept->addRef();
        road.node().stopStreaming(road.context(0));
        EXPECT_EQ(road.record().frees(), round * Core::NodeServer::sampleCount);
        // The last context's stop takes back even a sample a context still holds.
        road.node().stopStreaming(road.context(1));
        EXPECT_EQ(road.record().allocations(), (round + 1) * Core::NodeServer::sampleCount);
        EXPECT_EQ(road.record().frees(), (round + 1) * Core::NodeServer::sampleCount);
    }
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::StopStreaming).size(), 3u);
}

// The kit node with the removal sequence of the node servers as its close.
class RemovableKitNode : public KitNodeServer
{
public:
    using KitNodeServer::KitNodeServer;
    void close() override { closeForRemoval(); }
};

// A removal runs to its end whatever the plug-in's stop says (a camera that is gone fails it): the node is
// removed, its plug-in disposed and every sample freed, whether the context it streams for stops it while
// leaving it or the removal stops it itself.
TEST_F(NodeRoad, ARemovalEndsWhateverThePlugInsStopSays)
{
    const struct
    {
        const char* name;
        bool throughTheContext;
    } cases[] = {{"registered through its context", true}, {"registered on the node alone", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraKit::reset();
        WarningLog log(WarningLog::ExceptionLines::Skipped);
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, numberedFrames());
        RawBufferRecord record;
        Core::ContextServer context;
        const auto node = Utils::makeCounted<RemovableKitNode>(record);
        node->open();
        if (c.throughTheContext)
            context.registerNode(node.get());
        else
            node->registerContext(&context);
        node->startStreaming(&context);
        ASSERT_TRUE(ScriptedFrameSource::waitForReads(IMPL_TYPE_VIDEO_DEVICE, 2));
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::StopStreaming,
                        OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "the camera is gone"));
        node->markUnplugged();
        EXPECT_NO_THROW(node->close());
        EXPECT_THROW(node->checkExists(), InvalidOperationException);
        EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::Dispose).size(), 1u);
        EXPECT_EQ(record.frees(), record.allocations());
        EXPECT_TRUE(context.getRegisteredNodes().empty());
        ScriptedFrameSource::clear();
    }
}

// A context whose destruction, once begun, waits for the test's word: as a context's end waits for the
// manager lock that a removal holds.
class HeldUpContext : public Core::ContextServer
{
public:
    HeldUpContext(std::latch& begun, std::latch& goOn)
        : m_begun(begun)
        , m_goOn(goOn)
    {}
    ~HeldUpContext() override
    {
        m_begun.count_down();
        m_goOn.wait();
    }

private:
    std::latch& m_begun;
    std::latch& m_goOn;
};

// A node's removal leaves a context whose destruction has already begun without raising the change of its
// nodes to it: the raise's reference on the context would have brought it back, to be destroyed twice.
TEST_F(NodeRoad, ARemovalLeavesAContextOnItsWayOutWithoutRaisingToIt)
{
    RawBufferRecord record;
    const auto node = Utils::makeCounted<RemovableKitNode>(record);
    node->open();
    std::latch begun(1);
    std::latch goOn(1);
    auto context = Utils::makeCounted<HeldUpContext>(begun, goOn);
    context->registerNode(node.get());
    // It hears of its nodes from now on; a raise to it would register it in its own registry.
    context->setRunning(true);
    context->enableEvent(InterfaceEvents::PropertyChangedEvent::eventID, context.get(), true);
    std::jthread destroyer([&context] { context = {}; });
    begun.wait();

    node->close();
    {
        Core::ContextListsHold lists(*node);
        EXPECT_TRUE(lists.contexts().empty());
    }
    goOn.count_down();
    destroyer.join();
    EXPECT_THROW(node->checkExists(), InvalidOperationException);
}

// A start task's failure comes back from join as the public exception of its kind.
TEST_F(NodeRoad, AStartTaskReportsEveryKindOfFailureThroughJoin)
{
    using Throw = std::function<void()>;
    const struct
    {
        const char* name;
        // Set on the node before the task starts it.
        std::function<void(KitNodeServer&)> arrange;
        const std::type_info& expected;
        std::string message;
    } cases[] = {
            {"plug-in configuration failure",
             [](KitNodeServer&) {
                 NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::StartStreaming,
                                 OperationScript().fails(Plugin::PLUGIN_EXCEPTION_CONFIGURATION, "bad mode"));
             },
             typeid(ConfigurationException), "bad mode"},
            {"plug-in time-out",
             [](KitNodeServer&) {
                 NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::StartStreaming,
                                 OperationScript().fails(Plugin::PLUGIN_EXCEPTION_TIMEOUT, "slow"));
             },
             typeid(TimeoutException), "timeout"},
            {"plug-in failure of an unknown kind",
             [](KitNodeServer&) {
                 NodeScript::set(
                         IMPL_TYPE_DEPTH_NODE, NodeOperation::StartStreaming,
                         OperationScript().fails(static_cast<Plugin::PluginExceptionType>(42), "odd"));
             },
             typeid(InvalidOperationException), "odd"},
            {"foreign failure",
             [](KitNodeServer&) {
                 NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::StartStreaming,
                                 OperationScript().failsForeign("broken"));
             },
             typeid(InvalidOperationException), "broken"},
            {"public IO failure",
             [](KitNodeServer& node) {
                 node.configureFailure = Throw([] { throw PIOException::create("device gone"); });
             },
             typeid(IOException), "device gone"},
            {"public argument failure",
             [](KitNodeServer& node) {
                 node.configureFailure = Throw([] { throw PArgumentException::create("argument", "no"); });
             },
             typeid(ArgumentException), "argument \"argument\": no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraKit::reset();
        {
            WarningLog log(WarningLog::ExceptionLines::Skipped);
            Road road;
            road.open();
            c.arrange(road.node());
            const auto task =
                    Utils::makeCounted<Core::Task>(&road.node(), road.context(0), Core::Task::StartStreaming);
            try {
                task->join();
                ADD_FAILURE() << "join threw nothing";
            } catch (const Exception& failure) {
                EXPECT_EQ(typeid(failure), c.expected);
                EXPECT_EQ(failure.getMessage(), c.message);
            }
            EXPECT_FALSE(road.node().isStreamingFor(road.context(0)));
            // A failed plug-in start gives its samples back.
            EXPECT_EQ(road.record().frees(), road.record().allocations());
        }
    }
}

TEST_F(NodeRoad, StartAndStopTasksStreamTheNodeForTheirContext)
{
    Road road;
    road.open();
    const auto start =
            Utils::makeCounted<Core::Task>(&road.node(), road.context(0), Core::Task::StartStreaming);
    start->join();
    EXPECT_TRUE(road.node().isStreamingFor(road.context(0)));
    Core::Sample* sample = road.nextSample();
    ASSERT_NE(sample, nullptr);
    sample->release();
    const auto stop =
            Utils::makeCounted<Core::Task>(&road.node(), road.context(0), Core::Task::StopStreaming);
    stop->join();
    EXPECT_FALSE(road.node().isStreamingFor(road.context(0)));
    EXPECT_EQ(road.record().frees(), Core::NodeServer::sampleCount);
}

} // namespace
} // namespace Kestravion::Test
