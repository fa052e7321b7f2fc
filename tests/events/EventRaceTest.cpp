// Handlers connected and disconnected on some threads while others raise the event or change the list;
// CI also runs these under ThreadSanitizer.
#include <Kestravion/DepthNode.h>

#include "events/EventFixtures.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "support/LoopbackClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr int rounds = 300;

// Two threads each connect and disconnect a handler of their own, rounds times; the number of refusals.
int connectAndDisconnectOnTwoThreads(SampleEvent& event, std::atomic<int>& deletions)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            Listener own;
            for (int i = 0; i < rounds; ++i) {
                try {
                    event.connect(new CountedHandler(&own, &deletions));
                    event.disconnect(new CountedHandler(&own, &deletions));
                } catch (const Exception&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return failures;
}

// Raises go on while two threads connect and disconnect handlers: every raise sees a whole list, and every
// handler made is deleted exactly once, never while it runs.
TEST_F(StandaloneNode, ConnectAndDisconnectRacingARaise)
{
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::atomic<int> running{0};
    listener.onCall = [&](const SampleData&) {
        ++running;
        std::this_thread::yield();
        --running;
    };
    std::thread raiser([&] {
        while (!stop)
            event().raise(node, SampleData());
    });
    std::vector<std::thread> changers;
    for (int t = 0; t < 2; ++t) {
        changers.emplace_back([&, t] {
            Listener own;
            for (int i = 0; i < rounds; ++i) {
                made += 2;
                event().connect(new CountedHandler(t == 0 ? &listener : &own, &deletions));
                event().disconnect(new CountedHandler(t == 0 ? &listener : &own, &deletions));
            }
        });
    }
    for (std::thread& changer : changers)
        changer.join();
    stop = true;
    raiser.join();

    EXPECT_EQ(deletions, made);
    EXPECT_EQ(running, 0);
    EXPECT_FALSE(enabled());
}

// Two threads each connect and disconnect their own handler: the enable and disable requests may cross,
// yet none is refused and the event ends enabled exactly when a handler is left.
TEST_F(StandaloneNode, RacingConnectAndDisconnectKeepTheEnabledStateWithTheList)
{
    const int failures = connectAndDisconnectOnTwoThreads(event(), deletions);

    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(enabled());
    event().connect(new CountedHandler(&listener, &deletions));
    EXPECT_TRUE(enabled());
}

// The same through a connection, where each enable request takes a while: the server, which refuses a
// second enable or a disable of what is not enabled, sees them in the order of the list's changes.
TEST(ClientEventRace, RacingConnectAndDisconnectKeepTheServersStateWithTheList)
{
    LoopbackConnection connection;
    connection.client().setMethodHandler(
            [&](std::int32_t method, Utils::BinaryReader& request, Utils::BinaryWriter& reply) {
                const std::int32_t instanceID = request.readInt();
                const bool enable = request.readBool();
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                try {
                    connection.server()
                            .getObject("instanceID", instanceID)
                            ->enableEvent(method, &connection.server(), enable);
                    reply.write(0);
                } catch (const Exception& failure) {
                    reply.write(1);
                    reply.write(failure.getMessage());
                }
            });
    DepthNodeImpl* impl = make<Fake<DepthNodeImpl>>();
    DepthNode node = connection.send<DepthNode>(impl);
    std::atomic<int> deletions{0};
    const int failures = connectAndDisconnectOnTwoThreads(node.newSampleReceivedEvent(), deletions);

    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(impl->isEventEnabled(SampleEvent::eventID, &connection.server()));
    node.unset();
    impl->decref();
}

// A handler that disconnects itself while other threads connect and disconnect theirs.
TEST_F(StandaloneNode, AHandlerLeavingDuringARaiseWhileOthersChangeTheList)
{
    std::atomic<bool> stop{false};
    Listener leaving;
    leaving.onCall = [&](const SampleData&) { event().disconnect(new CountedHandler(&leaving, &deletions)); };
    std::thread changer([&] {
        Listener own;
        while (!stop) {
            event().connect(new CountedHandler(&own, &deletions));
            event().disconnect(new CountedHandler(&own, &deletions));
        }
    });
    for (int i = 0; i < rounds; ++i) {
        event().connect(new CountedHandler(&leaving, &deletions));
        event().raise(node, SampleData());
    }
    stop = true;
    changer.join();

    EXPECT_EQ(leaving.calls, rounds);
    EXPECT_FALSE(enabled());
}

} // namespace
} // namespace Kestravion::Test
