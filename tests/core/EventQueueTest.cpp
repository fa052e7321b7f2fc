// The context's event queue: the purge of a node's backlog, and ownership of the events it drops.
#include "core/context/EventQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Kestravion::Core {
namespace {

// Counts its own deletions, so a test sees which events the queue deleted.
class CountedEvent : public CoreEvent
{
public:
    CountedEvent(Source* source, int* deleted)
        : CoreEvent(0, source)
        , m_deleted(deleted)
    {}
    // Writes through the pointer taken at construction, so the counter must outlive every event
    // that holds it.
    ~CountedEvent() override { ++*m_deleted; }

private:
    int* m_deleted;
};

class EventQueueTest : public ::testing::Test
{
protected:
    // Posts one event of a source and remembers it.
    CoreEvent* post(CoreEvent::Source& source)
    {
        auto event = std::make_unique<CountedEvent>(&source, &deleted);
        // Taken before the move, which leaves event null. The queue owns the object, so once a
        // purge may have deleted it the result serves only for comparing addresses.
        CoreEvent* posted = event.get();
        queue.postPurging(std::move(event));
        return posted;
    }

    std::vector<CoreEvent::Source*> sourcesInQueue()
    {
        std::vector<CoreEvent::Source*> sources;
        // Each popped event is deleted at the end of its pass, which raises deleted too; tests
        // therefore check that count, and contains(), before calling this.
        while (const std::unique_ptr<CoreEvent> event = queue.tryPop())
            sources.push_back(event->getSource());
        return sources;
    }

    CoreEvent::Source nodeA{2};
    CoreEvent::Source nodeB{2};
    int deleted = 0;
    // Declared last so that it is destroyed first: events still waiting then count into deleted
    // while it exists.
    EventQueue queue;
};

TEST_F(EventQueueTest, BelowFiveWaitingNothingIsPurged)
{
    for (int i = 0; i < 4; ++i)
        post(nodeA);
    // Finds four waiting, one short of the purge, so the queue grows to five.
    post(nodeA);
    EXPECT_EQ(queue.size(), 5u);
    EXPECT_EQ(deleted, 0);
}

TEST_F(EventQueueTest, AtFiveWaitingThePostersOwnEventsGoAndOthersStay)
{
    post(nodeA);
    post(nodeB);
    post(nodeA);
    post(nodeB);
    post(nodeA);
    // Finds A B A B A waiting: the three of A are deleted, B B keep their order, and the new event
    // goes behind them.
    CoreEvent* newest = post(nodeA);

    EXPECT_EQ(deleted, 3); // the three earlier events of A
    EXPECT_TRUE(queue.contains(newest));
    EXPECT_EQ(sourcesInQueue(), (std::vector<CoreEvent::Source*>{&nodeB, &nodeB, &nodeA}));
}

TEST_F(EventQueueTest, AtFiveWaitingOfAnotherNodeOnlyThePostIsAppended)
{
    for (int i = 0; i < 5; ++i)
        post(nodeB);
    // Five are waiting but none is of A, so nothing goes and the size reaches six: five is no
    // upper limit.
    post(nodeA);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(queue.size(), 6u);
}

TEST_F(EventQueueTest, RemovingASourceDeletesItsEventsAlone)
{
    post(nodeA);
    post(nodeB);
    post(nodeA);
    queue.removeSource(&nodeA);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(sourcesInQueue(), (std::vector<CoreEvent::Source*>{&nodeB}));
}

TEST(EventQueueFunctors, MatchNeedsAnEventOfThatSourceAndDisposeRefusesNull)
{
    CoreEvent::Source source(2);
    // Built from the same value as source, so only the address tells them apart.
    CoreEvent::Source other(2);
    CoreEvent event(0, &source);
    EXPECT_TRUE(EventQueue::matchSource(&event, &source));
    EXPECT_FALSE(EventQueue::matchSource(&event, &other));
    EXPECT_FALSE(EventQueue::matchSource(nullptr, &source));
    EXPECT_EQ(EventQueue::DeleteFunc()(nullptr), -1);
}

TEST(EventQueueLifetime, EventsLeftAtDestructionAreDeleted)
{
    int deleted = 0;
    CoreEvent::Source source(2);
    {
        EventQueue queue;
        // Two posts stay below the purge threshold, so both deletions come from the queue's
        // destructor.
        queue.postPurging(std::make_unique<CountedEvent>(&source, &deleted));
        queue.postPurging(std::make_unique<CountedEvent>(&source, &deleted));
    }
    EXPECT_EQ(deleted, 2);
}

} // namespace
} // namespace Kestravion::Core
