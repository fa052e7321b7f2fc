// Tests of the blocking queue: order, capacity policies, selective removal, time-outs and hand-offs.
#include "foundation/threads/Queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/BlockedThread.h"
#include "support/Eventually.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using Kestravion::Utils::Collection::Queue;
using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

using Kestravion::Test::currentThreadId;
using Kestravion::Test::eventually;
using Kestravion::Test::isBlockedIn;

namespace {

using Ticks = std::chrono::steady_clock;

// Elements carry the node (source) that posted them, as the core's sample events do.
struct Item
{
    int value;
    int source = 0;
};

using ItemQueue = Queue<Item, int>;

struct MatchSource : ItemQueue::MatchFunc
{
    bool operator()(Item* item, const int& source) override { return item->source == source; }
};

// Records what it disposes of; fails for one chosen value.
struct RecordDispose : ItemQueue::DisposeFunc
{
    int operator()(Item* item) override
    {
        disposed.push_back(item->value);
        return item->value == failFor ? -1 : 0;
    }
    std::vector<int> disposed;
    int failFor = -1;
};

struct RecordOverflow : ItemQueue::OverflowFunc
{
    void operator()(Item* pushed, Item* dropped) override
    {
        calls.emplace_back(pushed->value, dropped->value);
    }
    std::vector<std::pair<int, int>> calls;
};

class QueueTest : public testing::Test
{
protected:
    QueueTest()
    {
        for (int i = 0; i < static_cast<int>(std::size(items)); ++i)
            items[i].value = i;
    }

    // Empties the queue without waiting and gives the values in order.
    static std::vector<int> drain(ItemQueue& queue)
    {
        std::vector<int> values;
        while (Item* item = queue.tryPop())
            values.push_back(item->value);
        return values;
    }

    Item items[16];
    MatchSource matchSource;
    RecordDispose dispose;
};

TEST_F(QueueTest, UnboundedQueueKeepsEverythingInOrder)
{
    ItemQueue queue;
    for (Item& item : items)
        EXPECT_EQ(queue.push(&item), nullptr);
    EXPECT_EQ(queue.size(), std::size(items));
    for (Item& item : items)
        EXPECT_EQ(queue.pop(), &item);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.tryPop(), nullptr);
}

TEST_F(QueueTest, FullQueueWithDropOldestHandsBackTheOldest)
{
    ItemQueue queue(2, true);
    EXPECT_EQ(queue.push(&items[0]), nullptr);
    EXPECT_EQ(queue.push(&items[1]), nullptr);
    EXPECT_EQ(queue.push(&items[2]), &items[0]);
    RecordOverflow overflow;
    EXPECT_EQ(queue.push(&items[3], overflow), &items[1]);
    EXPECT_THAT(overflow.calls, ElementsAre(std::pair(3, 1)));
    EXPECT_THAT(drain(queue), ElementsAre(2, 3));
}

TEST_F(QueueTest, OverflowCallbackIsNotUsedWithoutDropOldest)
{
    ItemQueue queue(2, false);
    RecordOverflow overflow;
    EXPECT_EQ(queue.push(&items[0], overflow), nullptr);
    EXPECT_EQ(queue.push(&items[1], overflow), nullptr);
    EXPECT_THAT(overflow.calls, IsEmpty());
}

TEST_F(QueueTest, PushIntoAFullQueueWaitsForAPop)
{
    ItemQueue queue(1, false);
    queue.push(&items[0]);
    std::atomic<bool> pushed = false;
    std::thread producer([&] {
        queue.push(&items[1]);
        pushed = true;
    });
    // Proves a wait: time for a push that does not wait to get through.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pushed);
    EXPECT_EQ(queue.pop(), &items[0]);
    EXPECT_TRUE(eventually([&] { return pushed.load(); }));
    producer.join();
    EXPECT_THAT(drain(queue), ElementsAre(1));
}

TEST_F(QueueTest, PopWaitsForAPush)
{
    ItemQueue queue;
    const pid_t consumer = currentThreadId();
    std::atomic<int> popped = 0;
    std::thread producer([&] {
        for (int item : {0, 1}) {
            // Each push comes once the consumer waits for it.
            EXPECT_TRUE(eventually([&] { return popped == item && isBlockedIn(consumer, {SYS_futex}); }));
            queue.push(&items[item]);
        }
    });
    EXPECT_EQ(queue.pop(), &items[0]);
    ++popped;
    EXPECT_EQ(queue.pop(-1), &items[1]);
    producer.join();
}

TEST_F(QueueTest, TimedPopGivesNullWhenNothingArrives)
{
    ItemQueue queue;
    auto start = Ticks::now();
    EXPECT_EQ(queue.pop(0), nullptr);
    EXPECT_LT(Ticks::now() - start, 1s);
    start = Ticks::now();
    EXPECT_EQ(queue.pop(50), nullptr);
    EXPECT_GE(Ticks::now() - start, 50ms);
    queue.push(&items[0]);
    EXPECT_EQ(queue.pop(0), &items[0]);
}

TEST_F(QueueTest, TimedPopTakesAnElementPushedWhileWaiting)
{
    ItemQueue queue;
    const pid_t consumer = currentThreadId();
    std::thread producer([&] {
        EXPECT_TRUE(eventually([&] { return isBlockedIn(consumer, {SYS_futex}); }));
        queue.push(&items[0]);
    });
    EXPECT_EQ(queue.pop(20000), &items[0]);
    producer.join();
}

TEST_F(QueueTest, PushMatchingPurgesOnlyFromTheThreshold)
{
    struct Case
    {
        const char* name;
        int queued;
        int threshold;
        std::vector<int> removed;
        std::vector<int> left;
    };
    // Items 0-4 come from source 1 when even, source 2 when odd; the pushed item 9 from source 1.
    const Case cases[] = {
            {"below the threshold", 4, 5, {}, {0, 1, 2, 3, 9}},
            {"at the threshold", 5, 5, {0, 2, 4}, {1, 3, 9}},
            {"threshold zero", 3, 0, {0, 2}, {1, 9}},
            {"empty queue", 0, 0, {}, {9}},
            {"negative threshold", 5, -1, {}, {0, 1, 2, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        ItemQueue queue;
        for (int i = 0; i < c.queued; ++i) {
            items[i].source = i % 2 ? 2 : 1;
            queue.push(&items[i]);
        }
        items[9].source = 1;
        RecordDispose recorder;
        EXPECT_EQ(queue.pushMatching(&items[9], 1, matchSource, recorder, c.threshold),
                  static_cast<int>(c.removed.size()))
                << c.name;
        EXPECT_EQ(recorder.disposed, c.removed) << c.name;
        EXPECT_EQ(drain(queue), c.left) << c.name;
    }
}

TEST_F(QueueTest, PushMatchingWaitsOnAFullQueueEvenWithDropOldest)
{
    ItemQueue queue(1, true);
    items[0].source = 2;
    queue.push(&items[0]);
    std::atomic<bool> pushed = false;
    std::thread producer([&] {
        queue.pushMatching(&items[1], 1, matchSource, dispose, 0);
        pushed = true;
    });
    // Proves a wait: time for a push that does not wait to get through.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pushed);
    EXPECT_EQ(queue.pop(), &items[0]);
    producer.join();
    EXPECT_THAT(drain(queue), ElementsAre(1));
}

TEST_F(QueueTest, FailingDisposeStillRemovesEveryMatch)
{
    ItemQueue queue;
    for (int i = 0; i < 5; ++i) {
        items[i].source = i == 1 ? 2 : 1;
        queue.push(&items[i]);
    }
    dispose.failFor = 2;
    EXPECT_EQ(queue.removeMatching(1, matchSource, dispose), -1);
    EXPECT_THAT(dispose.disposed, ElementsAre(0, 2, 3, 4));
    EXPECT_THAT(drain(queue), ElementsAre(1));

    queue.push(&items[2]);
    queue.push(&items[5]);
    items[5].source = 3;
    EXPECT_EQ(queue.pushMatching(&items[6], 1, matchSource, dispose, 1), -1);
}

TEST_F(QueueTest, RemoveTakesOutOnlyAQueuedPointer)
{
    ItemQueue queue;
    queue.push(&items[0]);
    queue.push(&items[1]);
    queue.push(&items[0]);
    EXPECT_EQ(queue.remove(&items[5]), nullptr);
    EXPECT_EQ(queue.size(), 3U);
    EXPECT_TRUE(queue.contains(&items[1]));
    EXPECT_EQ(queue.remove(&items[1]), &items[1]);
    EXPECT_FALSE(queue.contains(&items[1]));
    EXPECT_EQ(queue.remove(&items[0]), &items[0]);
    EXPECT_THAT(drain(queue), ElementsAre(0));
}

// remove and removeMatching on a full queue let a blocked producer go on.
TEST_F(QueueTest, RemovingFromAFullQueueWakesTheProducer)
{
    for (const bool selective : {false, true}) {
        ItemQueue queue(2, false);
        items[0].source = 1;
        queue.push(&items[0]);
        queue.push(&items[1]);
        std::atomic<bool> pushed = false;
        std::thread producer([&] {
            queue.push(&items[2]);
            pushed = true;
        });
        // Proves a wait: time for a push that does not wait to get through.
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(pushed);
        if (selective)
            EXPECT_EQ(queue.removeMatching(1, matchSource, dispose), 1);
        else
            EXPECT_EQ(queue.remove(&items[0]), &items[0]);
        EXPECT_TRUE(eventually([&] { return pushed.load(); })) << selective;
        producer.join();
        EXPECT_THAT(drain(queue), ElementsAre(1, 2));
    }
}

TEST_F(QueueTest, LockConsumerHoldsOffOtherConsumersOnly)
{
    ItemQueue queue;
    queue.push(&items[0]);
    queue.push(&items[1]);
    queue.lockConsumer();
    std::atomic<bool> popped = false;
    std::thread consumer([&] {
        queue.pop();
        popped = true;
    });
    // Proves a wait: time for a pop that does not wait to get through.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(popped);
    EXPECT_EQ(queue.pop(), &items[0]); // the holder's own pops still work
    queue.unlockConsumer();
    consumer.join();
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(QueueTest, LockProducerHoldsOffOtherProducersOnly)
{
    ItemQueue queue;
    queue.lockProducer();
    std::atomic<bool> pushed = false;
    std::thread producer([&] {
        queue.push(&items[1]);
        pushed = true;
    });
    // Proves a wait: time for a push that does not wait to get through.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(pushed);
    queue.push(&items[0]);
    queue.unlockProducer();
    producer.join();
    EXPECT_THAT(drain(queue), ElementsAre(0, 1));
}

// Match arguments are passed by reference, so a match function can test the dynamic type of an argument
// given through its base class.
TEST(QueueMatchArgumentTest, ArgumentKeepsItsDynamicType)
{
    struct Event
    {
        virtual ~Event() = default;
        int device = 0;
    };
    struct RemovalEvent : Event
    {};
    using EventQueue = Queue<Event, Event>;
    struct SameDeviceOnRemoval : EventQueue::MatchFunc
    {
        bool operator()(Event* queued, const Event& posted) override
        {
            return dynamic_cast<const RemovalEvent*>(&posted) && queued->device == posted.device;
        }
    } match;
    struct Forget : EventQueue::DisposeFunc
    {
        int operator()(Event*) override { return 0; }
    } forget;
    EventQueue queue;
    Event queued;
    queued.device = 7;
    queue.push(&queued);
    RemovalEvent removal;
    removal.device = 7;
    const Event& posted = removal;
    EXPECT_EQ(queue.removeMatching(posted, match, forget), 1);
}

// Many producers and consumers over a small bounded queue: every element arrives exactly once and no
// wake-up is lost (a lost one leaves a thread waiting for ever).
TEST(QueueHandOffTest, EveryElementArrivesOnceThroughABoundedQueue)
{
    for (const bool timedPops : {false, true}) {
        constexpr int producers = 3;
        constexpr int consumers = 3;
        constexpr int perProducer = 5000;
        std::vector<Item> elements(producers * perProducer);
        Queue<Item> queue(5, false);
        std::vector<std::atomic<int>> seen(elements.size());
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&, p] {
                for (int i = 0; i < perProducer; ++i) {
                    Item& element = elements[p * perProducer + i];
                    element.value = p * perProducer + i;
                    queue.push(&element);
                }
            });
        }
        std::atomic<int> received = 0;
        for (int c = 0; c < consumers; ++c) {
            threads.emplace_back([&] {
                while (received < static_cast<int>(elements.size())) {
                    Item* element = timedPops ? queue.pop(5) : queue.tryPop();
                    if (!element) {
                        std::this_thread::yield();
                        continue;
                    }
                    ++seen[element->value];
                    ++received;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        int once = 0;
        for (const auto& count : seen)
            once += count == 1;
        EXPECT_EQ(once, static_cast<int>(elements.size())) << timedPops;
        EXPECT_TRUE(queue.isEmpty());
    }
}

TEST(QueueHandOffTest, BlockingPopsServeEveryElement)
{
    constexpr int count = 50000;
    std::vector<Item> elements(count);
    Queue<Item> queue(5, false);
    std::thread producer([&] {
        for (int i = 0; i < count; ++i) {
            elements[i].value = i;
            queue.push(&elements[i]);
        }
    });
    int inOrder = 0;
    for (int i = 0; i < count; ++i)
        inOrder += queue.pop()->value == i;
    producer.join();
    EXPECT_EQ(inOrder, count);
}

} // namespace
