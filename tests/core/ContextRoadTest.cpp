// The whole road of a context over the camera kit's depth node: the context starts its node with tasks, its
// generator dispatches what the streamer reads, two contexts share each converted frame, and every frame
// read after a context's first sample is delivered to it or counted as dropped.
#include "core/DeliveryRecord.h"
#include "core/KitNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/counting/MakeCounted.h"
#include "kit/support/CameraKitTest.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>

namespace Kestravion::Test {
namespace {

// The kit node, delivering into a record; its contexts' outputs say which frame they hold.
class RecordingKitNode : public KitNodeServer
{
public:
    using KitNodeServer::KitNodeServer;

    void deliver(Core::ContextServer* context) override { record.record(*this, context); }
    std::unique_ptr<DataBuffer> createDataBuffer(Core::ContextServer*) override
    {
        return std::make_unique<RecordedDataBuffer>();
    }

    DeliveryRecord record;
};

FrameSourceScript framesAt(double framesPerSecond)
{
    FrameSourceScript script;
    script.framesPerSecond = framesPerSecond;
    script.content = [](int index, long long) {
        return std::vector<unsigned char>(1000, static_cast<unsigned char>(index));
    };
    return script;
}

bool registeredOn(Core::NodeServer& node, Core::ContextServer* context)
{
    Core::ContextListsHold lists(node);
    return std::find(lists.contexts().begin(), lists.contexts().end(), context) != lists.contexts().end();
}

class ContextRoad : public CameraKitTest
{
protected:
    void TearDown() override
    {
        for (Core::ContextServer* context : {&first, &second})
            context->dispose();
        node->close();
        ScriptedFrameSource::clear();
        CameraKitTest::TearDown();
    }

    void startBoth()
    {
        for (Core::ContextServer* context : {&first, &second}) {
            context->registerNode(node.get());
            context->setRunning(true);
            context->startNodes();
        }
    }

    // Waits until a context has had some frames.
    bool deliveredAtLeast(Core::ContextServer& context, std::size_t count)
    {
        return eventually([&] { return node->record.deliveries(&context).size() >= count; });
    }

    SharedMemoryScope sharedMemory;
    RawBufferRecord buffers;
    Utils::SmartPtr<RecordingKitNode> node{Utils::makeCounted<RecordingKitNode>(buffers)};
    Core::ContextServer first;
    Core::ContextServer second;
};

TEST_F(ContextRoad, TwoContextsAccountForEveryFrameAndEachFrameIsConvertedOnce)
{
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, framesAt(200.0));
    node->open();
    startBoth();
    EXPECT_TRUE(first.isGeneratorActive());
    ASSERT_TRUE(deliveredAtLeast(first, 40));
    ASSERT_TRUE(deliveredAtLeast(second, 40));
    for (Core::ContextServer* context : {&first, &second})
        context->stopNodes();
    EXPECT_FALSE(first.isGeneratorActive());

    for (Core::ContextServer* context : {&first, &second}) {
        const auto delivered = node->record.deliveries(context);
        const int framesAfterFirst = delivered.back().frameCounter - delivered.front().frameCounter;
        EXPECT_EQ(static_cast<int>(delivered.size()) - 1 + delivered.back().cumulativeDropped,
                  framesAfterFirst);
    }
    const auto calls = static_cast<RecordingDataProcessor*>(node->getDataProcessor())->calls();
    std::set<int> converted;
    for (const auto& call : calls) {
        if (call.converted) {
            EXPECT_TRUE(converted.insert(call.frameCounter).second) << "frame " << call.frameCounter;
        }
    }
}

// The node keeps streaming for the second context meanwhile, so its frame counters run on: only the
// first context's counts start again.
TEST_F(ContextRoad, ARestartStartsTheDroppedCountsAgain)
{
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, framesAt(200.0));
    node->open();
    startBoth();
    ASSERT_TRUE(deliveredAtLeast(first, 10));
    first.stopNodes();
    // A pass under way when the generator stopped may still deliver; then the generator waits for a start.
    ASSERT_TRUE(eventually([&] { return first.isGeneratorParked(); }));
    const int lastBefore = node->record.deliveries(&first).back().frameCounter;
    first.startNodes();
    DeliveryRecord::Delivery firstAfter{};
    ASSERT_TRUE(eventually([&] {
        for (const auto& delivery : node->record.deliveries(&first)) {
            if (delivery.frameCounter > lastBefore) {
                firstAfter = delivery;
                return true;
            }
        }
        return false;
    }));
    EXPECT_GT(firstAfter.frameCounter, lastBefore + 1); // the second context's frames went on meanwhile
    EXPECT_EQ(firstAfter.dropped, 0);
    EXPECT_EQ(firstAfter.cumulativeDropped, 0);
}

// The generator stops before the nodes: passes starting again and again as the stopping node's frames end
// would compete with the stop for the node's data-buffer lock, which it needs.
TEST_F(ContextRoad, TheGeneratorStopsBeforeTheNodesDo)
{
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, framesAt(200.0));
    node->open();
    startBoth();
    ASSERT_TRUE(deliveredAtLeast(first, 10));
    auto* processor = static_cast<RecordingDataProcessor*>(node->getDataProcessor());
    // Written on the stop's task thread, read once stopNodes has joined it.
    std::optional<bool> generatorActive;
    processor->onReleaseContext = [&](Calc::ContextKey context) {
        if (context == &first)
            generatorActive = first.isGeneratorActive();
    };
    first.stopNodes();
    processor->onReleaseContext = {};
    ASSERT_TRUE(generatorActive);
    EXPECT_FALSE(*generatorActive);
}

using Throw = std::function<void()>;

// A start or stop of a context's nodes that fails is reported as the context says (a start's failure of
// its kind, after the failing phase rolled back; a stop's last failure as StreamingException), and whatever
// failed, no node streams for the context any more, no event of theirs waits in its queue, every sample is
// freed, and the next start and stop work.
TEST_F(ContextRoad, AFailedStartOrStopLeavesEveryNodeStoppedAndTheNextRoundWorks)
{
    const struct
    {
        const char* name;
        // On the context's two nodes, before the action.
        std::function<void(RecordingKitNode&, RecordingKitNode&)> arrange;
        // The action: stopNodes after a clean start, or startNodes.
        bool stopping;
        const std::type_info& expected;
        std::string message;
    } cases[] = {
            {"a plug-in stop fails",
             [](RecordingKitNode&, RecordingKitNode&) {
                 NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::StopStreaming,
                                 OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "stop failed"));
             },
             true, typeid(StreamingException), "stop failed"},
            {"two stops fail, the last one is reported",
             [](RecordingKitNode& a, RecordingKitNode& b) {
                 a.stopFailure = Throw([] { throw PIOException::create("A"); });
                 b.stopFailure = Throw([] { throw PConfigurationException::create("B"); });
             },
             true, typeid(StreamingException), "B"},
            {"a start fails and its phase rolls back",
             [](RecordingKitNode&, RecordingKitNode& b) {
                 b.configureFailure = Throw([] { throw PIOException::create("no device"); });
             },
             false, typeid(StreamingException), "no device"},
            {"a configuration failure rolls back as such",
             [](RecordingKitNode&, RecordingKitNode& b) {
                 b.configureFailure = Throw([] { throw PConfigurationException::create("bad mode"); });
             },
             false, typeid(ConfigurationException), "bad mode"},
            {"the sample buffers run out part-way",
             [](RecordingKitNode&, RecordingKitNode& b) { b.allocationFailsAfter = 2; }, false,
             typeid(StreamingException), "out of sample buffers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraKit::reset();
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, framesAt(200.0));
        WarningLog log(WarningLog::ExceptionLines::Skipped);
        RawBufferRecord record;
        const auto a = Utils::makeCounted<RecordingKitNode>(record);
        const auto b = Utils::makeCounted<RecordingKitNode>(record);
        Core::ContextServer context;
        for (RecordingKitNode* each : {a.get(), b.get()}) {
            each->open();
            context.registerNode(each);
        }
        // The context does not run: without a dispatch holding the nodes, each stop takes no wait.
        if (c.stopping)
            context.startNodes();
        c.arrange(*a, *b);
        try {
            if (c.stopping)
                context.stopNodes();
            else
                context.startNodes();
            ADD_FAILURE() << "nothing thrown";
        } catch (const Exception& failure) {
            EXPECT_EQ(typeid(failure), c.expected);
            EXPECT_EQ(failure.getMessage(), c.message);
        }
        EXPECT_FALSE(context.areNodesStarted());
        for (RecordingKitNode* each : {a.get(), b.get()})
            EXPECT_FALSE(each->isStreamingFor(&context));
        EXPECT_TRUE(context.getEventQueue()->isEmpty());
        // Samples left in a pool would make the next start wait for room there for ever.
        ASSERT_EQ(record.frees(), record.allocations());

        NodeScript::clearScripts();
        for (RecordingKitNode* each : {a.get(), b.get()}) {
            each->stopFailure = nullptr;
            each->configureFailure = nullptr;
            each->allocationFailsAfter = -1;
        }
        context.startNodes();
        for (RecordingKitNode* each : {a.get(), b.get()}) {
            Core::Sample* sample = each->takeNewestSample(5000);
            EXPECT_NE(sample, nullptr);
            if (sample)
                sample->release();
        }
        context.stopNodes();
        EXPECT_EQ(record.frees(), record.allocations());
        context.dispose();
        a->close();
        b->close();
        ScriptedFrameSource::clear();
    }
}

// A node that cannot start streaming for a context that registers it while its nodes are started is left
// without the context, whatever the failure: no node keeps a context that may then be destroyed.
TEST_F(ContextRoad, ARegistrationWhoseStartFailsLeavesTheNodeWithoutTheContext)
{
    const struct
    {
        const char* name;
        Throw failure;
        const std::type_info& expected;
        std::string message;
    } cases[] = {
            {"configuration", [] { throw PConfigurationException::create("bad mode"); },
             typeid(ConfigurationException), "bad mode"},
            {"input or output", [] { throw PIOException::create("no device"); }, typeid(StreamingException),
             "no device"},
            {"time-out", [] { throw PTimeoutException::create(); }, typeid(TimeoutException), "timeout"},
            {"argument", [] { throw PArgumentException::create("argument", "no"); },
             typeid(ArgumentException), "argument \"argument\": no"},
            {"invalid operation", [] { throw PInvalidOperationException::create("gone"); },
             typeid(InvalidOperationException), "gone"},
    };
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, framesAt(200.0));
    node->open();
    first.startNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node->configureFailure = c.failure;
        try {
            first.registerNode(node.get());
            ADD_FAILURE() << "nothing thrown";
        } catch (const Exception& failure) {
            EXPECT_EQ(typeid(failure), c.expected);
            EXPECT_EQ(failure.getMessage(), c.message);
        }
        EXPECT_TRUE(first.getRegisteredNodes().empty());
        EXPECT_FALSE(registeredOn(*node, &first));
        EXPECT_FALSE(node->isStreamingFor(&first));
    }
    node->configureFailure = nullptr;
    first.registerNode(node.get());
    EXPECT_TRUE(registeredOn(*node, &first));
    EXPECT_TRUE(node->isStreamingFor(&first));
}

} // namespace
} // namespace Kestravion::Test
