// The side of a node that faces contexts: registration, the selection a dispatch holds, entries without a
// context, and control of the node alone or through its camera, tied to the controlling context's life.
#include "core/ScriptedNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// The fixture sets one scripted node on a camera beside two contexts, and the tests call the
// node's context-facing methods directly. Registration gives a context its entry, selection takes
// the data-buffer lock and holds it until deselection, and control is tracked separately, per node
// or through the camera. Whether the lock is held is probed from a second thread, since the test's
// own thread may be the holder and could not tell.
class NodeContexts : public ::testing::Test
{
protected:
    // Another thread that takes the node's data-buffer lock and gives it back.
    std::future<void> takeLockElsewhere()
    {
        // The async policy forces a real thread; a deferred task would never try the lock and
        // wait_for would report it as deferred. The destructor of the returned future waits for
        // that thread, so a test must free the lock before the future goes out of scope.
        return std::async(std::launch::async, [this] {
            node->lockDataBuffer(nullptr);
            node->unlockDataBuffers();
        });
    }

    // The 20 seconds are a ceiling and not a delay: with a free lock the call returns as soon as
    // the other thread has finished.
    bool dataBufferLockIsFree() { return takeLockElsewhere().wait_for(20s) == std::future_status::ready; }

    // Declared first, so it is built before the camera, node and contexts and destroyed after
    // them. The contexts, declared last, go before the node and the camera.
    SharedMemoryScope sharedMemory;
    Utils::SmartPtr<Core::DeviceServer> device{new Core::DeviceServer};
    Utils::SmartPtr<ScriptedNodeServer> node{new ScriptedNodeServer(device.get())};
    Core::ContextServer first;
    Core::ContextServer second;
};

TEST_F(NodeContexts, RegisteringTwiceFailsAndKeepsTheFirstEntry)
{
    node->registerContext(&first);
    Core::NodeServer::DataBuffer* buffer = node->getDataBuffer(&first);
    ASSERT_NE(buffer, nullptr);
    // The refused second call must leave the entry in place, which the comparison with the buffer
    // pointer taken earlier shows. Unregistering returns the context that was removed, or null
    // when it had no entry.
    EXPECT_THROW(node->registerContext(&first), ArgumentException);
    EXPECT_THROW(node->registerContext(nullptr), ArgumentException);
    EXPECT_EQ(node->getDataBuffer(&first), buffer);
    EXPECT_EQ(node->unregisterContext(&second), nullptr);
    EXPECT_EQ(node->unregisterContext(&first), &first);
    EXPECT_EQ(node->getDataBuffer(&first), nullptr);
}

TEST_F(NodeContexts, SelectingAnUnregisteredContextFailsAndHoldsNoLock)
{
    // A false result leaves the caller nothing to undo: the lock must be free again without a call
    // to selectContext(nullptr).
    EXPECT_FALSE(node->selectContext(&first));
    EXPECT_EQ(node->getSelectedContext(), nullptr);
    EXPECT_TRUE(dataBufferLockIsFree());
}

TEST_F(NodeContexts, ASelectionHoldsTheLockUntilOneDeselection)
{
    node->registerContext(&first);
    ASSERT_TRUE(node->selectContext(&first));
    // Selecting the same context again succeeds but does not add up: the single deselection below
    // frees the lock for the waiting thread.
    ASSERT_TRUE(node->selectContext(&first));
    EXPECT_EQ(node->getSelectedContext(), &first);
    EXPECT_EQ(node->getSelectedEventQueue(), first.getEventQueue());
    // Without a context the entry accessors use the selected context's entry.
    node->setSelectedBufferIndex(nullptr, 3);
    EXPECT_EQ(node->getSelectedBufferIndex(&first), 3);
    auto taker = takeLockElsewhere();
    // The timeout is the expected result here: the other thread is still blocked on the lock.
    EXPECT_EQ(taker.wait_for(100ms), std::future_status::timeout);
    EXPECT_TRUE(node->selectContext(nullptr));
    EXPECT_EQ(taker.wait_for(20s), std::future_status::ready);
    // With no selection left there is nothing to release, which the result reports as false.
    EXPECT_FALSE(node->selectContext(nullptr));
}

TEST_F(NodeContexts, LockingTheBufferOfAContextWithoutEntryStillHoldsTheLock)
{
    // Null means only that the context has no entry. The lock is taken all the same, so the caller
    // owes an unlockDataBuffers call whatever the result.
    EXPECT_EQ(node->lockDataBuffer(&first), nullptr);
    auto taker = takeLockElsewhere();
    EXPECT_EQ(taker.wait_for(100ms), std::future_status::timeout);
    node->unlockDataBuffers();
    EXPECT_EQ(taker.wait_for(20s), std::future_status::ready);
}

TEST_F(NodeContexts, EntryAccessorsOfAContextWithoutEntryFailSilently)
{
    // The write is dropped without an exception, so the read below gives -1 and not 2.
    node->setHeldBufferIndex(&first, 2);
    EXPECT_EQ(node->getHeldBufferIndex(&first), -1);
    EXPECT_EQ(node->getSelectedBufferIndex(&first), -1);
    EXPECT_FALSE(node->isStreamingFor(&first));
    EXPECT_EQ(node->getLastFrameCounter(), -1);
    EXPECT_EQ(node->countFrame(1), nullptr);
}

TEST_F(NodeContexts, OnlyTheControllingContextPassesTheControlCheck)
{
    // Nobody holds control yet, and that alone fails the check: a free node is not open to every
    // context.
    EXPECT_THROW(node->checkControl(&first), UnauthorizedAccessException);
    node->requestControl(&first, 0);
    EXPECT_TRUE(node->isControlledBy(&first));
    EXPECT_NO_THROW(node->checkControl(&first));
    EXPECT_THROW(node->checkControl(&second), UnauthorizedAccessException);
    // The two refusals differ in kind: releasing control one does not hold is an argument error,
    // while asking for control held by another context runs into the 50 ms limit.
    EXPECT_THROW(node->releaseControl(&second), ArgumentException);
    EXPECT_THROW(node->requestControl(&second, 50), TimeoutException);
    node->releaseControl(&first);
    EXPECT_FALSE(node->isControlledBy(&first));
}

TEST_F(NodeContexts, TheDeathOfTheControllingContextWakesAWaitingRequest)
{
    Utils::SmartPtr<Core::ContextServer> dying(new Core::ContextServer);
    node->requestControl(dying.get(), 0);
    auto waiting = std::async(std::launch::async, [&] { node->requestControl(&second, -1); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    // Drops the test's reference to the controlling context. Its end must release control and also
    // wake the thread blocked in requestControl.
    dying = {};
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    // A request that ended in an exception would make the future ready too; get() rethrows it
    // here.
    waiting.get();
    EXPECT_TRUE(node->isControlledBy(&second));
}

TEST_F(NodeContexts, ControlOfTheCameraIsReleasedThroughTheCameraOnly)
{
    // The node has to belong to the camera before control is requested, as it is through the
    // camera that the context comes to control the node.
    device->addNode(node.get());
    first.requestControl(device.get(), 0);
    EXPECT_EQ(device->getController(), &first);
    EXPECT_TRUE(node->isControlledBy(&first));
    // Even the controlling context is refused on this path, and the refusal leaves its control of
    // the node intact.
    EXPECT_THROW(node->releaseControl(&first), ArgumentException);
    EXPECT_TRUE(node->isControlledBy(&first));
    EXPECT_THROW(second.requestControl(device.get(), 50), TimeoutException);

    first.releaseControl(device.get());
    EXPECT_EQ(device->getController(), nullptr);
    EXPECT_FALSE(node->isControlledBy(&first));
    device->removeNode(node.get());
}

TEST_F(NodeContexts, TheDeathOfAContextThatControlsTheCameraFreesCameraAndNode)
{
    device->addNode(node.get());
    {
        Utils::SmartPtr<Core::ContextServer> dying(new Core::ContextServer);
        dying->requestControl(device.get(), 0);
        // An ASSERT, because the checks after the block mean nothing unless the context controlled
        // the node before it died.
        ASSERT_TRUE(node->isControlledBy(dying.get()));
    }
    EXPECT_EQ(device->getController(), nullptr);
    // A timeout of 0 leaves no time to wait, so this succeeds only if the camera is already free.
    second.requestControl(device.get(), 0);
    EXPECT_TRUE(node->isControlledBy(&second));
    second.releaseControl(device.get());
    device->removeNode(node.get());
}

} // namespace
} // namespace Kestravion::Test
