// The whole road of a context over the camera kit's depth node: the context starts its node with tasks, its
// generator dispatches what the streamer reads, two contexts share each converted frame, and every frame
// read after a context's first sample is delivered to it or counted as dropped.
#include "core/DeliveryRecord.h"
#include "core/KitNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/MakeCounted.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace Kestravion::Test {
namespace {

// The kit node, delivering into a record; its contexts' outputs say which frame they hold.
class RecordingKitNode : public KitNodeServer
{
public:
    using KitNodeServer::KitNodeServer;

    void deliver(Core::ContextServer* context) override { record.record(*this, context); }
    DataBuffer* createDataBuffer(Core::ContextServer*) override { return new RecordedDataBuffer; }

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
    // A pass under way when the generator stopped may still deliver; it ends within one wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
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

} // namespace
} // namespace Kestravion::Test
