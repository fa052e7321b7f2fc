// Two wire clients on one depth node of the kit at the same time, each on a thread of its own: a control
// request that waits holds up its own connection only, ends when the holder lets go or the node goes, and
// the setters and getters of both clients interleave with control passing between them.
#include "support/KitClients.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

WireBytes int32(std::int32_t value)
{
    return std::move(WireBytes().i32(value));
}

class ConcurrentClients : public KitClients
{
protected:
    void SetUp() override
    {
        KitClients::SetUp();
        firstDepth = nodeOf(*first, depthNodeType);
        secondDepth = nodeOf(*second, depthNodeType);
    }

    // A control request of the second client without a time-out, on a thread of its own, once it is being
    // served in the server.
    void startWaiting()
    {
        const int before = RequestsInServer::of(requestNodeControl);
        waiter = std::thread([this] {
            waited.emplace(requestControl(*second, secondDepth, -1));
            answered = true;
        });
        ASSERT_TRUE(eventually([&] { return RequestsInServer::of(requestNodeControl) == before + 1; }));
    }

    static constexpr std::int32_t requestNodeControl =
            KVR::methodID(MethodClass::Context, "requestControl", "Node, int");

    static constexpr std::int32_t setThreshold =
            KVR::methodID(MethodClass::DepthNode, "setConfidenceThreshold");
    static constexpr std::int32_t getThreshold =
            KVR::methodID(MethodClass::DepthNode, "getConfidenceThreshold");

    std::int32_t firstDepth = -1;
    std::int32_t secondDepth = -1;
    std::thread waiter;
    std::optional<WireReply> waited;
    std::atomic<bool> answered{false};
};

TEST_F(ConcurrentClients, AWaitingControlRequestHoldsUpOnlyItsOwnConnection)
{
    ASSERT_TRUE(requestControl(*first, firstDepth, 0).succeeded());
    startWaiting();
    for (std::int32_t value = 100; value < 120; ++value) {
        EXPECT_EQ(first->call(setThreshold, firstDepth, int32(value)).bytes(), successWith());
        EXPECT_EQ(first->call(getThreshold, firstDepth).bytes(), successWith(int32(value)));
    }
    // Still waiting in the server while the other connection was served.
    EXPECT_FALSE(answered.load());
    EXPECT_EQ(RequestsInServer::of(requestNodeControl), 1);
    EXPECT_EQ(releaseControl(*first, firstDepth).bytes(), successWith());
    waiter.join();
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->bytes(), successWith());
    // Control went over to the waiting client.
    EXPECT_EQ(second->call(setThreshold, secondDepth, int32(300)).bytes(), successWith());
    EXPECT_EQ(first->call(setThreshold, firstDepth, int32(301)).failure(),
              WireFailure::of(WireFailure::unauthorizedAccessCode, controlRefusal));
    EXPECT_EQ(first->call(getThreshold, firstDepth).bytes(), successWith(int32(300)));
}

TEST_F(ConcurrentClients, AWaitingControlRequestEndsWhenTheNodeIsUnplugged)
{
    ASSERT_TRUE(requestControl(*first, firstDepth, 0).succeeded());
    startWaiting();
    ASSERT_TRUE(FakeEnumerator::remove(cameraFunctions(mainCamera)[0], 20s));
    waiter.join();
    ASSERT_TRUE(waited);
    // Gone while waiting, or, should the request have come after the removal, refused as removed.
    const WireFailure failure = waited->failure();
    EXPECT_TRUE(failure == WireFailure::argument("node", "node no longer exists") ||
                failure == WireFailure::argument("node", "node is removed"))
            << failure;
    EXPECT_EQ(second->call(KVR::methodID(MethodClass::DepthNode, "getConfidenceThreshold"), secondDepth)
                      .failure(),
              WireFailure::of(WireFailure::invalidOperationCode, "The node no longer exists"));
}

// Each client in turn takes control, writes a node-wide value of its own and reads it back while it holds
// control, and flips its own per-client switch, which needs no control and which the other never sees.
TEST_F(ConcurrentClients, SettersAndGettersOfTwoClientsInterleave)
{
    const std::int32_t setDepthMap = KVR::methodID(MethodClass::DepthNode, "setEnableDepthMap");
    const std::int32_t getDepthMap = KVR::methodID(MethodClass::DepthNode, "getEnableDepthMap");
    const std::int32_t setFilter = KVR::methodID(MethodClass::DepthNode, "setFilter2Parameter1");
    const std::int32_t getFilter = KVR::methodID(MethodClass::DepthNode, "getFilter2Parameter1");
    auto run = [&](WireClient& client, std::int32_t node, std::int32_t base) {
        for (std::int32_t round = 0; round < 25; ++round) {
            const bool flag = round % 2 == 0;
            EXPECT_EQ(client.call(setDepthMap, node, WireBytes().flag(flag)).bytes(), successWith());
            ASSERT_EQ(requestControl(client, node, -1).bytes(), successWith());
            const std::int32_t value = base + round;
            EXPECT_EQ(client.call(setThreshold, node, int32(value)).bytes(), successWith());
            EXPECT_EQ(client.call(setFilter, node, int32(1 + (base + round) % 8)).bytes(), successWith());
            EXPECT_EQ(client.call(getThreshold, node).bytes(), successWith(int32(value)));
            EXPECT_EQ(client.call(getFilter, node).bytes(), successWith(int32(1 + (base + round) % 8)));
            EXPECT_EQ(releaseControl(client, node).bytes(), successWith());
            EXPECT_EQ(client.call(getDepthMap, node).bytes(), successWith(WireBytes().flag(flag)));
        }
    };
    std::thread other([&] { run(*second, secondDepth, 2000); });
    run(*first, firstDepth, 1000);
    other.join();
}

} // namespace
} // namespace Kestravion::Test
