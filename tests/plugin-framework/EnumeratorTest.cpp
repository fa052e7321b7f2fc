// Tests of the enumerator base through the camera kit's fake enumerator, created by the plug-in manager in
// the sandbox with a test descriptor store: descriptor selection and filling, node flags per kind, the
// "DeviceEnumerator" thread posting into the core's queue, and the stop and dispose paths.
#include "foundation/threads/ThreadBase.h"
#include "kit/support/CameraKitTest.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"
#include "plugin-framework/plugins/ConfigTestPlugins.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <memory>
#include <thread>
#include <vector>

namespace Kestravion::IO {
namespace {

using Kestravion::Test::eventually;
using Kestravion::Test::FakeEnumerator;
using namespace Kestravion::Test;

// The functions of this folder's test camera, as the fake enumerator finds them.
CameraFunction function(const TestFunction& present)
{
    // The last two values are the same for all functions, so the hardware IDs and the device path
    // are what tells them apart.
    return {present.ids, std::string(present.devicePath), "/dev/bus/usb/001/004", ""};
}

// Asks the running enumerator to post an arrival, a removal, a suspend and a resume.
void postOneOfEach()
{
    // The order matters, since the monitoring test takes the events in this sequence. Arrival uses
    // the depth function and removal the colour one, so their node types, 1 and 2, cannot be
    // confused.
    FakeEnumerator::add(function({depthFunction, "/dev/video20"}));
    FakeEnumerator::remove(function({colorFunction, "/dev/video11"}));
    FakeEnumerator::suspend();
    FakeEnumerator::resume();
}

// The initialised fake enumerator, finding presentFunctions.
class Enumerator : public FakeEnumeratorTest
{
protected:
    Enumerator()
    {
        // The list is set on the class and not on an instance, and this constructor runs before
        // the test body, so it is in place before a test enumerates.
        std::vector<CameraFunction> present;
        for (const TestFunction& entry : presentFunctions)
            present.push_back(function(entry));
        FakeEnumerator::setPresent(present);
    }
};

TEST_F(Enumerator, EnumerationReportsEachKnownFunctionFilledFromItsDescriptor)
{
    std::list<Core::NodeEvent*> events;
    enumerator().enumerateDevices(events);

    struct Expected
    {
        HardwareIDs ids;
        int32_t nodeType;
        int32_t maxParentLevel;
        int32_t model;
        const char* implType;
    };
    // Rows stand in the order in which the functions are reported. The node types are 1 for depth,
    // 2 for colour, 3 for audio and 4 for unsupported; the last row shows that an unsupported
    // function is still reported, with model 0.
    const Expected expected[] = {
            {depthFunction, 1, 1, cameraModel, "KV170"},
            {colorFunction, 2, 2, cameraModel, "KV170"},
            {audioFunction, 3, 2, cameraModel, "KV170"},
            {{0x1234, 0xA002, 7, 0}, 4, 1, 0, "unsupported"},
    };
    // Stops the test on a different count, because the loop below advances the event iterator
    // without checking for the end.
    ASSERT_EQ(events.size(), std::size(expected));
    auto event = events.begin();
    for (const Expected& entry : expected) {
        SCOPED_TRACE((*event)->devicePath);
        EXPECT_EQ((*event)->getCode(), Core::CORE_EVENT_NODE_ADDED);
        EXPECT_EQ((*event)->enumerator, &enumerator());
        EXPECT_EQ((*event)->hardwareIds, entry.ids);
        EXPECT_EQ((*event)->nodeType, entry.nodeType);
        EXPECT_EQ((*event)->maxParentLevel, entry.maxParentLevel);
        EXPECT_EQ((*event)->model, entry.model);
        EXPECT_EQ((*event)->implementationId.implType, entry.implType);
        ++event;
    }
    EXPECT_EQ(events.front()->implementationId.productGUID, testCameraGUID);
    EXPECT_EQ(FakeEnumerator::reportedCount(), 4U);
    // Releasing takes the event out of the enumerator's count, from 4 to 3, but does not delete
    // it. It is the caller's from then on, hence the delete below.
    enumerator().releaseNodeEvent(events.back());
    EXPECT_EQ(FakeEnumerator::reportedCount(), 3U);
    delete events.back();
}

TEST_F(Enumerator, NodeFlagsAreTheDepthOrColourFlagsOfTheSelectedKind)
{
    struct Case
    {
        HardwareIDs ids;
        int32_t nodeType;
        uint64_t flags;
    };
    // Flags exist for depth and colour; audio and unsupported nodes must report 0 and not what the
    // case before them left behind, as all four run on the same enumerator.
    const Case cases[] = {
            {depthFunction, 1, depthFlags},
            {colorFunction, 2, colorFlags},
            {audioFunction, 3, 0},
            {{0x1234, 0xA002, 9, 0}, 4, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.nodeType);
        Core::NodeEvent event(&enumerator());
        event.hardwareIds = entry.ids;
        // Selection is state of the enumerator: the getters below read it, and fillEvent later
        // writes it into the event. An event filled without selecting first would get the previous
        // case's values.
        ASSERT_TRUE(enumerator().selectNodeDescriptor(&event, Core::PROFILE_DISCOVERY));
        EXPECT_EQ(enumerator().getNodeType(), entry.nodeType);
        EXPECT_EQ(enumerator().getNodeFlags(), entry.flags);
        // Selecting fills nothing by itself.
        EXPECT_EQ(event.nodeType, 0);
        enumerator().fillEvent(&event);
        EXPECT_EQ(event.nodeType, entry.nodeType);
    }
    // Here no descriptor matches, not even an unsupported one, so selection fails. Compare
    // 0x1234/0xA002 above, which is selected as unsupported.
    Core::NodeEvent unknown(&enumerator());
    unknown.hardwareIds = {0x9999, 0x0001, 1, 0};
    EXPECT_FALSE(enumerator().selectNodeDescriptor(&unknown, Core::PROFILE_DISCOVERY));
}

TEST_F(Enumerator, MonitoringPostsFromItsOwnThreadUntilAskedToStop)
{
    enumerator().execute();
    postOneOfEach();

    // Events are taken in the order in which they were posted, and the test owns them from here
    // on.
    const std::unique_ptr<Core::ExternalEvent> arrival = next();
    const std::unique_ptr<Core::ExternalEvent> removal = next();
    const std::unique_ptr<Core::ExternalEvent> suspend = next();
    const std::unique_ptr<Core::ExternalEvent> resume = next();
    // A missing event shows as null, so this must hold before the pointers are used below.
    ASSERT_TRUE(arrival && removal && suspend && resume);
    const auto* added = dynamic_cast<const Core::NodeEvent*>(arrival.get());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getCode(), Core::CORE_EVENT_NODE_ADDED);
    EXPECT_EQ(added->devicePath, "/dev/video20");
    // The function passed to add carries IDs and paths but no node type, so a 1 here shows that
    // the monitoring side filled the event from its descriptor before posting it.
    EXPECT_EQ(added->nodeType, 1);
    const auto* removed = dynamic_cast<const Core::NodeEvent*>(removal.get());
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->getCode(), Core::CORE_EVENT_NODE_REMOVED);
    EXPECT_EQ(removed->nodeType, 2);
    ASSERT_NE(dynamic_cast<const Core::PowerEvent*>(suspend.get()), nullptr);
    EXPECT_EQ(suspend->getCode(), Core::CORE_EVENT_SYSTEM_SUSPEND);
    ASSERT_NE(dynamic_cast<const Core::PowerEvent*>(resume.get()), nullptr);
    EXPECT_EQ(resume->getCode(), Core::CORE_EVENT_SYSTEM_RESUME);
    for (const Core::ExternalEvent* event : {arrival.get(), removal.get(), suspend.get(), resume.get()}) {
        EXPECT_EQ(event->enumerator, &enumerator());
        EXPECT_EQ(event->getSource(), nullptr);
    }

    // An ID other than zero shows that monitoring has noted its thread, and the next check that it
    // is not the test's own.
    EXPECT_NE(FakeEnumerator::monitoringThread(), 0UL);
    EXPECT_NE(FakeEnumerator::monitoringThread(), Utils::Threading::ThreadBase::getCurrentThreadId());
    EXPECT_FALSE(FakeEnumerator::monitoringEnded());

    // Only asks the thread to stop and does not wait for it, so the end is polled for.
    enumerator().exit();
    EXPECT_TRUE(eventually([] { return FakeEnumerator::monitoringEnded(); }));
    EXPECT_GE(FakeEnumerator::interruptCount(), 1);
    enumerator().dispose();
    EXPECT_EQ(enumerator().getEventQueue(), nullptr);
    // Stopping and disposing must not post events of their own.
    EXPECT_TRUE(queue().isEmpty());
}

TEST_F(Enumerator, DisposeStopsARunningMonitorAndJoinsIt)
{
    enumerator().execute();
    enumerator().dispose();
    // Checked once, without polling, because dispose joins the thread before it returns. Polling
    // here would hide a dispose that returned too early.
    EXPECT_TRUE(FakeEnumerator::monitoringEnded());
    EXPECT_GE(FakeEnumerator::interruptCount(), 1);
}

TEST_F(Enumerator, DisposeWithoutExecuteOnlyDeletesTheStore)
{
    // The enumerator's store is the only instance, so the tables live exactly as long as it does.
    EXPECT_TRUE(Core::DescriptorStore::contains(depthFunction));
    enumerator().dispose();
    EXPECT_FALSE(Core::DescriptorStore::contains(depthFunction));
    EXPECT_EQ(enumerator().getEventQueue(), nullptr);
    // With no thread started, dispose has nothing to interrupt; an explicit exit does interrupt
    // even then, as the next test shows.
    EXPECT_EQ(FakeEnumerator::interruptCount(), 0);
    // The node type comes from the store, so after dispose the getter throws instead of giving a
    // stale or default value.
    EXPECT_THROW(enumerator().getNodeType(), Plugin::InvalidOperationPluginException);
}

TEST_F(Enumerator, ExitBeforeAnyThreadStillInterruptsMonitoring)
{
    enumerator().exit();
    EXPECT_EQ(FakeEnumerator::interruptCount(), 1);
    EXPECT_TRUE(enumerator().exitRequested());
}

TEST_F(Enumerator, ExecuteAgainReplacesTheEndedThread)
{
    enumerator().execute();
    FakeEnumerator::add(function({depthFunction, "/dev/video20"}));
    // Waiting for the event makes sure the first run is really monitoring before it is told to
    // exit.
    ASSERT_TRUE(next());
    enumerator().exit();
    ASSERT_TRUE(eventually([] { return FakeEnumerator::monitoringEnded(); }));
    // Empties the queue, so that the four events awaited below can come only from the second run.
    // tryPop gives null when nothing is left, and popped events belong to the caller.
    while (Core::ExternalEvent* event = queue().tryPop())
        delete event;

    enumerator().execute();
    postOneOfEach();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(next());
    // The new run waits for an exit request of its own: the one that ended the first run is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pause above gives a leftover exit request time to take effect; checked at once, a run
    // about to end could still look alive.
    EXPECT_FALSE(FakeEnumerator::monitoringEnded());
    enumerator().exit();
    EXPECT_TRUE(eventually([] { return FakeEnumerator::monitoringEnded(); }));
}

} // namespace
} // namespace Kestravion::IO
