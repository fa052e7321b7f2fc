// Tests of the remote-object runtime: event tables and enabled events of implementation objects, and the
// reference protocol of client proxies over a loopback client.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>

#include "remote/HandleAccess.h"
#include "support/FakeObjects.h"
#include "support/LoopbackClient.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Kestravion {
namespace {

using Test::adopt;
using Test::Fake;
using Test::Lifetimes;
using Test::LoopbackConnection;
using Test::make;
using Test::TestContext;

constexpr std::int32_t propertyChanged = 706056286;
constexpr std::int32_t newSampleReceived = 1100777822;

void expectArgumentException(const std::function<void()>& call, const std::string& parameterName,
                             const std::string& text)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& failure) {
        EXPECT_EQ(failure.getParameterName(), parameterName);
        EXPECT_NE(failure.getMessage().find(text), std::string::npos) << failure.getMessage();
    }
}

class EnabledEvents : public testing::Test
{
protected:
    ~EnabledEvents() override
    {
        if (node)
            node->decref();
        for (TestContext* context : {first, second}) {
            if (context)
                context->decref();
        }
    }

    InterfaceImpl* node = make<Fake<DepthNodeImpl>>();
    TestContext* first = make<TestContext>();
    TestContext* second = make<TestContext>();
};

TEST_F(EnabledEvents, AnEventIsEnabledOncePerContext)
{
    node->enableEvent(propertyChanged, first, true);
    node->enableEvent(propertyChanged, second, true);
    expectArgumentException([&] { node->enableEvent(propertyChanged, first, true); }, "eventID",
                            "event is already enabled for the provided context");
    EXPECT_TRUE(node->isEventEnabled(propertyChanged, first));
    EXPECT_FALSE(node->isEventEnabled(newSampleReceived, first));
    const std::vector<ContextImpl*> contexts = node->getEventContexts(propertyChanged);
    EXPECT_EQ(contexts.size(), 2u);
}

TEST_F(EnabledEvents, DisablingNeedsAnEnabledEvent)
{
    expectArgumentException([&] { node->enableEvent(propertyChanged, first, false); }, "eventID",
                            "event is not enabled for the provided context");
    node->enableEvent(propertyChanged, first, true);
    node->enableEvent(propertyChanged, first, false);
    EXPECT_FALSE(node->isEventEnabled(propertyChanged, first));
    expectArgumentException([&] { node->enableEvent(propertyChanged, first, false); }, "eventID",
                            "event is not enabled for the provided context");
    // Disabling took the context's weak reference back: enabling again works, and the context's end
    // reaches the object once only.
    node->enableEvent(propertyChanged, first, true);
    first->decref();
    first = nullptr;
    EXPECT_TRUE(node->getEventContexts(propertyChanged).empty());
}

TEST_F(EnabledEvents, ANewEventIdHasNoContexts)
{
    EXPECT_FALSE(node->isEventEnabled(12345, first));
    EXPECT_TRUE(node->getEventContexts(54321).empty());
}

TEST_F(EnabledEvents, ADyingContextLeavesEverySet)
{
    node->enableEvent(propertyChanged, first, true);
    node->enableEvent(newSampleReceived, first, true);
    node->enableEvent(propertyChanged, second, true);

    first->decref();
    first = nullptr;

    EXPECT_EQ(node->getEventContexts(propertyChanged), std::vector<ContextImpl*>{second});
    EXPECT_TRUE(node->getEventContexts(newSampleReceived).empty());
    // The object's end touches no freed context (checked under AddressSanitizer).
    node->decref();
    node = nullptr;
}

// A fake object on pages of its own, which its deletion makes inaccessible: anything that reaches the
// object after its end faults at once, in every build, instead of reading freed memory that still looks
// alive.
class Fenced : public Fake<DepthNodeImpl>
{
public:
    static void* operator new(std::size_t size)
    {
        void* pages =
                mmap(nullptr, pagesFor(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        return pages;
    }
    // The pages stay reserved, so that no later allocation can bring the address back to life.
    static void operator delete(void* pages, std::size_t size) { mprotect(pages, pagesFor(size), PROT_NONE); }

private:
    static std::size_t pagesFor(std::size_t size)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        return (size + page - 1) / page * page;
    }
};

TEST_F(EnabledEvents, ADyingObjectWithdrawsItsWeakReferences)
{
    InterfaceImpl* fenced = make<Fenced>();
    fenced->enableEvent(propertyChanged, first, true);
    fenced->enableEvent(newSampleReceived, first, true);
    fenced->enableEvent(propertyChanged, second, true);
    fenced->decref();
    // Had the object left a weak reference behind, each context's end would call into it and fault.
    first->decref();
    first = nullptr;
    second->decref();
    second = nullptr;
}

class CountedEvent : public EventBase
{
public:
    explicit CountedEvent(int* destroyed)
        : m_destroyed(destroyed)
    {}
    ~CountedEvent() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

int eventsMade = 0;
int eventsDestroyed = 0;

std::unique_ptr<EventBase> makeCountedEvent(KVR::InstanceBase*, std::int32_t)
{
    ++eventsMade;
    return std::make_unique<CountedEvent>(&eventsDestroyed);
}

TEST(EventTable, MakesEachEventOnceAndDeletesItWithItsObject)
{
    eventsMade = eventsDestroyed = 0;
    InterfaceImpl* device = make<Fake<DeviceImpl>>();
    EventBase& added = device->getEvent(1584375673, &makeCountedEvent);
    EXPECT_EQ(&device->getEvent(1584375673, &makeCountedEvent), &added);
    EXPECT_NE(&device->getEvent(1159327330, &makeCountedEvent), &added);
    EXPECT_EQ(eventsMade, 2);
    device->decref();
    EXPECT_EQ(eventsDestroyed, 2);
}

class ClientProxies : public testing::Test
{
protected:
    Lifetimes objectLifetimes;
    LoopbackConnection connection;
    Kestravion::Test::LoopbackClient& client = connection.client();
};

TEST_F(ClientProxies, OneServerObjectHasOneProxyAndTheServerCountsItsHandles)
{
    InterfaceImpl* node = make<Fake<DepthNodeImpl>>(&objectLifetimes);
    DepthNode first = connection.send<DepthNode>(node);
    DepthNode second = connection.send<DepthNode>(node);
    node->decref();
    const std::int32_t id = KVR::HandleAccess::instance(first)->getInstanceID();
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::hash<DepthNode>()(first), std::hash<DepthNode>()(second));

    first.unset();
    EXPECT_EQ(objectLifetimes.destroyed, 0);
    second.unset();
    EXPECT_EQ(objectLifetimes.destroyed, 1);

    // The server's removal notice deletes the proxy: the id gets a fresh one.
    client.deliverNotifications();
    EXPECT_EQ(client.getInstance(id, Device::type())->getType(), Device::type());
    client.removeInstance(id);
}

TEST_F(ClientProxies, AProxyOutlivesItsHandlesUntilTheObjectDies)
{
    InterfaceImpl* node = make<Fake<DepthNodeImpl>>(&objectLifetimes);
    const std::int32_t id = connection.server().getObjectID(node);
    connection.server().releaseObject(id);
    KVR::Instance* proxy = client.getInstance(id, DepthNode::type());
    DepthNode handle(static_cast<void*>(static_cast<KVR::InstanceBase*>(proxy)));
    handle.unset();
    // The type passed for an existing id is not used: the proxy is still there with its own.
    EXPECT_EQ(client.getInstance(id, Device::type()), proxy);

    node->decref();
    EXPECT_EQ(objectLifetimes.destroyed, 1);
    client.deliverNotifications();

    KVR::Instance* fresh = client.getInstance(id, Device::type());
    EXPECT_EQ(fresh->getType(), Device::type());
    client.removeInstance(id);
}

TEST_F(ClientProxies, TheLastContextHandleClosesTheConnection)
{
    InterfaceImpl* node = make<Fake<DepthNodeImpl>>(&objectLifetimes);
    DepthNode handle = connection.send<DepthNode>(node);
    const std::int32_t id = KVR::HandleAccess::instance(handle)->getInstanceID();
    node->decref();
    Context copy = connection.context;
    connection.context.unset();
    EXPECT_EQ(client.disconnects(), 0);

    copy.unset();

    EXPECT_EQ(client.disconnects(), 1);
    EXPECT_FALSE(client.isConnected());
    // The release request fails in the transport and is ignored.
    EXPECT_NO_THROW(handle.unset());
    EXPECT_FALSE(handle.getContext().isSet());
    // The server still counts the handle whose release never arrived.
    EXPECT_EQ(objectLifetimes.destroyed, 0);
    // The proxy left the table with the connection and ended with its handle: the id is unknown now.
    EXPECT_THROW(client.getInstance(id, DepthNode::type()), TransportException);
}

TEST_F(ClientProxies, ARefusedAcquireRaisesArgumentException)
{
    KVR::Instance* unknown = client.getInstance(42, DepthNode::type());
    expectArgumentException(
            [&] { DepthNode handle(static_cast<void*>(static_cast<KVR::InstanceBase*>(unknown))); }, "FIXME",
            "invalid object ID");
    client.removeInstance(42);
}

TEST_F(ClientProxies, ABrokenConnectionRaisesTransportExceptionOnCopies)
{
    InterfaceImpl* node = make<Fake<DepthNodeImpl>>(&objectLifetimes);
    DepthNode handle = connection.send<DepthNode>(node);
    node->decref();
    client.breakConnection();

    try {
        DepthNode copy(handle);
        ADD_FAILURE() << "no exception";
    } catch (const TransportException& failure) {
        EXPECT_EQ(failure.getMessage(), "IPC socket not opened");
    }
    EXPECT_THROW(Context copy(connection.context), TransportException);
    EXPECT_EQ(client.disconnects(), 0);
    // The failed copy counted no local handle: the one real handle still ends the connection.
    connection.context.unset();
    EXPECT_EQ(client.disconnects(), 1);
    EXPECT_NO_THROW(handle.unset());
}

TEST_F(ClientProxies, RemovalNoticesForUnknownIdsAndTheContextAreIgnored)
{
    client.removeInstance(1234);
    client.removeInstance(client.getContextID());
    Context copy(connection.context);
    EXPECT_EQ(copy, connection.context);
}

TEST_F(ClientProxies, GetContextGivesTheConnectionsContextProxy)
{
    InterfaceImpl* node = make<Fake<DepthNodeImpl>>(&objectLifetimes);
    Node handle = connection.send<Node>(node);
    node->decref();
    const int acquires = client.requests(-1);
    EXPECT_EQ(handle.getContext(), connection.context);
    EXPECT_EQ(client.requests(-1), acquires + 1);
    EXPECT_EQ(Node().getContext(), Context());
}

TEST_F(ClientProxies, TheContextArrivingAsAReferenceCountsAsOneMoreHandle)
{
    Context sender = client.receiveObject<Context>(Context::type(),
                                                   connection.server().getObjectID(&connection.server()));
    EXPECT_EQ(sender, connection.context);
    sender.unset();
    EXPECT_EQ(client.disconnects(), 0);
    connection.context.unset();
    EXPECT_EQ(client.disconnects(), 1);
}

TEST_F(ClientProxies, AnAbsentReferenceIsAnUnsetHandleWithoutRequests)
{
    const int acquires = client.requests(-1);
    EXPECT_FALSE(client.receiveObject<Node>(Node::type(), -1).isSet());
    EXPECT_EQ(client.requests(-1), acquires);
}

TEST_F(ClientProxies, MainLoopStateReachesTheServerContext)
{
    KVR::Client::setMainLoopRunning(&client, true);
    EXPECT_TRUE(connection.server().isRunning());
    KVR::Client::setMainLoopRunning(&client, false);
    EXPECT_FALSE(connection.server().isRunning());
}

// The end of the connection's context must give the client back, also when it received object references:
// their proxies hold references on the client whose table holds them, and no removal notice comes any more.
struct ClientEnd
{
    const char* name;
    bool handleOutlivesContext;
};

const ClientEnd clientEnds[] = {
        {"HandlesGoFirst", false},
        {"AHandleOutlivesTheContext", true},
};

class ClientRelease : public testing::TestWithParam<ClientEnd>
{
public:
    void died(Utils::Refcounted*, int) { ++clientDeaths; }

protected:
    int clientDeaths = 0;
};

TEST_P(ClientRelease, TheClientEndsWithTheContextAndTheLastHandle)
{
    Lifetimes objectLifetimes;
    auto connection = std::make_unique<LoopbackConnection>();
    Kestravion::Test::LoopbackClient* client = &connection->client();
    client->addWeakReference<ClientRelease, int>(this, &ClientRelease::died, 0);
    InterfaceImpl* listed = make<Fake<DepthNodeImpl>>(&objectLifetimes);
    InterfaceImpl* held = make<Fake<DepthNodeImpl>>(&objectLifetimes);
    // A proxy the table keeps without handles, as after reading a device list, and one a handle holds.
    connection->send<DepthNode>(listed).unset();
    DepthNode handle = connection->send<DepthNode>(held);
    if (!GetParam().handleOutlivesContext)
        handle.unset();

    // Ends the context and the fixture's own reference on the client. The server keeps its objects, as it
    // keeps its devices, so no removal notice ends their proxies.
    connection.reset();
    listed->decref();
    held->decref();

    if (GetParam().handleOutlivesContext) {
        EXPECT_EQ(clientDeaths, 0);
        const int acquires = client->requests(-1);
        const int releases = client->requests(-2);
        // The proxy vanished with its table: a copy raises without a request, and no proxy is made any
        // more, not even for the handle's own id.
        expectArgumentException([&] { DepthNode copy(handle); }, "FIXME", "invalid object ID");
        EXPECT_EQ(handle.getType(), DepthNode::type());
        EXPECT_THROW(
                client->getInstance(KVR::HandleAccess::instance(handle)->getInstanceID(), Device::type()),
                TransportException);
        EXPECT_EQ(client->requests(-1), acquires);
        EXPECT_EQ(client->requests(-2), releases);
        handle.unset();
    }
    EXPECT_EQ(clientDeaths, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, ClientRelease, testing::ValuesIn(clientEnds),
                         [](const testing::TestParamInfo<ClientEnd>& info) { return info.param.name; });

} // namespace
} // namespace Kestravion
