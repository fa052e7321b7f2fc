// The server program's listener in the test process, over wire clients: every connection's context is id 0
// in its own registry; the client events reach just the contexts that run their loops with the event
// enabled, from a worker that a client slow to read holds up alone; a raise waits for a single-channel
// client only until its deadline; a context that outlives its connection reaches nothing of it.
#include <Kestravion/Context.h>

#include "core/SharedMemoryScope.h"
#include "core/devices/DeviceManager.h"
#include "foundation/counting/MakeCounted.h"
#include "ipc/dispatch/MethodTable.h"
#include "ipc/session/ConnectionList.h"
#include "ipc/support/RawWireClient.h"
#include "ipc/support/ServerListener.h"
#include "ipc/support/WireClient.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"
#include "support/FakeObjects.h"
#include "support/FileBytes.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;

constexpr std::int32_t clientConnectedID = Context::ClientConnectedEvent::eventID;

// A context of the process whose sends to its client wait until the test lets them go, as a socket whose
// reader has stopped.
class StalledContext : public TestContext
{
public:
    void sendNotification(const Utils::ByteArray& payload) override
    {
        ++sendsBegun;
        release.wait();
        TestContext::sendNotification(payload);
    }

    std::latch release{1};
    std::atomic<int> sendsBegun{0};
};

// A context of the process that listens for ClientConnected on itself as a client would: its loop running
// or not, the event enabled or not.
template <typename C>
Utils::SmartPtr<C> listeningContext(bool running, bool enabled)
{
    Utils::SmartPtr<C> context = Utils::makeCounted<C>();
    context->setRunning(running);
    if (enabled)
        context->enableEvent(clientConnectedID, context.get(), true);
    return context;
}

// The ids of the events of the notifications a context sent.
std::vector<std::int32_t> eventsSent(TestContext& context)
{
    std::vector<std::int32_t> ids;
    for (const std::vector<unsigned char>& payload : context.takePayloads())
        ids.push_back(static_cast<std::int32_t>(le32(payload, 0)));
    return ids;
}

// The ids of the events a context sends, once there are at least count of them (or after 20 s).
std::vector<std::int32_t> eventsSentOnceThere(TestContext& context, std::size_t count)
{
    std::vector<std::int32_t> sent;
    eventually([&] {
        const std::vector<std::int32_t> more = eventsSent(context);
        sent.insert(sent.end(), more.begin(), more.end());
        return sent.size() >= count;
    });
    return sent;
}

class ServerListenerTest : public CameraKitTest
{
protected:
    void SetUp() override { ASSERT_TRUE(listener.start()); }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    SharedMemoryScope sharedMemory;
    ServerListener listener;
};

TEST_F(ServerListenerTest, EveryConnectionsContextIsIdZeroInItsOwnRegistry)
{
    WireClient first(listener.boundPort());
    WireClient second(listener.boundPort());
    EXPECT_EQ(first.contextID(), 0);
    EXPECT_EQ(second.contextID(), 0);
}

// While a raise waits on one client, others connect and are served; the waiting client then receives every
// event in order, and contexts that do not run their loop or did not enable the event receive none.
TEST_F(ServerListenerTest, ClientSlowToReadHoldsUpNobodyElse)
{
    // A raise visits the contexts in the order they were made: once the stalled one, made last, has had
    // an event, that raise is past the other two.
    const Utils::SmartPtr<TestContext> notRunning = listeningContext<TestContext>(false, true);
    const Utils::SmartPtr<TestContext> notEnabled = listeningContext<TestContext>(true, false);
    const Utils::SmartPtr<StalledContext> stalled = listeningContext<StalledContext>(true, true);

    WireClient first(listener.boundPort());
    ASSERT_TRUE(eventually([&] { return stalled->sendsBegun.load() == 1; }));
    auto others = std::async(std::launch::async, [&] {
        WireClient second(listener.boundPort());
        WireClient third(listener.boundPort());
        return second.contextID() == 0 && third.contextID() == 0 &&
               eventually([&] { return listener.connected.load() == 3; });
    });
    const bool servedMeanwhile = others.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    stalled->release.count_down();
    ASSERT_TRUE(servedMeanwhile);
    EXPECT_TRUE(others.get());

    EXPECT_EQ(eventsSentOnceThere(*stalled, 3), std::vector<std::int32_t>(3, clientConnectedID));
    EXPECT_EQ(eventsSent(*notRunning), std::vector<std::int32_t>{});
    EXPECT_EQ(eventsSent(*notEnabled), std::vector<std::int32_t>{});

    // Enabling later does not bring the missed events; the next client's comes.
    notRunning->setRunning(true);
    WireClient fourth(listener.boundPort());
    EXPECT_EQ(eventsSentOnceThere(*notRunning, 1), std::vector<std::int32_t>{clientConnectedID});
}

// With one channel the connection's request thread and a raiser that waits for the client's
// acknowledgement read the same socket. A client that answers a notification with a request is served, and
// the raise, which holds the device manager, waits for the acknowledgement only until its deadline: then a
// second client is set up and lists the devices, and the first client is still served.
TEST_F(ServerListenerTest, ASingleChannelClientHoldsUpARaiseOnlyUntilItsDeadline)
{
    using KVR::MethodClass;
    constexpr std::int32_t getServerVersion = KVR::methodID(MethodClass::Context, "getServerVersion");
    constexpr std::int32_t getDevices = KVR::methodID(MethodClass::Context, "_p_getDevices");
    auto single = std::make_unique<RawWireClient>(listener.boundPort(), 1);
    // The device manager runs once the first list is asked for.
    ASSERT_EQ(single->call(getDevices, single->contextID()).objects().size(), 1u);
    single->post(0, WireBytes().i32(-3).flag(true));
    ASSERT_EQ(WireReader(single->next().value().payload).i32(), 0);
    single->post(0, WireBytes().i32(Context::DeviceAddedEvent::eventID).i32(single->contextID()).flag(true));
    ASSERT_EQ(WireReader(single->next().value().payload).i32(), 0);

    FakeEnumerator::add(cameraFunctions(kitCameras[1])[0]);
    const std::optional<RawWireClient::Frame> notification = single->next();
    ASSERT_TRUE(notification);
    EXPECT_EQ(WireReader(notification->payload).i32(), Context::DeviceAddedEvent::eventID);
    EXPECT_TRUE(single->call(getServerVersion, single->contextID()).succeeded());

    auto devicesOfSecond = std::async(std::launch::async, [&] {
        WireClient second(listener.boundPort());
        return second.callContext(getDevices).objects().size();
    });
    const bool answered = devicesOfSecond.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!answered)
        single.reset();
    ASSERT_TRUE(answered);
    EXPECT_EQ(devicesOfSecond.get(), 2u);
    const std::vector<std::string> warnings = log.warnings();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& text) {
        return text.find("no acknowledgement within 5000 ms, event skipped for it") != std::string::npos;
    }));
    EXPECT_TRUE(single->call(getServerVersion, single->contextID()).succeeded());
}

class DeviceOpening : public CameraKitTest
{};

// The cameras are opened for the first client that passes the peer check, not at accept: a refused peer
// leaves them closed.
TEST_F(DeviceOpening, ARefusedPeerLeavesTheDevicesClosed)
{
    WarningLog log{WarningLog::ExceptionLines::Skipped};
    SharedMemoryScope sharedMemory;
    // No socket table: no peer can be identified, so every one is refused.
    const ScratchDirectory emptyProc;
    ServerListener listener;
    listener.setProcRoot(emptyProc.path());
    ASSERT_TRUE(listener.start());
    {
        const RawSocket refused = RawSocket::connectTo(listener.boundPort());
        refused.write(frameBytes(0, 12, {2, 0, 0, 0}));
        EXPECT_TRUE(refused.peerClosed());
    }
    EXPECT_TRUE(log.contains("WARNING:",
                             "ConnectionListener: connection error: the peer's socket was not found"));
    Core::DeviceManager* opened = Core::DeviceManager::existingInstance();
    EXPECT_EQ(opened, nullptr);
    if (opened)
        Core::DeviceManager::release();
}

// The program's listener whose release keeps one more reference on each context, as a raise to clients
// that stopped reading keeps every live context for seconds.
class HoldingListener : public ServerListener
{
public:
    ~HoldingListener() override { stop(); }

    void releaseContext(IPC::SocketConnection& connection, ContextImpl* context, std::int32_t id) override
    {
        context->incref();
        kept = context;
        ServerConnectionListener::releaseContext(connection, context, id);
    }

    std::atomic<ContextImpl*> kept{nullptr};
};

class HeldContext : public CameraKitTest
{
protected:
    WarningLog log{WarningLog::ExceptionLines::Skipped};
    SharedMemoryScope sharedMemory;
    HoldingListener listener;
};

// The connection's thread lets go of a context that someone else still holds after a bounded wait, and the
// connection is freed with its entry; the context, going last, must reach nothing of it.
TEST_F(HeldContext, GoesAfterItsConnectionWithoutReachingIt)
{
    ASSERT_TRUE(listener.start());
    {
        WireClient client(listener.boundPort());
    }
    // Reported gone and its entry, the connection with it, freed.
    ASSERT_TRUE(eventually([&] {
        return listener.disconnected.load() == 1 && IPC::ConnectionList::instance().count() == 0;
    }));
    EXPECT_TRUE(log.contains("WARNING:", "context 0 still held after the connection ended; letting go"));
    ASSERT_NE(listener.kept.load(), nullptr);
    listener.kept.load()->decref();
}

} // namespace
