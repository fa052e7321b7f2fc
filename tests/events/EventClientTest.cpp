// Tests of enabling events from a client process: the enable request over a loopback client, and its
// refusals and transport failures.
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "events/EventFixtures.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/HandleAccess.h"
#include "support/LoopbackClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Connects handlers to a proxy's event and records each enable request that reaches the server
// side of a loopback connection. The fixture's method handler decodes a request, stores it in
// requests, then either refuses it or enables the event on the server's object, and its reply
// decides whether the client's connect succeeds. Tests compare the recorded requests with expected
// ones and read the enabled state straight from the server's object. Handler and test body share
// the fixture's members, so refusal has to be set before the connect it is meant to affect.
struct EnableRequest
{
    std::int32_t eventID;
    std::int32_t instanceID;
    bool enable;
    // The reader's size(), part of the comparison so that a request of another length differs even
    // when its fields decode the same.
    int bytes;

    bool operator==(const EnableRequest&) const = default;
};

// A depth node of the server reached through its proxy. The loopback server answers an enable request
// as the server's dispatcher does: it enables the event of the object for the connection's context.
class ClientNode : public testing::Test
{
protected:
    ClientNode()
    {
        connection.client().setMethodHandler(
                [this](std::int32_t method, Utils::BinaryReader& request, Utils::BinaryWriter& reply) {
                    // Braces evaluate their elements from left to right, so the integer is read
                    // before the bool, as the message needs; function arguments would give no such
                    // order.
                    EnableRequest received{method, request.readInt(), request.readBool(), request.size()};
                    // Recorded before the refusal check, so refused requests count as well.
                    requests.push_back(received);
                    try {
                        if (refusal)
                            throw PInvalidOperationException::create(*refusal);
                        connection.server()
                                .getObject("instanceID", received.instanceID)
                                ->enableEvent(method, &connection.server(), received.enable);
                        reply.write(0);
                    } catch (const Exception& failure) {
                        // A failure travels back as 1 and the message, where success is 0 alone;
                        // the exception itself ends here.
                        reply.write(1);
                        reply.write(failure.getMessage());
                    }
                });
        node = connection.send<DepthNode>(impl);
        instanceID = KVR::HandleAccess::instance(node)->getInstanceID();
    }
    ~ClientNode() override
    {
        // Runs before the members are destroyed, so the handle is released while the connection
        // still exists.
        node.unset();
        impl->decref();
    }

    SampleEvent& event() { return node.newSampleReceivedEvent(); }
    bool enabledInServer() { return impl->isEventEnabled(SampleEvent::eventID, &connection.server()); }
    EnableRequest request(bool enable) const { return {SampleEvent::eventID, instanceID, enable, 9}; }

    LoopbackConnection connection;
    DepthNodeImpl* impl = make<Fake<DepthNodeImpl>>();
    DepthNode node;
    std::int32_t instanceID = -1;
    std::vector<EnableRequest> requests;
    std::optional<std::string> refusal;
    Listener listener;
    std::atomic<int> deletions{0};
};

TEST_F(ClientNode, OneRequestEnablesOnTheFirstHandlerAndOneDisablesAfterTheLast)
{
    Listener other;
    event().connect(new CountedHandler(&listener, &deletions));
    EXPECT_EQ(requests, (std::vector<EnableRequest>{request(true)}));
    EXPECT_TRUE(enabledInServer());

    event().connect(new CountedHandler(&other, &deletions));
    event().disconnect(new CountedHandler(&listener, &deletions));
    // The list went from one handler to two and back to one without becoming empty, so the first
    // request is still the only one.
    EXPECT_EQ(requests.size(), 1U);

    event().disconnect(new CountedHandler(&other, &deletions));
    EXPECT_EQ(requests, (std::vector<EnableRequest>{request(true), request(false)}));
    EXPECT_FALSE(enabledInServer());
}

TEST_F(ClientNode, TheProxysEventCallsItsHandlersWithTheSender)
{
    struct Recorder
    {
        DepthNode sender;
        void onSample(DepthNode from, SampleData) { sender = from; }
    } recorder;
    event().connect(new MethodHandler<DepthNode, SampleData, Recorder>(&recorder, &Recorder::onSample));

    event().raise(node, SampleData());

    EXPECT_EQ(recorder.sender, node);
}

TEST_F(ClientNode, TheProxysEndDeletesItsHandlersWithoutARequest)
{
    event().connect(new CountedHandler(&listener, &deletions));
    node.unset();
    connection.client().removeInstance(instanceID);

    // The handler goes with the proxy, and no disabling request follows the enabling one.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(requests, (std::vector<EnableRequest>{request(true)}));
}

TEST_F(ClientNode, ARefusedEnableTakesTheHandlerOutSoThatARetryWorks)
{
    refusal = "no such event";
    expectFailure<ArgumentException>([&] { event().connect(new CountedHandler(&listener, &deletions)); },
                                     "argument \"FIXME\": no such event", "FIXME");
    EXPECT_EQ(deletions, 1);
    event().raise(node, SampleData());
    EXPECT_EQ(listener.calls, 0);

    refusal.reset();
    // An equal handler is accepted and sends a second enable, which shows that the refused one
    // left the list empty.
    event().connect(new CountedHandler(&listener, &deletions));
    EXPECT_EQ(requests, (std::vector<EnableRequest>{request(true), request(true)}));
    EXPECT_TRUE(enabledInServer());
}

TEST_F(ClientNode, ABrokenConnectionFailsTheConnectAsATransportFailure)
{
    connection.client().breakConnection();
    EXPECT_THROW(event().connect(new CountedHandler(&listener, &deletions)), TransportException);
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(requests.empty());
    // The release of the handle is lost with the connection; the proxy goes as the server's notice makes
    // it go.
    node.unset();
    connection.client().removeInstance(instanceID);
}

} // namespace
} // namespace Kestravion::Test
