// Tests of the kit's fake enumerator, made by the plug-in manager in the sandbox with the kit's descriptor
// store: what it finds at start, the posts a test asks for, the completion waits and the failing initialise.
#include "foundation/threads/Condition.h"
#include "foundation/threads/ThreadBase.h"
#include "kit/support/CameraKitTest.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <memory>
#include <thread>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// Drives the fake enumerator from both ends: static FakeEnumerator calls set what is present or
// ask for posts, and the tests read the results from an event list or from the queue given to
// initialize(). Enumeration fills its list at once, while posts wait for the monitoring thread
// that execute() starts. An add or remove with a deadline blocks until its event's completion is
// signalled, so another thread has to take the event from the queue meanwhile.
const CameraFunction unknownFunction{{kitVendor, 0x0999, 1, 0}, "/dev/video99", "/dev/bus/usb/002/9", ""};
const CameraFunction& placeholderFunction = kitUnsupportedFunction;

using KitEnumerator = FakeEnumeratorTest;

// Enumeration leaves out what no descriptor knows, whereas an explicit add() posts it, as the next
// test shows. Five functions are present here and four are reported.
TEST_F(KitEnumerator, EnumerationReportsThePresentFunctionsThatADescriptorKnows)
{
    std::vector<CameraFunction> present = cameraFunctions(mainCamera);
    present.push_back(unknownFunction);
    present.push_back(placeholderFunction);
    FakeEnumerator::setPresent(present);

    // Raw pointers: releaseNodeEvent() lowers the reported count from 4 to 3 but does not free the
    // event, so the delete comes after it.
    std::list<Core::NodeEvent*> events;
    enumerator().enumerateDevices(events);

    const int32_t expectedTypes[] = {1, 2, 3, 4};
    ASSERT_EQ(events.size(), std::size(expectedTypes));
    auto event = events.begin();
    for (const int32_t type : expectedTypes) {
        // The camera's functions fill places 0 to 2, the unknown one 3 and the placeholder 4.
        // Types 1 to 3 thus map to type - 1, and type 4 skips place 3 to reach 4.
        const CameraFunction& function = present[type == 4 ? 4 : type - 1];
        SCOPED_TRACE(function.devicePath);
        EXPECT_EQ((*event)->getCode(), Core::CORE_EVENT_NODE_ADDED);
        EXPECT_EQ((*event)->nodeType, type);
        EXPECT_EQ((*event)->hardwareIds, function.ids);
        EXPECT_EQ((*event)->devicePath, function.devicePath);
        EXPECT_EQ((*event)->parentPath, function.parentPath);
        EXPECT_EQ((*event)->serialNumber, function.serialNumber);
        EXPECT_EQ((*event)->completion, nullptr);
        ++event;
    }
    EXPECT_EQ(events.front()->model, mainCamera.model);
    EXPECT_EQ(FakeEnumerator::reportedCount(), 4U);
    enumerator().releaseNodeEvent(events.back());
    EXPECT_EQ(FakeEnumerator::reportedCount(), 3U);
    delete events.back();
}

// One add is asked before execute() and four posts after it; the queue must give back all five in
// the order of the requests.
TEST_F(KitEnumerator, PostsLeaveFromTheMonitoringThreadInTheOrderAsked)
{
    const std::vector<CameraFunction> camera = cameraFunctions(kitCameras[1], false);
    // Asked before the thread runs: they wait for it.
    FakeEnumerator::add(camera[0]);
    enumerator().execute();
    FakeEnumerator::remove(camera[1]);
    FakeEnumerator::suspend();
    FakeEnumerator::resume();
    FakeEnumerator::add(unknownFunction);

    struct Expected
    {
        int32_t code;
        int32_t nodeType; // -1 for a power event
        // Null for the power events, so the loop has to leave an entry with a negative type before
        // it reads this.
        const CameraFunction* function;
    };
    const Expected expected[] = {
            {Core::CORE_EVENT_NODE_ADDED, 1, &camera[0]},
            {Core::CORE_EVENT_NODE_REMOVED, 2, &camera[1]},
            {Core::CORE_EVENT_SYSTEM_SUSPEND, -1, nullptr},
            {Core::CORE_EVENT_SYSTEM_RESUME, -1, nullptr},
            // No descriptor knows it: posted anyway, unfilled.
            {Core::CORE_EVENT_NODE_ADDED, 0, &unknownFunction},
    };
    for (const Expected& entry : expected) {
        SCOPED_TRACE(entry.code);
        const std::unique_ptr<Core::ExternalEvent> event = next();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->getCode(), entry.code);
        EXPECT_EQ(event->enumerator, &enumerator());
        const auto* node = dynamic_cast<const Core::NodeEvent*>(event.get());
        if (entry.nodeType < 0) {
            EXPECT_NE(dynamic_cast<const Core::PowerEvent*>(event.get()), nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->nodeType, entry.nodeType);
        EXPECT_EQ(node->devicePath, entry.function->devicePath);
        EXPECT_EQ(node->parentPath, entry.function->parentPath);
        EXPECT_EQ(node->serialNumber, "");
        // Posted without a deadline, so nobody waits and there is no condition to signal.
        EXPECT_EQ(node->completion, nullptr);
    }
    EXPECT_EQ(FakeEnumerator::postedCount(), 5);
    EXPECT_NE(FakeEnumerator::monitoringThread(), 0UL);
    EXPECT_NE(FakeEnumerator::monitoringThread(), Utils::Threading::ThreadBase::getCurrentThreadId());
}

// Pops the next node event as the device manager does, and signals its completion condition.
void completeNextEvent(IO::EnumeratorInterface::EventQueue& queue, int32_t& code)
{
    // The popped event belongs to the caller. A timeout that yields null passes through the cast
    // as null too, and the function returns with the caller's code untouched.
    std::unique_ptr<Core::ExternalEvent> event(queue.pop(kitQueueTimeoutMs));
    auto* node = dynamic_cast<Core::NodeEvent*>(event.get());
    if (!node || !node->completion)
        return;
    code = node->getCode();
    // Declared after the event, the lock is destroyed first, so the condition is unlocked before
    // the event that refers to it is deleted.
    Utils::Threading::ConditionAutoLock lock(*node->completion);
    node->completion->notify(false);
}

TEST_F(KitEnumerator, AddAndRemoveWithADeadlineReturnOnceTheCoreSignalledTheirCompletion)
{
    enumerator().execute();
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "add" : "remove");
        int32_t code = 0;
        // Started before the blocking call, which needs someone to signal the completion; on one
        // thread alone it would sit out its 20 seconds and return false.
        std::thread deviceManager([&] { completeNextEvent(queue(), code); });
        const CameraFunction function = cameraFunctions(mainCamera)[0];
        EXPECT_TRUE(adding ? FakeEnumerator::add(function, 20s) : FakeEnumerator::remove(function, 20s));
        // Joined before the code is read: the thread writes that variable by reference, and it
        // goes out of scope at the end of the pass.
        deviceManager.join();
        EXPECT_EQ(code, adding ? Core::CORE_EVENT_NODE_ADDED : Core::CORE_EVENT_NODE_REMOVED);
    }
}

TEST_F(KitEnumerator, ACompletionThatComesAfterTheDeadlineIsStillSafeToSignal)
{
    enumerator().execute();
    // Nothing takes the event from the queue, so the 50 ms run out and add() returns false. The
    // event stays queued for the late completion below.
    EXPECT_FALSE(FakeEnumerator::add(cameraFunctions(mainCamera)[0], 50ms));
    // The core handles the event late: its condition must still be alive (AddressSanitizer would report it).
    int32_t code = 0;
    completeNextEvent(queue(), code);
    EXPECT_EQ(code, Core::CORE_EVENT_NODE_ADDED);
}

TEST_F(KitEnumerator, InitializeFailsOnDemandAndThenWorksAgain)
{
    FakeEnumerator::failInitialize("no bus to watch");
    // Making the plug-in succeeds even with the failure set; only initialize() throws.
    Core::PluginImplPtr<IO::EnumeratorInterface> failing(kitEnumeratorGUID);
    ASSERT_TRUE(failing);
    IO::EnumeratorInterface::EventQueue queue;
    try {
        failing->initialize(&queue, new Core::DescriptorStore());
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::InitializationPluginException& failure) {
        EXPECT_EQ(failure.message(), "no bus to watch");
    }
    // The store it was given is its own all the same.
    failing->dispose();

    // The knob is static and outlasts the first enumerator, so it must be emptied or the second
    // one would fail in the same way.
    FakeEnumerator::failInitialize(std::nullopt);
    Core::PluginImplPtr<IO::EnumeratorInterface> working(kitEnumeratorGUID);
    ASSERT_TRUE(working);
    EXPECT_NO_THROW(working->initialize(&queue, new Core::DescriptorStore()));
    working->dispose();
}

} // namespace
} // namespace Kestravion::Test
