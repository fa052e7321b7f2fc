// The udev enumerator on the rig's camera, the KV150 behind a hub: what it finds at start, what an unplug
// and a plug post, the power state file's modifications, and stopping the monitoring thread.
#include "plugins/enumerators/udev/EnumeratorUnderTest.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include "plugin-framework/GUID.h"
#include "plugins/descriptor-store/DescriptorRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr const char* hubNode = "/dev/bus/usb/001/002";

class KV150HotPlug : public EmulatedCameraTest
{
protected:
    void SetUp() override
    {
        EmulatedCameraTest::SetUp();
        m_enumerator.initialize();
    }

    EnumeratorUnderTest& enumerator() { return m_enumerator; }

    // Posts a power event through the rig and waits for it: every uevent the rig sent before is handled by
    // then, since the loop serves the udev monitor first.
    void expectPowerEvent(const char* command, int32_t code)
    {
        ASSERT_EQ(rigCommand(command), "ok");
        const std::unique_ptr<Core::ExternalEvent> event = m_enumerator.next();
        ASSERT_TRUE(dynamic_cast<const Core::PowerEvent*>(event.get())) << command;
        EXPECT_EQ(event->getCode(), code) << command;
        EXPECT_EQ(dynamic_cast<const Core::PowerEvent&>(*event).enumerator, m_enumerator.operator->());
    }

private:
    EnumeratorUnderTest m_enumerator;
};

TEST_F(KV150HotPlug, TheFunctionsBehindTheHubHaveTheHubAsParent)
{
    EXPECT_EQ(GUID_toString(enumerator()->getGUID()), "DEFAULT_ENUMERATOR_IMPL");
    EXPECT_EQ(enumerator()->getImplType(), IMPL_TYPE_ENUMERATOR);

    struct Expected
    {
        const char* node;
        int32_t nodeType;
        HardwareIDs ids;
        const char* serial;
        uint8_t deviceNumber;
    };
    // The control node is no function; maxParentLevel 2 names the hub above the camera's devices.
    const Expected expected[] = {
            {"/dev/video0", 1, {0x6D1A, 0x0A11, 709, 0}, "KV1507090001", 3},
            {"/dev/video1", 2, {0x6D1A, 0x8000, 1, 0}, "KV1507090001", 4},
            {"/dev/snd/pcmC1D0c", 3, {0x6D1A, 0x8000, 1, 2}, "KV1507090001", 4},
    };
    const std::list<Core::NodeEvent*> events = enumerator().enumerate();
    ASSERT_EQ(events.size(), std::size(expected));
    auto event = events.begin();
    for (const Expected& function : expected) {
        SCOPED_TRACE(function.node);
        const Core::NodeEvent& found = **event++;
        EXPECT_EQ(found.getCode(), Core::CORE_EVENT_NODE_ADDED);
        EXPECT_EQ(found.devicePath, function.node);
        EXPECT_EQ(found.nodeType, function.nodeType);
        EXPECT_EQ(found.hardwareIds, function.ids);
        EXPECT_EQ(found.serialNumber, function.serial);
        EXPECT_EQ(found.parentPath, hubNode);
        EXPECT_EQ(found.maxParentLevel, 2);
        EXPECT_EQ(found.busNumber, 1);
        EXPECT_EQ(found.deviceNumber, function.deviceNumber);
        EXPECT_EQ(found.model, DeviceEnumerationValues::MODEL_KV150);
        EXPECT_EQ(found.implementationId.productGUID, Plugin::registryGUID("KV150"));
        EXPECT_EQ(found.implementationId.implType, "KV150");
        EXPECT_EQ(found.enumerator, enumerator().operator->());
        EXPECT_EQ(found.getSource(), nullptr);
        EXPECT_EQ(found.completion, nullptr);
    }
}

TEST_F(KV150HotPlug, UnplugPostsOneRemovalPerFunctionAndPurgesItsQueuedAdds)
{
    enumerator()->execute();
    // Nothing is known yet: the removals post nothing.
    ASSERT_EQ(rigCommand("unplug"), "ok");
    expectPowerEvent("suspend", Core::CORE_EVENT_SYSTEM_SUSPEND);

    ASSERT_EQ(rigCommand("plug"), "ok");
    ASSERT_TRUE(enumerator().waitForQueued(3));
    // The adds stay queued, unhandled, when the camera goes again.
    ASSERT_EQ(rigCommand("unplug"), "ok");
    ASSERT_EQ(rigCommand("resume"), "ok");
    ASSERT_TRUE(enumerator().waitForQueued(4));

    const char* const removed[] = {"/dev/video0", "/dev/video1", "/dev/snd/pcmC1D0c"};
    for (const char* node : removed) {
        const std::unique_ptr<Core::ExternalEvent> event = enumerator().next();
        ASSERT_TRUE(nodeEvent(event)) << node;
        EXPECT_EQ(event->getCode(), Core::CORE_EVENT_NODE_REMOVED) << node;
        EXPECT_EQ(nodeEvent(event)->devicePath, node);
        EXPECT_EQ(nodeEvent(event)->parentPath, hubNode) << node;
        EXPECT_NE(nodeEvent(event)->nodeType, 0) << node;
    }
    EXPECT_EQ(enumerator().next()->getCode(), Core::CORE_EVENT_SYSTEM_RESUME);

    // A camera that comes back is announced again.
    ASSERT_EQ(rigCommand("plug"), "ok");
    ASSERT_TRUE(enumerator().waitForQueued(3));
    for (const char* node : removed) {
        const std::unique_ptr<Core::ExternalEvent> event = enumerator().next();
        ASSERT_TRUE(nodeEvent(event)) << node;
        EXPECT_EQ(event->getCode(), Core::CORE_EVENT_NODE_ADDED) << node;
        EXPECT_EQ(nodeEvent(event)->devicePath, node);
    }
}

TEST_F(KV150HotPlug, UnplugRemovesTheFunctionsFoundAtStart)
{
    const std::list<Core::NodeEvent*> found = enumerator().enumerate();
    ASSERT_EQ(found.size(), 3U);
    enumerator()->execute();
    ASSERT_EQ(rigCommand("unplug"), "ok");
    ASSERT_EQ(rigCommand("suspend"), "ok");
    ASSERT_TRUE(enumerator().waitForQueued(4));
    for (const Core::NodeEvent* known : found) {
        const std::unique_ptr<Core::ExternalEvent> event = enumerator().next();
        ASSERT_TRUE(nodeEvent(event));
        // A copy: the known event itself went when it was removed.
        EXPECT_NE(nodeEvent(event), known);
        EXPECT_EQ(event->getCode(), Core::CORE_EVENT_NODE_REMOVED);
    }
    EXPECT_EQ(enumerator().next()->getCode(), Core::CORE_EVENT_SYSTEM_SUSPEND);
}

TEST_F(KV150HotPlug, PowerStateWritesAlternateSuspendAndResume)
{
    enumerator()->execute();
    expectPowerEvent("suspend", Core::CORE_EVENT_SYSTEM_SUSPEND);
    expectPowerEvent("resume", Core::CORE_EVENT_SYSTEM_RESUME);
    // The loop counts modifications; it never reads what the file holds.
    expectPowerEvent("suspend", Core::CORE_EVENT_SYSTEM_SUSPEND);
}

TEST_F(KV150HotPlug, StoppingAnIdleLoopWakesItsPoll)
{
    enumerator()->execute();
    // Once an event came through, the loop sits in its poll.
    expectPowerEvent("suspend", Core::CORE_EVENT_SYSTEM_SUSPEND);
    enumerator()->dispose();
    EXPECT_TRUE(enumerator().queue().isEmpty());
}

TEST_F(KV150HotPlug, MonitoringStartedAgainServesEvents)
{
    enumerator()->execute();
    expectPowerEvent("suspend", Core::CORE_EVENT_SYSTEM_SUSPEND);
    // Ends the first run through the pipe, then starts another, which must not find the old wake-up.
    enumerator()->execute();
    expectPowerEvent("resume", Core::CORE_EVENT_SYSTEM_RESUME);
}

TEST_F(KV150HotPlug, StoppingBeforeTheLoopStartsReturnsAtOnce)
{
    enumerator()->exit();
    // On this thread: the exit request is seen before any descriptor is polled.
    enumerator()->monitorDevices();
    ASSERT_EQ(rigCommand("suspend"), "ok");
    EXPECT_TRUE(enumerator().queue().isEmpty());
}

} // namespace
} // namespace Kestravion::Test
