// Tests of the owning queue: what it deletes (dropped, removed by a match, left at its end) and what it
// hands over (a consumer's pop, the plain queue's users), each element exactly once.
#include "foundation/threads/OwningQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Utils::Collection::OwningQueue;

// The values of the elements deleted so far, in order of deletion, from any thread.
class DeletionLog
{
public:
    void add(int value)
    {
        std::lock_guard lock(m_lock);
        m_values.push_back(value);
    }
    std::vector<int> values()
    {
        std::lock_guard lock(m_lock);
        return m_values;
    }

private:
    std::mutex m_lock;
    std::vector<int> m_values;
};

// An element that notes its deletion; source stands for the node that posted it.
struct Tracked
{
    Tracked(int value, int source, DeletionLog& log)
        : value(value)
        , source(source)
        , log(log)
    {}
    ~Tracked() { log.add(value); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    int value;
    int source;
    DeletionLog& log;
};

using TrackedQueue = OwningQueue<Tracked, int>;

struct MatchSource : TrackedQueue::MatchFunc
{
    bool operator()(Tracked* element, const int& source) override
    {
        return element && element->source == source;
    }
};

// Null elements match too: for the failure count of a removal that meets one.
struct MatchAll : TrackedQueue::MatchFunc
{
    bool operator()(Tracked*, const int&) override { return true; }
};

class OwningQueueTest : public testing::Test
{
protected:
    std::unique_ptr<Tracked> make(int value, int source = 0)
    {
        return std::make_unique<Tracked>(value, source, log);
    }

    // Takes every element out without waiting: their values in order (-1 for a null element). The taken
    // elements are deleted here, so the log shows them too.
    static std::vector<int> drain(TrackedQueue& queue)
    {
        std::vector<int> values;
        while (!queue.isEmpty()) {
            const std::unique_ptr<Tracked> element = queue.tryPop();
            values.push_back(element ? element->value : -1);
        }
        return values;
    }

    DeletionLog log;
    MatchSource matchSource;
};

TEST_F(OwningQueueTest, AFullQueueThatDropsTheOldestDeletesItAndKeepsTheNewest)
{
    TrackedQueue queue(2, true);
    queue.push(make(0));
    queue.push(make(1));
    queue.push(make(2));
    EXPECT_THAT(log.values(), ElementsAre(0));
    queue.push(make(3));
    EXPECT_THAT(log.values(), ElementsAre(0, 1));
    EXPECT_THAT(drain(queue), ElementsAre(2, 3));
}

TEST_F(OwningQueueTest, RemovalByAMatchDeletesTheMatchedElementsAlone)
{
    TrackedQueue queue;
    for (int value = 0; value < 5; ++value)
        queue.push(make(value, value % 2 ? 2 : 1));
    EXPECT_EQ(queue.removeMatching(1, matchSource), 3);
    EXPECT_THAT(log.values(), ElementsAre(0, 2, 4));
    EXPECT_EQ(queue.removeMatching(3, matchSource), 0);
    EXPECT_THAT(drain(queue), ElementsAre(1, 3));
}

TEST_F(OwningQueueTest, APushThatPurgesDeletesThePurgedAndKeepsThePushed)
{
    struct Case
    {
        const char* name;
        int queued;
        int threshold;
        std::vector<int> deleted;
        std::vector<int> left;
    };
    // Elements 0-4 come from source 1 when even, source 2 when odd; the pushed element 9 from source 1.
    const Case cases[] = {
            {"below the threshold", 4, 5, {}, {0, 1, 2, 3, 9}},
            {"at the threshold", 5, 5, {0, 2, 4}, {1, 3, 9}},
            {"negative threshold", 5, -1, {}, {0, 1, 2, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        DeletionLog caseLog;
        {
            TrackedQueue queue;
            for (int value = 0; value < c.queued; ++value)
                queue.push(std::make_unique<Tracked>(value, value % 2 ? 2 : 1, caseLog));
            EXPECT_EQ(
                    queue.pushMatching(std::make_unique<Tracked>(9, 1, caseLog), 1, matchSource, c.threshold),
                    static_cast<int>(c.deleted.size()))
                    << c.name;
            EXPECT_EQ(caseLog.values(), c.deleted) << c.name;
            EXPECT_EQ(drain(queue), c.left) << c.name;
        }
    }
}

TEST_F(OwningQueueTest, ARemovalThatMeetsANullElementReportsAFailureAndStillDeletesTheRest)
{
    TrackedQueue queue;
    queue.push(make(0));
    queue.push(nullptr);
    queue.push(make(1));
    MatchAll matchAll;
    EXPECT_EQ(queue.removeMatching(0, matchAll), -1);
    EXPECT_THAT(log.values(), ElementsAre(0, 1));
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(OwningQueueTest, DestructionDeletesEveryElementLeftANullOneIncluded)
{
    {
        TrackedQueue queue;
        queue.push(make(0));
        queue.push(nullptr);
        queue.push(make(1));
        queue.plainQueue().push(make(2).release());
    }
    EXPECT_THAT(log.values(), ElementsAre(0, 1, 2));
}

TEST_F(OwningQueueTest, AConsumersPopTakesTheElementOverFromTheQueue)
{
    std::vector<int> taken;
    {
        TrackedQueue queue;
        std::thread consumer([&] {
            for (std::size_t count = 0; count < 2; ++count) {
                const std::unique_ptr<Tracked> element = queue.pop();
                taken.push_back(element->value);
                // Only the elements this consumer let go of are deleted, not the one it holds.
                EXPECT_EQ(log.values().size(), count);
            }
        });
        queue.push(make(0));
        queue.push(make(1));
        consumer.join();
    }
    EXPECT_THAT(taken, ElementsAre(0, 1));
    // Each deleted once, by the consumer: the queue's end deleted nothing it had handed over.
    EXPECT_THAT(log.values(), ElementsAre(0, 1));
}

TEST_F(OwningQueueTest, ATimedPopOnAnEmptyQueueGivesNothing)
{
    TrackedQueue queue;
    EXPECT_EQ(queue.pop(0), nullptr);
    EXPECT_EQ(queue.pop(20), nullptr);
    EXPECT_EQ(queue.tryPop(), nullptr);
}

TEST_F(OwningQueueTest, WhatThePlainQueuesConsumerPopsIsNoLongerTheAdapters)
{
    std::unique_ptr<Tracked> kept;
    {
        TrackedQueue queue;
        queue.push(make(0));
        queue.push(make(1));
        kept.reset(queue.plainQueue().pop());
    }
    EXPECT_THAT(log.values(), ElementsAre(1));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->value, 0);
}

} // namespace
} // namespace Kestravion::Test
