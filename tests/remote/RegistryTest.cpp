// Tests of the context object registry, the standalone context and the list of live contexts.
#include <Kestravion/Exception.h>

#include "support/FakeObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion {
namespace {

using Test::Fake;
using Test::Lifetimes;
using Test::make;
using Test::TestContext;

// A context registered in its own registry as a connection's context is (id 0), with objects that report
// their destruction. The fixture ends the context as the server's listener does.
class Registry : public testing::Test
{
protected:
    // The creation reference is dropped once getObjectID has registered the context, so the only
    // reference left is the one that registering took. The decref in endContext gives that one
    // back.
    Registry()
        : context(make<Fake<TestContext>>(&contextLifetimes))
    {
        EXPECT_EQ(context->getObjectID(context), 0);
        context->decref();
    }

    // Tests that end the context themselves set contextEnded through endContext. Without the flag
    // this would call into a context that is already destroyed.
    ~Registry() override
    {
        if (!contextEnded)
            endContext();
    }

    // Order matters: invalidate comes first so that the context no longer talks to its client,
    // detachSelf needs the context's entry to be still there, and decref drops the last reference.
    // The context pointer dangles afterwards, so a test must not touch it again.
    void endContext()
    {
        contextEnded = true;
        context->invalidate();
        context->detachSelf();
        context->decref();
    }

    // The caller owns one reference to the returned node and must give it back with decref,
    // whatever the registry holds.
    InterfaceImpl* newNode() { return make<Fake<DepthNodeImpl>>(&objectLifetimes); }

    // The fakes keep pointers to these two records. The destructor's body ends the context, and
    // with it the objects it still holds, before the members go away.
    Lifetimes contextLifetimes;
    Lifetimes objectLifetimes;
    TestContext* context;
    bool contextEnded = false;
};

// The parameter name tells the two kinds of caller apart: getObject reports the name it was given,
// while acquireObject, releaseObject and detachSelf report "this". An exception of another type is
// not caught here and fails the test.
void expectInvalidObjectID(const std::function<void()>& call, const std::string& parameterName)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& failure) {
        EXPECT_EQ(failure.getParameterName(), parameterName);
        EXPECT_NE(failure.getMessage().find("invalid object ID"), std::string::npos) << failure.getMessage();
    }
}

TEST_F(Registry, HandsOutIdsInOrderOfFirstSending)
{
    InterfaceImpl* first = newNode();
    InterfaceImpl* second = newNode();
    // The fixture's context already has id 0, so the first node gets 1. Sending it again further
    // down yields 1 once more, not 3.
    EXPECT_EQ(context->getObjectID(first), 1);
    EXPECT_EQ(context->getObjectID(second), 2);
    EXPECT_EQ(context->getObjectID(first), 1);
    EXPECT_EQ(context->getObject("node", 2), second);
    // An absent object travels as -1, and the mapping holds in both directions without making an
    // entry.
    EXPECT_EQ(context->getObjectID(nullptr), -1);
    EXPECT_EQ(context->getObject("node", -1), nullptr);
    first->decref();
    second->decref();
    // The registry holds each object while its client does.
    EXPECT_EQ(objectLifetimes.destroyed, 0);
}

TEST_F(Registry, RefusesIdsItNeverHandedOut)
{
    expectInvalidObjectID([&] { context->getObject("device", 7); }, "device");
    expectInvalidObjectID([&] { context->acquireObject(7); }, "this");
    expectInvalidObjectID([&] { context->releaseObject(7); }, "this");
    // -1 is the absent reference, so both calls must do nothing; an exception here would fail the
    // test.
    context->acquireObject(-1);
    context->releaseObject(-1);
}

TEST_F(Registry, ReleasingTheLastClientReferenceLetsTheObjectDieAndTellsTheClient)
{
    InterfaceImpl* node = newNode();
    const std::int32_t id = context->getObjectID(node);
    // The client count goes from 1, set by getObjectID, to 2. The first release brings it to 1 and
    // the node lives on, although the test has dropped its own reference; the second brings it to
    // 0.
    context->acquireObject(id);
    node->decref();
    context->releaseObject(id);
    EXPECT_EQ(objectLifetimes.destroyed, 0);
    // Clears what was recorded so far, so that the comparison below sees only what the last
    // release caused.
    context->takeNotifications();

    context->releaseObject(id);

    EXPECT_EQ(objectLifetimes.destroyed, 1);
    EXPECT_EQ(context->takeNotifications(), (std::vector<std::vector<std::int32_t>>{{-1, id}}));
    // The entry went away with the object, so the id is refused like one that was never handed
    // out.
    expectInvalidObjectID([&] { context->getObject("node", id); }, "node");
}

TEST_F(Registry, CountsNeverGoBelowZero)
{
    InterfaceImpl* node = newNode();
    const std::int32_t id = context->getObjectID(node);
    context->releaseObject(id);
    // The count went from 1 to 0 with the release before, so there is nothing left to give back.
    expectInvalidObjectID([&] { context->releaseObject(id); }, "this");
    // The refused release changed nothing: one acquire gives the client one reference again.
    context->acquireObject(id);
    // Had the refused release sunk the count to -1, the acquire would only have brought it back to
    // 0, with no reference held, and this decref would destroy the node.
    node->decref();
    EXPECT_EQ(objectLifetimes.destroyed, 0);
    context->releaseObject(id);
    EXPECT_EQ(objectLifetimes.destroyed, 1);
}

TEST_F(Registry, EntryWithoutClientReferencesKeepsItsIdButNoObject)
{
    // The test's own reference keeps the node alive while the client count is 0. That is why the
    // entry survives and a later acquire can bring the same id back into use.
    InterfaceImpl* node = newNode();
    const std::int32_t id = context->getObjectID(node);
    context->releaseObject(id);
    // Nothing keeps the object alive for a request that names it.
    expectInvalidObjectID([&] { context->getObject("node", id); }, "node");
    context->acquireObject(id);
    EXPECT_EQ(context->getObject("node", id), node);
    EXPECT_EQ(context->getObjectID(node), id);
    node->decref();
}

TEST_F(Registry, AcquireOfAnObjectBeingDestroyedFailsInsteadOfRevivingIt)
{
    InterfaceImpl* node = newNode();
    const std::int32_t id = context->getObjectID(node);
    // The count is now 0, so the test holds the node's last reference and the decref below starts
    // its destruction.
    context->releaseObject(id);
    bool refused = false;
    // Runs while the node is being destroyed, when its entry may still be found. Taking a
    // reference now would hand out an object that is about to vanish. The exception is caught
    // inside the callback so that it does not leave the destruction.
    objectLifetimes.onDestroy = [&](InterfaceImpl*) {
        try {
            context->acquireObject(id);
        } catch (const ArgumentException& failure) {
            refused = failure.getMessage().find("invalid object ID") != std::string::npos;
        }
    };

    node->decref();

    EXPECT_TRUE(refused);
    EXPECT_EQ(objectLifetimes.destroyed, 1);
    expectInvalidObjectID([&] { context->acquireObject(id); }, "this");
}

// A client that goes on acquiring and releasing an id while the object dies on another thread meets
// "invalid object ID", never freed memory (checked under AddressSanitizer and ThreadSanitizer).
TEST_F(Registry, AcquireAndReleaseRacingTheObjectsDeathFailCleanly)
{
    // Either thread may drop the last reference: this one by its decref, or the client by a
    // release when its acquire came just before. The loop ends because an acquire is refused once
    // the object is dying or gone.
    InterfaceImpl* node = newNode();
    const std::int32_t id = context->getObjectID(node);
    std::atomic<bool> refused = false;
    std::thread client([&] {
        while (!refused) {
            try {
                context->acquireObject(id);
                context->releaseObject(id);
            } catch (const ArgumentException&) {
                refused = true;
            }
        }
    });
    // Gives back the count from getObjectID. In the loop a release follows each successful
    // acquire, so the client's own counts balance and this release cannot be refused.
    context->releaseObject(id);
    node->decref();
    // The node may die on the client's thread, so the count of destroyed objects is read only
    // after the join.
    client.join();
    EXPECT_EQ(objectLifetimes.destroyed, 1);
    expectInvalidObjectID([&] { context->releaseObject(id); }, "this");
}

TEST_F(Registry, TwoAcquiresFromZeroTakeOneReference)
{
    InterfaceImpl* node = newNode();
    const std::int32_t id = context->getObjectID(node);
    context->releaseObject(id);
    node->decref();
    EXPECT_EQ(objectLifetimes.destroyed, 1) << "an entry with count 0 holds no reference";

    InterfaceImpl* other = newNode();
    const std::int32_t otherID = context->getObjectID(other);
    // The client count runs 1, 0, 1, 2, and only the step from 0 to 1 takes a reference. If the
    // second acquire took one too, the final release would leave it behind and the second node
    // would not be destroyed.
    context->releaseObject(otherID);
    context->acquireObject(otherID);
    context->acquireObject(otherID);
    other->decref();
    context->releaseObject(otherID);
    EXPECT_EQ(objectLifetimes.destroyed, 1);
    context->releaseObject(otherID);
    EXPECT_EQ(objectLifetimes.destroyed, 2);
}

TEST_F(Registry, ReleasingTheContextsOwnIdDoesNotDestroyIt)
{
    // The count of the context's own entry may fall to 0 without dropping the reference that keeps
    // the context alive. Otherwise a client could end the context by giving back its id.
    context->releaseObject(0);
    context->acquireObject(0);
    context->releaseObject(0);
    EXPECT_EQ(contextLifetimes.destroyed, 0);
    // Re-acquiring took no extra reference: the listener's end of the connection still destroys it.
    endContext();
    EXPECT_EQ(contextLifetimes.destroyed, 1);
}

TEST_F(Registry, SendingTheContextAgainTakesNoExtraReference)
{
    context->releaseObject(0);
    // Here the count rises from 0 through getObjectID instead of acquireObject. If this took a
    // reference, endContext's single decref would not destroy the context.
    EXPECT_EQ(context->getObjectID(context), 0);
    context->releaseObject(0);
    endContext();
    EXPECT_EQ(contextLifetimes.destroyed, 1);
}

TEST_F(Registry, DetachSelfNeedsTheContextsEntry)
{
    // This context never registered itself, so it has no entry to remove. The refusal leaves its
    // creation reference untouched, and the decref below ends it.
    TestContext* unregistered = make<TestContext>();
    expectInvalidObjectID([&] { unregistered->detachSelf(); }, "this");
    unregistered->decref();
}

TEST_F(Registry, AnObjectThatDiesLeavesEveryRegistry)
{
    TestContext* other = make<TestContext>();
    EXPECT_EQ(other->getObjectID(other), 0);
    other->decref();
    // Registering took a reference, so the context survives the decref before. An invalid context
    // still hands out ids, as the next lines use it to do.
    other->invalidate();
    InterfaceImpl* node = newNode();
    const std::int32_t here = context->getObjectID(node);
    const std::int32_t there = other->getObjectID(node);
    context->takeNotifications();

    // After both releases neither registry holds the node, and the test's decref is the last one.
    // Its death has to remove the entries from both tables, though only the valid context reports
    // it.
    context->releaseObject(here);
    other->releaseObject(there);
    node->decref();

    EXPECT_EQ(objectLifetimes.destroyed, 1);
    EXPECT_EQ(context->takeNotifications(), (std::vector<std::vector<std::int32_t>>{{-1, here}}));
    EXPECT_TRUE(other->takeNotifications().empty()) << "an invalid context no longer talks to its client";
    expectInvalidObjectID([&] { other->getObject("node", there); }, "node");
    other->detachSelf();
    other->decref();
}

TEST_F(Registry, DestroyingAContextReleasesItsObjectsSilently)
{
    // After the two decrefs below, the registry holds the only references to the nodes, so both
    // deaths show that the ending context gave them back.
    InterfaceImpl* first = newNode();
    InterfaceImpl* second = newNode();
    context->getObjectID(first);
    context->getObjectID(second);
    first->decref();
    second->decref();
    context->takeNotifications();

    endContext();

    EXPECT_EQ(contextLifetimes.destroyed, 1);
    EXPECT_EQ(objectLifetimes.destroyed, 2);
}

struct WrapCase
{
    // Set as the last id handed out, so the search for a free one starts just after it.
    std::int32_t lastID;
    std::vector<std::int32_t> taken; // registered besides the context's id 0
    std::int32_t expected;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to show the case in
// failure messages.
void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << "last " << c.lastID << ", " << c.taken.size() << " taken -> " << c.expected;
}

class RegistryWrap : public Registry, public testing::WithParamInterface<WrapCase>
{};

TEST_P(RegistryWrap, NextIdWrapsAndSkipsIdsInUse)
{
    std::vector<InterfaceImpl*> objects;
    for (const std::int32_t id : GetParam().taken) {
        // Places the counter one short, so that the next new object gets exactly this id; a taken
        // id of 1 sets it to 0.
        context->setLastID(id - 1);
        objects.push_back(newNode());
        ASSERT_EQ(context->getObjectID(objects.back()), id);
    }
    // For last INT_MAX with 1 and 2 taken, the next id wraps past the end to 1, not to 0, which is
    // the context's, then skips 1 and 2 and gives 3.
    context->setLastID(GetParam().lastID);
    objects.push_back(newNode());
    EXPECT_EQ(context->getObjectID(objects.back()), GetParam().expected);
    for (InterfaceImpl* object : objects)
        object->decref();
}

// The cases cover a plain wrap, a wrap onto ids in use, INT_MAX itself as a valid id, skipping
// without a wrap, and skipping INT_MAX so that the search goes on at 1.
INSTANTIATE_TEST_SUITE_P(Ids, RegistryWrap,
                         testing::Values(WrapCase{INT_MAX, {}, 1}, WrapCase{INT_MAX, {1, 2}, 3},
                                         WrapCase{INT_MAX - 1, {}, INT_MAX}, WrapCase{5, {6, 7}, 8},
                                         WrapCase{INT_MAX - 1, {INT_MAX}, 1}));

TEST(ContextList, ListsLiveContextsInOrderWithAReferenceEach)
{
    TestContext* first = make<TestContext>();
    TestContext* second = make<TestContext>();
    // Other contexts may be alive as well, so the test looks for its own two next to each other
    // instead of comparing the whole list.
    const std::vector<ContextImpl*> live = ContextImpl::getContexts();
    const auto position = std::find(live.begin(), live.end(), first);
    ASSERT_NE(position, live.end());
    // Guards the dereference below when first is the last element.
    ASSERT_NE(position + 1, live.end());
    EXPECT_EQ(*(position + 1), second);
    first->decref();
    // The list's reference keeps the first alive until it is given back.
    const std::vector<ContextImpl*> again = ContextImpl::getContexts();
    EXPECT_NE(std::find(again.begin(), again.end(), first), again.end());
    for (ContextImpl* context : again)
        context->decref();
    // Drops the last reference to first. The second context still has its creation reference,
    // given back just below.
    for (ContextImpl* context : live)
        context->decref();
    second->decref();
    for (ContextImpl* context : ContextImpl::getContexts()) {
        EXPECT_NE(context, first);
        EXPECT_NE(context, second);
        context->decref();
    }
}

TEST(ContextList, LeavesOutAContextBeingDestroyed)
{
    Lifetimes lifetimes;
    // Starts as true so that the test also fails if the callback never runs.
    bool listedWhileDying = true;
    ContextImpl* dying = make<Fake<TestContext>>(&lifetimes);
    // The context has no references left here. Listing it would add one to an object that is
    // already on its way out.
    lifetimes.onDestroy = [&](InterfaceImpl* object) {
        const std::vector<ContextImpl*> live = ContextImpl::getContexts();
        listedWhileDying = std::find(live.begin(), live.end(), object) != live.end();
        for (ContextImpl* context : live)
            context->decref();
    };
    dying->decref();
    EXPECT_EQ(lifetimes.destroyed, 1);
    EXPECT_FALSE(listedWhileDying);
}

// Looks itself up in the context list from its own constructor, before and after it publishes itself.
class SelfListingContext : public Test::RecordingContext
{
public:
    SelfListingContext()
    {
        listedWhileBuilt = listed();
        publish();
        // Publishing again must not add a second entry; the count taken next has to be 1, not 2.
        publish();
        listedOncePublished = listed();
    }

    void sendNotification(const Utils::ByteArray&) override {}

    // How many times the list names this context.
    int listed()
    {
        const std::vector<ContextImpl*> live = ContextImpl::getContexts();
        const auto count = std::count(live.begin(), live.end(), this);
        // The list came with a reference on each context, this one included once it is published,
        // so all are given back before returning.
        for (ContextImpl* context : live)
            context->decref();
        return static_cast<int>(count);
    }

    // listed() cannot return -1, so a value the constructor failed to set does not pass for a
    // result.
    int listedWhileBuilt = -1;
    int listedOncePublished = -1;
};

// A thread that walks the list (an event raised to every context) must never reach a context whose
// constructor has not finished.
TEST(ContextList, LeavesOutAContextUntilItsConstructorPublishesIt)
{
    SelfListingContext* context = make<SelfListingContext>();
    EXPECT_EQ(context->listedWhileBuilt, 0);
    EXPECT_EQ(context->listedOncePublished, 1);
    context->decref();
}

TEST(ContextList, DestroyingTheStandaloneContextClearsIt)
{
    TestContext* standalone = make<TestContext>();
    ContextImpl::setStandalone(standalone);
    EXPECT_EQ(ContextImpl::getStandalone(), standalone);
    // The single decref ends the context, so being the standalone one adds no reference. Its end
    // has to reset the pointer, or getStandalone would return a freed object.
    standalone->decref();
    EXPECT_EQ(ContextImpl::getStandalone(), nullptr);
}

TEST(ContextList, AWaiterWakesAfterAContextReference)
{
    TestContext* context = make<TestContext>();
    context->incref();
    context->decref();
    // The released signal was set, so this returns at once; with nothing released it returns after a
    // short while, so that a waiter never hangs on a wake-up another waiter took.
    ContextImpl::waitGlobalSignal();
    ContextImpl::waitGlobalSignal();
    // True means that this was the last reference and that it has been given back, so no decref
    // follows.
    EXPECT_TRUE(context->decrefIfLastRef());
}

} // namespace
} // namespace Kestravion
