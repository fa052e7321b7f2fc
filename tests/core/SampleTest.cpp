// Tests of the samples' reference counting, the last-sample record and the unsupported node's hooks.
#include "core/nodes/Sample.h"
#include "core/nodes/UnsupportedNode.h"
#include "foundation/counting/MakeCounted.h"
#include "support/WarningLog.h"

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

// Exercises samples and unsupported nodes on their own, with null contexts and devices and no
// streaming, so each expectation depends on the object alone. The sample cases drive the holder
// count through addRef and release and read it back with getRefCount. The record derived for the
// last sample gets the same calls but must not react to them. The node cases build their node from
// one hand-filled event and then call its hooks directly, in place of the dispatch.
TEST(Sample, CountsItsHoldersAndNeverBelowZero)
{
    // Each row: how many addRef, then how many release, and the count left.
    const struct
    {
        int adds;
        int releases;
        int left;
    } cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 1}, {1, 3, 0}, {3, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adds << " adds, " << c.releases << " releases");
        // A fresh sample for each row starts the count at 0. It lives on the stack, so a release
        // that reaches zero must leave the object itself in place. In row {1, 3, 0} the first
        // release brings 1 to 0 and the other two must not take it to -2.
        Core::Sample sample(nullptr, nullptr, 0);
        for (int index = 0; index < c.adds; ++index)
            sample.addRef();
        for (int index = 0; index < c.releases; ++index)
            sample.release();
        EXPECT_EQ(sample.getRefCount(), c.left);
    }
}

TEST(Sample, StartsAsAnUnprocessedCompleteFrameWithNoData)
{
    unsigned char buffer[16];
    // The buffer stays uninitialised because only its address and its size of 16 are compared, not
    // its bytes.
    const Core::Sample sample(nullptr, buffer, sizeof(buffer));
    EXPECT_EQ(sample.getRawBuffer(), buffer);
    EXPECT_EQ(sample.getRawBufferSize(), 16);
    EXPECT_EQ(sample.getOutputBufferIndex(), -1);
    EXPECT_EQ(sample.getDataSize(), 0);
    EXPECT_EQ(sample.getFrameCounter(), 0);
    EXPECT_FALSE(sample.isProcessed());
    EXPECT_FALSE(sample.isNotReady());
    EXPECT_TRUE(sample.isComplete());
}

TEST(Sample, TheLastSampleRecordIgnoresCounting)
{
    // The same two addRef calls on a plain sample would leave 2; here the count has to read 0
    // before and after the release.
    Core::MockSample record(nullptr);
    record.addRef();
    record.addRef();
    EXPECT_EQ(record.getRefCount(), 0);
    record.release();
    EXPECT_EQ(record.getRefCount(), 0);
    EXPECT_EQ(record.getRawBuffer(), nullptr);
}

Core::NodeEvent unsupportedEvent()
{
    Core::NodeEvent event(nullptr);
    event.nodeType = 4;
    event.devicePath = "/dev/video7";
    event.serialNumber = "S7";
    // The four values all differ, so two ids swapped on their way from the event to the getters
    // would fail the test below.
    event.hardwareIds = {0x1d6b, 0x0102, 0x0203, 3};
    return event;
}

TEST(UnsupportedNode, KeepsItsReasonAndTheEventsHardwareIds)
{
    const auto node = Utils::makeCounted<Core::UnsupportedNode>(unsupportedEvent(), nullptr,
                                                                "Unsupported Hardware IDs");
    EXPECT_EQ(node->_p_getReason(nullptr), "Unsupported Hardware IDs");
    EXPECT_EQ(node->getVID(), 0x1d6b);
    EXPECT_EQ(node->getPID(), 0x0102);
    EXPECT_EQ(node->getRevision(), 0x0203);
    EXPECT_EQ(node->getMediaInterface(), 3);
    EXPECT_EQ(node->getNodeType(), 4);
    EXPECT_EQ(node->_p_getSerialNumber(), "S7");
}

TEST(UnsupportedNode, EveryHookSucceedsByDoingNothing)
{
    const auto node = Utils::makeCounted<Core::UnsupportedNode>(unsupportedEvent(), nullptr, "open failed");
    EXPECT_EQ(node->acquireSample(), nullptr);
    EXPECT_EQ(node->getAVDeviceProxy(), nullptr);
    EXPECT_EQ(node->configureDataBuffer(nullptr), 0);
    // The calls without a return value carry no expectation: they pass by returning without an
    // exception.
    node->allocateSampleBuffers(100);
    node->startPluginStreaming();
    node->stopPluginStreaming(1);
    node->pushProcessorData(nullptr);
    node->updateOutputMaps();
    node->removeContextSettings(nullptr);
    node->deliver(nullptr);
    node->releasePlugin();
    // A device suspend and resume reach it like any node.
    node->suspendStreaming();
    node->resumeStreaming();
    EXPECT_EQ(node->getStreamingContextCount(), 0);
}

TEST(UnsupportedNode, TheBaseRefusesDeviceRestartAndReset)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    const auto node = Utils::makeCounted<Core::UnsupportedNode>(unsupportedEvent(), nullptr, "why");
    // Unlike suspend and resume, which return quietly, these two must throw, so a caller can tell
    // that nothing was restarted or reset.
    EXPECT_THROW(node->restartDevice(), NotSupportedException);
    EXPECT_THROW(node->resetDevice(), NotSupportedException);
}

} // namespace
} // namespace Kestravion::Test
