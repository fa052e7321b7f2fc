// The depth sample handler on the camera kit's depth node in a standalone context, its loop on a thread of
// its own, while the test's thread reads the displayed slots as a paint does, takes the counters as the
// rate display does, opens and closes a window and removes the node: run under ThreadSanitizer, nothing may
// race.
#include "app/BufferData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/KestravionThread.h"

#include "kit/CameraKit.h"
#include "support/Eventually.h"

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

// What a display widget's paint and the main window's rate display do with a buffer.
long long readLikeTheMainThread(KestravionSession* session, BufferData* buffer)
{
    long long sum = 0;
    {
        Utils::Threading::AutoLock statistics(session->depthStatisticsMutex());
        Utils::Threading::AutoLock lock(buffer->mutex);
        BufferData::Slot& shown = buffer->displayedSlot();
        const int bytes = std::min<long long>(static_cast<long long>(shown.width) * shown.height * 2,
                                              static_cast<long long>(shown.size));
        for (int i = 0; i < bytes; i += 64)
            sum += shown.data[i];
        if (shown.texture.pixels())
            sum += shown.texture.pixels()[0];
    }
    sum += buffer->frameCount.exchange(0);
    return sum;
}

TEST(SampleHandlersRaceTest, HandlersWriteWhileTheMainThreadReadsCountsAndRemoves)
{
    // The kit's depth node streams paced frames by itself in the process that starts it.
    setenv(streamFramesPerSecondVariable, "60", 1);
    KestravionSession::setStandalone(true);
    KestravionSession* session = KestravionSession::instance();
    Context context = session->getContext();
    std::atomic<bool> quitting = false;
    std::thread loop([&] {
        while (!quitting) {
            try {
                context.run();
            } catch (const Exception& failure) {
                std::fprintf(stderr, "the loop ended: %s\n", failure.what());
            }
        }
    });
    ASSERT_TRUE(eventually([&] { return !context.getDevices().empty(); }));
    Device device = context.getDevices()[0];
    DepthNode depth;
    for (Node node : device.getNodes())
        if (node.is<DepthNode>())
            depth = node.as<DepthNode>();
    ASSERT_TRUE(depth.isSet());
    auto* deviceItem = RefCounted::create<DeviceData>(device, std::vector<PropertyBase>{});
    session->appendDevice(deviceItem);
    auto* node = RefCounted::create<DepthNodeData>(
            Node(depth), deviceItem, std::vector<PropertyBase>{}, nullptr,
            std::make_unique<DepthNode::Configuration>(depth.getConfiguration()), depth.getRange());
    for (BufferType type :
         {BufferType::Phase, BufferType::Confidence, BufferType::Depth, BufferType::Combined})
        node->addBuffer(RefCounted::create<BufferData>(node, type));
    session->appendNode(node);
    depth.setEnableDepthMap(true);
    session->addBuffer(node->findBuffer(BufferType::Depth));
    session->registerNode(node, true);
    session->startStreaming();

    node->ref();
    long long frames = 0;
    long long read = 0;
    // A Combined window opens and closes as the frames come: the handler picks up its displayed mark while
    // the opening makes the picture of the slot on screen.
    BufferData* combined = node->findBuffer(BufferType::Combined);
    while (frames < 30 && eventually([&] { return node->findBuffer(BufferType::Depth)->frameCount > 0; })) {
        for (BufferData* buffer : node->buffers)
            read += readLikeTheMainThread(session, buffer);
        if (combined->displayed)
            session->removeBuffer(combined);
        else
            session->addBuffer(combined);
        frames += node->eventCount.exchange(0);
    }
    EXPECT_GE(frames, 30);
    // Removed while it streams: the samples in flight finish on the item the handler holds.
    session->removeNode(node);
    EXPECT_EQ(session->findNode(depth), nullptr);
    for (BufferData* buffer : node->buffers)
        read += readLikeTheMainThread(session, buffer);
    session->stopStreaming();
    quitting = true;
    context.quit();
    loop.join();
    node->unref();
    // Keeps the reads from being optimised away.
    RecordProperty("bytesRead", std::to_string(read));
    KestravionThread::destroyInstance();
    KestravionSession::destroyInstance();
}

} // namespace
} // namespace Kestravion::Test
