// The sample dispatch of a context over test nodes: newest sample wins, one conversion shared by two
// contexts, dropped counts, failures of a processor or a delivery, and the generator thread.
#include "core/ScriptedNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/context/NewSampleReceivedEventsGenerator.h"
#include "core/nodes/NodeServerLocks.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Kestravion::Test {
namespace {

using ProcessorCall = RecordingDataProcessor::Call;
using Delivery = ScriptedNodeServer::Delivery;

// Two contexts of a process that runs the cameras itself, one test node registered on both and streaming
// for both. Shared memory for the processor's output is the process's own and goes at the end.
class SampleDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedMemory = std::make_unique<SharedMemoryScope>();
        first = std::make_unique<Core::ContextServer>();
        second = std::make_unique<Core::ContextServer>();
        node = Utils::SmartPtr<ScriptedNodeServer>(new ScriptedNodeServer);
        for (Core::ContextServer* context : {first.get(), second.get()}) {
            context->registerNode(node.get());
            node->setStreaming(context, true);
        }
    }

    void TearDown() override
    {
        first.reset();
        second.reset();
        node = {};
        sharedMemory.reset();
    }

    // One pass of the generator, on the test's thread: false when the dispatch found no sample.
    bool pass(Core::ContextServer& context)
    {
        try {
            context.dispatchSamples();
        } catch (const TimeoutException&) {
            return false;
        }
        for (const auto& registered : context.getRegisteredNodes())
            registered->deliver(&context);
        return true;
    }

    std::unique_ptr<SharedMemoryScope> sharedMemory;
    std::unique_ptr<Core::ContextServer> first;
    std::unique_ptr<Core::ContextServer> second;
    Utils::SmartPtr<ScriptedNodeServer> node;
};

TEST_F(SampleDispatch, ThreeQueuedEventsGiveOneProcessingOfTheNewest)
{
    for (int frame = 1; frame <= 3; ++frame)
        ASSERT_TRUE(node->offer(frame));
    ASSERT_TRUE(pass(*first));
    EXPECT_EQ(node->processor().calls(), (std::vector<ProcessorCall>{{3, true}}));
    EXPECT_EQ(node->deliveries(first.get()), (std::vector<Delivery>{{3, 0, 0}}));
    EXPECT_TRUE(first->getEventQueue()->isEmpty());
    EXPECT_EQ(node->freeSampleCount(), ScriptedNodeServer::samples);
    EXPECT_EQ(node->returnedTwice(), 0);
}

TEST_F(SampleDispatch, EachFrameIsConvertedOnceAndTheOtherContextSharesIt)
{
    ASSERT_TRUE(node->offer(1));
    ASSERT_TRUE(pass(*first));
    ASSERT_TRUE(pass(*second));
    ASSERT_TRUE(node->offer(2));
    ASSERT_TRUE(pass(*second));
    ASSERT_TRUE(pass(*first));

    EXPECT_EQ(node->processor().calls(),
              (std::vector<ProcessorCall>{{1, true}, {1, false}, {2, true}, {2, false}}));
    for (Core::ContextServer* context : {first.get(), second.get()})
        EXPECT_EQ(node->deliveries(context), (std::vector<Delivery>{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(node->freeSampleCount(), ScriptedNodeServer::samples);
    EXPECT_EQ(node->returnedTwice(), 0);
}

// The shared description is only for a context that has not had that frame yet.
TEST_F(SampleDispatch, AFrameAlreadyHadIsNotTakenAgainFromTheLastSample)
{
    ASSERT_TRUE(node->offer(1));
    ASSERT_TRUE(pass(*first));
    ASSERT_TRUE(pass(*second));
    second->getEventQueue()->postPurging(std::make_unique<Core::NewSampleEvent>(node.get(), 1000));
    EXPECT_FALSE(pass(*second));
    EXPECT_EQ(node->processor().calls().size(), 2u);
}

TEST_F(SampleDispatch, AContextWithoutSamplesTimesOutAfterItsWait)
{
    Core::ContextServer lonely;
    EXPECT_THROW(lonely.dispatchSamples(), TimeoutException);
}

TEST_F(SampleDispatch, AtFiveWaitingEventsANodesBacklogIsPurgedAndTheNewestStillWins)
{
    for (int frame = 1; frame <= 6; ++frame)
        ASSERT_TRUE(node->offer(frame));
    EXPECT_EQ(first->getEventQueue()->size(), 1u);
    ASSERT_TRUE(pass(*first));
    EXPECT_EQ(node->deliveries(first.get()), (std::vector<Delivery>{{6, 0, 0}}));
}

// A context whose dispatch, once it waits for its next event, stays in that wait until the test lets it go
// on.
class HeldWaitContext : public Core::ContextServer
{
public:
    // True once a dispatch waits; false when none came to its wait.
    bool waitReached()
    {
        return eventually([this] { return m_waiting.load(); });
    }

    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_goOn = true;
        }
        m_changed.notify_all();
    }

protected:
    std::unique_ptr<Core::CoreEvent> awaitEvent(int timeoutMs) override
    {
        m_waiting = true;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return m_goOn; });
        }
        return ContextServer::awaitEvent(timeoutMs);
    }

private:
    std::atomic<bool> m_waiting{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_goOn = false;
};

// A third context on the node, whose dispatch has had frame 1 and is held in its wait for the next frame
// on its own thread.
class HeldDispatch : public SampleDispatch
{
protected:
    void SetUp() override
    {
        SampleDispatch::SetUp();
        waiting = std::make_unique<HeldWaitContext>();
        waiting->registerNode(node.get());
        node->setStreaming(waiting.get(), true);
        ASSERT_TRUE(node->offer(1));
        ASSERT_TRUE(pass(*waiting));
        waiter = std::thread([this] { passed = pass(*waiting); });
        ASSERT_TRUE(waiting->waitReached());
    }

    void TearDown() override
    {
        waiting->letGo();
        if (waiter.joinable())
            waiter.join();
        node->setStreaming(waiting.get(), false);
        waiting->unregisterNode(node.get());
        waiting.reset();
        SampleDispatch::TearDown();
    }

    std::unique_ptr<HeldWaitContext> waiting;
    std::thread waiter;
    std::atomic<bool> passed{false};
};

// While one context's dispatch waits for the node's next frame, the node is the others': another context's
// dispatch of a frame already read and a setter of the node's processor both complete meanwhile, and the
// waiting dispatch still gets the next frame.
TEST_F(HeldDispatch, WhileADispatchWaitsForAFrameTheNodeServesTheOthers)
{
    auto other = std::async(std::launch::async, [&] { return pass(*first); });
    auto setter = std::async(std::launch::async, [&] {
        const Core::DataProcessorHold hold(*node);
        return hold.processor() != nullptr;
    });
    const bool bothDone = eventually([&] {
        using namespace std::chrono_literals;
        return other.wait_for(0s) == std::future_status::ready &&
               setter.wait_for(0s) == std::future_status::ready;
    });
    waiting->letGo();
    ASSERT_TRUE(node->offer(2));
    waiter.join();

    EXPECT_TRUE(bothDone) << "another context's dispatch and a setter waited for the waiting dispatch";
    EXPECT_TRUE(other.get());
    EXPECT_TRUE(setter.get());
    EXPECT_TRUE(passed);
    EXPECT_EQ(node->deliveries(first.get()), (std::vector<Delivery>{{1, 0, 0}}));
    EXPECT_EQ(node->deliveries(waiting.get()), (std::vector<Delivery>{{1, 0, 0}, {2, 0, 0}}));
}

// The context's stream stops while its dispatch waits, after the wait took the event of the next frame (here
// the event is still queued, as if the stop had removed the others): the dispatch takes no frame, so the
// context holds none of the processor's buffers once the stop has released it.
TEST_F(HeldDispatch, AStopDuringTheWaitLeavesTheContextWithoutAFrame)
{
    ASSERT_TRUE(node->offer(2));
    node->setStreaming(waiting.get(), false);
    {
        const Core::DataProcessorHold hold(*node);
        hold.processor()->releaseContext(waiting.get());
    }
    waiting->letGo();
    waiter.join();

    EXPECT_FALSE(passed);
    EXPECT_EQ(node->getHeldBufferIndex(waiting.get()), -1);
    EXPECT_EQ(node->deliveries(waiting.get()), (std::vector<Delivery>{{1, 0, 0}}));
}

struct DroppedCase
{
    const char* name;
    std::vector<int> frames;
    std::vector<Delivery> expected;
};

class DroppedCounts : public SampleDispatch, public ::testing::WithParamInterface<DroppedCase>
{};

TEST_P(DroppedCounts, CountTheFramesAContextMissedBetweenItsSamples)
{
    for (int frame : GetParam().frames) {
        ASSERT_TRUE(node->offer(frame));
        ASSERT_TRUE(pass(*first));
    }
    EXPECT_EQ(node->deliveries(first.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
        Frames, DroppedCounts,
        ::testing::Values(DroppedCase{"Consecutive", {1, 2, 3}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
                          DroppedCase{"GapOfTwo", {1, 2, 5}, {{1, 0, 0}, {2, 0, 0}, {5, 2, 2}}},
                          DroppedCase{"GapsAddUp", {1, 3, 7}, {{1, 0, 0}, {3, 1, 1}, {7, 3, 4}}},
                          DroppedCase{"OlderCounterLeavesThem",
                                      {1, 2, 5, 4},
                                      {{1, 0, 0}, {2, 0, 0}, {5, 2, 2}, {4, 2, 2}}},
                          DroppedCase{"EqualCounterLeavesThem", {1, 4, 4}, {{1, 0, 0}, {4, 2, 2}}},
                          DroppedCase{"FirstSampleCountsNothing", {9}, {{9, 0, 0}}}),
        [](const auto& info) { return std::string(info.param.name); });

// A frame the processor refuses (a conversion that fails, an image of another size) is one the context
// does not get: the next sample's dropped count takes it in.
TEST_F(SampleDispatch, AFrameWhoseConversionLeavesTheRecordNotReadyCountsAsDropped)
{
    node->processor().notReady = [](int frameCounter) { return frameCounter == 2; };
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(node->offer(frame));
        ASSERT_TRUE(pass(*first));
    }
    EXPECT_EQ(node->deliveries(first.get()), (std::vector<Delivery>{{1, 0, 0}, {3, 1, 1}}));
    EXPECT_EQ(node->freeSampleCount(), ScriptedNodeServer::samples);
}

TEST_F(SampleDispatch, ContextWithoutEntryHasNoDroppedCounts)
{
    Core::ContextServer stranger;
    int cumulative = 0;
    int last = 0;
    node->getDroppedSampleCounts(&stranger, &cumulative, &last);
    EXPECT_EQ(cumulative, -1);
    EXPECT_EQ(last, -1);
}

TEST_F(SampleDispatch, AThrowingProcessorLosesThatFrameOnlyAndItsSampleGoesBack)
{
    node->processor().failure = [](Calc::RawFrame&) { throw std::runtime_error("conversion failed"); };
    ASSERT_TRUE(node->offer(1));
    EXPECT_NO_THROW(first->dispatchSamples());
    EXPECT_EQ(node->freeSampleCount(), ScriptedNodeServer::samples);

    node->processor().failure = nullptr;
    ASSERT_TRUE(node->offer(2));
    ASSERT_TRUE(pass(*first));
    EXPECT_EQ(node->deliveries(first.get()).back().frameCounter, 2);
    EXPECT_EQ(node->returnedTwice(), 0);
}

// The output buffer of a frame is held once by every context whose latest sample it is, and is reused only
// when nobody holds it.
TEST_F(SampleDispatch, AnOutputBufferIsHeldByEveryContextWhoseLatestFrameItHolds)
{
    RecordingDataProcessor& processor = node->processor();
    ASSERT_TRUE(node->offer(1));
    ASSERT_TRUE(pass(*first));
    ASSERT_TRUE(pass(*second));
    EXPECT_EQ(processor.getBufferUsers(0), 2);
    EXPECT_EQ(node->getHeldBufferIndex(first.get()), 0);
    EXPECT_EQ(node->getHeldBufferIndex(second.get()), 0);

    ASSERT_TRUE(node->offer(2));
    ASSERT_TRUE(pass(*first)); // the second context still reads buffer 0: frame 2 goes to buffer 1
    EXPECT_EQ(processor.getBufferUsers(0), 1);
    EXPECT_EQ(processor.getBufferUsers(1), 1);
    EXPECT_EQ(node->getLastSample()->getOutputBufferIndex(), 1);
    ASSERT_TRUE(pass(*second));
    EXPECT_EQ(processor.getBufferUsers(0), 0);
    EXPECT_EQ(processor.getBufferUsers(1), 2);

    EXPECT_EQ(processor.releaseContext(first.get()), 0);
    EXPECT_EQ(processor.getBufferUsers(1), 1);
    EXPECT_EQ(processor.releaseContext(nullptr), -1);
}

struct PoolCase
{
    int count;
    int size;
    int result;
    friend std::ostream& operator<<(std::ostream& out, const PoolCase& c)
    {
        return out << c.count << " buffers of " << c.size << " bytes";
    }
};

class DataProcessorPool : public SampleDispatch, public ::testing::WithParamInterface<PoolCase>
{};

TEST_P(DataProcessorPool, HoldsOneToSixteenBuffersOfSomeBytes)
{
    RecordingDataProcessor& processor = node->processor();
    EXPECT_EQ(processor.allocateBuffers(GetParam().count, GetParam().size), GetParam().result);
    EXPECT_EQ(processor.getBufferSize(), GetParam().result == 0 ? GetParam().size : 0);
    EXPECT_EQ(processor.getBuffer(0), nullptr); // mapped on first use only
    EXPECT_EQ(processor.getBuffer(-1), nullptr);
    EXPECT_EQ(processor.getBuffer(GetParam().count), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DataProcessorPool,
                         ::testing::Values(PoolCase{1, 1, 0}, PoolCase{16, 64, 0}, PoolCase{0, 64, -1},
                                           PoolCase{17, 64, -1}, PoolCase{-1, 64, -1}, PoolCase{4, 0, -1},
                                           PoolCase{4, -8, -1}));

TEST_F(SampleDispatch, TheBaseProcessorRefusesEveryKindsSettings)
{
    RecordingDataProcessor& processor = node->processor();
    EXPECT_THROW(processor.setProcessorData(DepthProcessorData{}), NotSupportedException);
    EXPECT_THROW(processor.updateProcessorData(DepthProcessorData{}), NotSupportedException);
    EXPECT_THROW(processor.setColorSettings(0, 640, 480, 0), NotSupportedException);
    EXPECT_THROW(processor.setAudioSettings(1.0f, 0), NotSupportedException);
}

// The generator on its own thread: it delivers what the node offers, goes on after a delivery that throws,
// and stops delivering once stopped.
TEST_F(SampleDispatch, GeneratorDeliversGoesOnAfterAFailedDeliveryAndStops)
{
    Core::NewSampleReceivedEventsGenerator generator(first.get());
    EXPECT_NE(generator.getThreadName().find("NsrEventGenerator ["), std::string::npos);
    generator.start();
    ASSERT_TRUE(node->offer(1));
    ASSERT_TRUE(eventually([&] { return node->deliveries(first.get()).size() == 1; }));

    node->failingDelivery = true;
    const int attempts = node->deliveryAttempts;
    ASSERT_TRUE(node->offer(2));
    ASSERT_TRUE(eventually([&] { return node->deliveryAttempts > attempts; }));
    EXPECT_EQ(node->deliveries(first.get()).size(), 1u);
    node->failingDelivery = false;
    ASSERT_TRUE(node->offer(3));
    ASSERT_TRUE(eventually([&] {
        const auto delivered = node->deliveries(first.get());
        return !delivered.empty() && delivered.back().frameCounter == 3;
    }));

    // A pass under way may still finish; then the thread waits for a start, and a frame offered meanwhile
    // waits for the next dispatch.
    generator.stop();
    EXPECT_FALSE(generator.isActive());
    ASSERT_TRUE(eventually([&] { return generator.isParked(); }));
    const std::size_t processed = node->processor().calls().size();
    const std::size_t delivered = node->deliveries(first.get()).size();
    ASSERT_TRUE(node->offer(4));
    ASSERT_TRUE(pass(*first));
    EXPECT_EQ(node->processor().calls().size(), processed + 1);
    EXPECT_EQ(node->deliveries(first.get()).size(), delivered + 1);
    EXPECT_EQ(node->deliveries(first.get()).back().frameCounter, 4);
}

// With two contexts reading one node as fast as they can, every frame read after a context's first sample
// is either delivered to it or counted as dropped for it.
TEST_F(SampleDispatch, DeliveredPlusDroppedAccountForEveryFrameOfEachContext)
{
    constexpr int frames = 400;
    Core::NewSampleReceivedEventsGenerator firstGenerator(first.get());
    Core::NewSampleReceivedEventsGenerator secondGenerator(second.get());
    firstGenerator.start();
    secondGenerator.start();
    for (int frame = 1; frame <= frames; ++frame) {
        ASSERT_TRUE(eventually([&] { return node->offer(frame); }));
        // Paces the frames, so that both generators keep up with some of them.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (Core::ContextServer* context : {first.get(), second.get()}) {
        ASSERT_TRUE(eventually([&] {
            const auto delivered = node->deliveries(context);
            return !delivered.empty() && delivered.back().frameCounter == frames;
        }));
    }
    firstGenerator.stop();
    secondGenerator.stop();

    for (Core::ContextServer* context : {first.get(), second.get()}) {
        const std::vector<Delivery> delivered = node->deliveries(context);
        const int framesAfterFirst = delivered.back().frameCounter - delivered.front().frameCounter;
        EXPECT_EQ(static_cast<int>(delivered.size()) - 1 + delivered.back().cumulativeDropped,
                  framesAfterFirst);
    }
    const auto calls = node->processor().calls();
    const auto conversions =
            std::count_if(calls.begin(), calls.end(), [](const ProcessorCall& c) { return c.converted; });
    std::set<int> distinct;
    for (const ProcessorCall& call : calls) {
        if (call.converted)
            distinct.insert(call.frameCounter);
    }
    EXPECT_EQ(static_cast<std::size_t>(conversions), distinct.size()); // no frame converted twice
    EXPECT_EQ(node->returnedTwice(), 0);
}

// A camera plugged in again: its new node is registered while a pass waits for the other nodes, and streams
// on. The pass must end so that the next one selects the new node, however steadily its events come.
TEST_F(SampleDispatch, ANodeRegisteredWhileAPassWaitsIsServedByTheNextPass)
{
    using namespace std::chrono_literals;
    const auto late = Utils::SmartPtr<ScriptedNodeServer>(new ScriptedNodeServer);
    std::atomic<bool> ended{false};
    const int selections = node->selections;
    std::thread waiting([&] {
        try {
            first->dispatchSamples();
        } catch (const TimeoutException&) {
            // Only when the new node's events stopped first.
        }
        ended = true;
    });
    // The pass has selected the nodes it serves and waits for their events.
    ASSERT_TRUE(eventually([&] { return node->selections > selections; }));
    first->registerNode(late.get());
    late->setStreaming(first.get(), true);
    int frame = 0;
    const bool endedWhileStreaming = within(5s, [&] {
        late->offer(++frame);
        // Paces the new node's steady events.
        std::this_thread::sleep_for(5ms);
        return ended.load();
    });
    waiting.join();
    EXPECT_TRUE(endedWhileStreaming);

    ASSERT_TRUE(late->offer(++frame));
    ASSERT_TRUE(pass(*first));
    ASSERT_FALSE(late->deliveries(first.get()).empty());
    EXPECT_EQ(late->deliveries(first.get()).back().frameCounter, frame);
    late->setStreaming(first.get(), false);
    first->unregisterNode(late.get());
}

} // namespace
} // namespace Kestravion::Test
