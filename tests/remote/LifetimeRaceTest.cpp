// Objects that die while other threads still reach them: a context and an object it enabled events on
// dying together, a server's removal notice for a proxy the client still holds, and the last Context
// handle dropped while another thread asks a handle for its context. Run under the sanitizers, where a
// freed object that is still reached ends the test.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>

#include "remote/HandleAccess.h"
#include "support/FakeObjects.h"
#include "support/LoopbackClient.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace Kestravion {
namespace {

using Test::Fake;
using Test::Lifetimes;
using Test::LoopbackClient;
using Test::LoopbackConnection;
using Test::make;
using Test::TestContext;

// Enough rounds for the two sides to meet inside the narrow windows many times, and still well within a
// second or two under the sanitizers.
constexpr int defaultRounds = 1000;

// Runs the two actions setUp() returns on two threads, started together, for each round; setUp and the
// check after each round run on the calling thread.
void raceRounds(
        const std::function<std::pair<std::function<void()>, std::function<void()>>()>& setUp,
        const std::function<void()>& afterRound = [] {}, int rounds = defaultRounds)
{
    std::barrier sync(3);
    std::function<void()> actions[2];
    auto worker = [&](int side) {
        for (int round = 0; round < rounds; ++round) {
            sync.arrive_and_wait();
            actions[side]();
            sync.arrive_and_wait();
        }
    };
    std::jthread first(worker, 0);
    std::jthread second(worker, 1);
    for (int round = 0; round < rounds; ++round) {
        std::tie(actions[0], actions[1]) = setUp();
        sync.arrive_and_wait();
        sync.arrive_and_wait();
        afterRound();
    }
}

TEST(DyingTogether, AContextAndAnObjectItEnabledEventsOn)
{
    // Many enables make the dying context's notifications, and the object's withdrawals, take long enough
    // to overlap.
    constexpr std::int32_t enabledEvents = 32;
    Lifetimes lifetimes;
    raceRounds([&] {
        InterfaceImpl* node = make<Fake<DepthNodeImpl>>(&lifetimes);
        TestContext* context = make<TestContext>();
        for (std::int32_t event = 0; event < enabledEvents; ++event)
            node->enableEvent(event, context, true);
        return std::pair{std::function<void()>([node] { node->decref(); }),
                         std::function<void()>([context] { context->decref(); })};
    });
    EXPECT_EQ(lifetimes.destroyed, defaultRounds);
}

std::int32_t instanceID(const Node& handle)
{
    return KVR::HandleAccess::instance(handle)->getInstanceID();
}

TEST(VanishedProxies, AnswerWithInvalidObjectIDAndEndWithTheirLastHandle)
{
    LoopbackConnection connection;
    LoopbackClient& client = connection.client();
    InterfaceImpl* node = make<Fake<DepthNodeImpl>>();
    DepthNode handle = connection.send<DepthNode>(node);
    DepthNode other = handle;
    node->decref();
    const std::int32_t id = instanceID(handle);

    // A server that reports the object gone while the client still holds it.
    client.removeInstance(id);

    EXPECT_TRUE(handle.isSet());
    EXPECT_EQ(handle.getType(), DepthNode::type());
    EXPECT_EQ(handle, other);
    const int acquires = client.requests(-1);
    const int releases = client.requests(-2);
    try {
        DepthNode copy(handle);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& failure) {
        EXPECT_EQ(failure.getParameterName(), "FIXME");
        EXPECT_NE(failure.getMessage().find("invalid object ID"), std::string::npos) << failure.getMessage();
    }
    EXPECT_THROW(Interface widened(handle), ArgumentException);
    // The id may already name another object in the server: nothing more is sent for it.
    EXPECT_NO_THROW(other.unset());
    EXPECT_NO_THROW(handle.unset());
    EXPECT_EQ(client.requests(-1), acquires);
    EXPECT_EQ(client.requests(-2), releases);
    // A later reference to the id gets a proxy of its own.
    InterfaceImpl* next = make<Fake<DepthNodeImpl>>();
    Node fresh = connection.send<Node>(next);
    next->decref();
    EXPECT_TRUE(Node(fresh).isSet());
}

TEST(VanishedProxies, ARemovalNoticeRacingHandleCopies)
{
    LoopbackConnection connection;
    LoopbackClient& client = connection.client();
    std::unique_ptr<DepthNode> handle;
    raceRounds(
            [&] {
                InterfaceImpl* node = make<Fake<DepthNodeImpl>>();
                handle = std::make_unique<DepthNode>(connection.send<DepthNode>(node));
                node->decref();
                const std::int32_t id = instanceID(*handle);
                return std::pair{std::function<void()>([&handle] {
                                     for (int copy = 0; copy < 4; ++copy) {
                                         try {
                                             DepthNode held(*handle);
                                         } catch (const ArgumentException&) {
                                             // The notice came first.
                                         }
                                     }
                                 }),
                                 std::function<void()>([&client, id] { client.removeInstance(id); })};
            },
            [&] { handle.reset(); });
}

TEST(ContextProxies, TheLastContextHandleDroppedWhileAnotherThreadAsksForIt)
{
    std::unique_ptr<LoopbackConnection> connection;
    Node handle;
    raceRounds(
            [&] {
                connection = std::make_unique<LoopbackConnection>();
                InterfaceImpl* node = make<Fake<DepthNodeImpl>>();
                handle = connection->send<Node>(node);
                node->decref();
                return std::pair{std::function<void()>([&connection] { connection->context.unset(); }),
                                 std::function<void()>([&handle] {
                                     // Either the context, taken before its last handle went, or unset.
                                     Context context = handle.getContext();
                                     context.unset();
                                 })};
            },
            [&] {
                EXPECT_FALSE(connection->client().isConnected());
                const std::int32_t id = instanceID(handle);
                handle.unset();
                // With the connection closed no removal notice comes: the test removes the proxy itself.
                connection->client().removeInstance(id);
                connection.reset();
            });
}

} // namespace
} // namespace Kestravion
