// Tests of events in a standalone process: the handler list, raising, and enabling for the context.
#include <Kestravion/AudioNode.h>
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "events/EventFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Runs the event of a standalone depth node through its whole life: connecting, raising,
// disconnecting, and the end of the object. Handlers are matched by listener and method, not by
// address, so the tests disconnect with a freshly made equal handler, and the event takes
// ownership of what it is given. Three observations recur: the listener's calls show who was in
// the list, the deletions counter shows when handlers were destroyed, and enabled() shows whether
// the context's state followed the list. Several tests also change the enabled state or the
// standalone context directly, to make a connect or disconnect fail halfway.
TEST_F(StandaloneNode, RaiseCallsTheHandlersInConnectionOrderWithTheSender)
{
    std::vector<std::string> order;
    Listener first;
    Listener second;
    Listener third;
    first.onCall = [&](const SampleData&) { order.push_back("first"); };
    second.onCall = [&](const SampleData&) { order.push_back("second"); };
    third.onCall = [&](const SampleData&) { order.push_back("third"); };
    event().connect(new CountedHandler(&second, &deletions));
    event().connect(new CountedHandler(&first, &deletions));
    event().connect(new CountedHandler(&third, &deletions));

    SampleData data;
    data.droppedSampleCount = 7;
    // Replacing onCall after the connect still takes effect, because the handler keeps a pointer
    // to the listener and reads onCall at each call.
    first.onCall = [&](const SampleData& received) {
        order.push_back("first");
        EXPECT_EQ(received.droppedSampleCount, 7);
    };
    event().raise(node, data);

    EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "third"}));
}

TEST_F(StandaloneNode, RaiseWithoutHandlersDoesNothing)
{
    EXPECT_NO_THROW(event().raise(node, SampleData()));
    EXPECT_FALSE(enabled());
}

// Every refusal deletes the handler it was given, except the connected object itself, which stays
// connected and is deleted by the event alone.
TEST_F(StandaloneNode, RefusedHandlersAreDeletedOnceAndTheListStaysAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(SampleEvent&, CountedHandler* connected, Listener*, std::atomic<int>*)> call;
        std::string message;
        // Deletions expected right after the refused call, before the closing disconnect adds its
        // own.
        int deletions;
    };
    const std::vector<Case> cases = {
            {"null connect", [](SampleEvent& e, auto, auto, auto) { e.connect(nullptr); },
             "argument \"handler\": handler is null", 0},
            {"null disconnect", [](SampleEvent& e, auto, auto, auto) { e.disconnect(nullptr); },
             "argument \"handler\": handler is null", 0},
            {"equal handler connected",
             [](SampleEvent& e, auto, Listener* l, std::atomic<int>* d) {
                 // A new object with the same listener and method equals the connected one, so it
                 // is refused and deleted, which makes one. The next case passes the connected
                 // object itself: deleting that would leave a dangling pointer in the list, so it
                 // expects none.
                 e.connect(new CountedHandler(l, d));
             },
             "argument \"handler\": handler already connected", 1},
            {"connected object connected again",
             [](SampleEvent& e, CountedHandler* c, auto, auto) { e.connect(c); },
             "argument \"handler\": handler already connected", 0},
            {"other method disconnected",
             [](SampleEvent& e, auto, Listener* l, std::atomic<int>* d) {
                 // The listener matches but the method does not, so nothing is found to
                 // disconnect; only the given handler is deleted.
                 e.disconnect(new CountedHandler(l, d, &Listener::onOtherSample));
             },
             "argument \"handler\": handler not connected", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener bound;
        std::atomic<int> deleted{0};
        // Kept as a raw pointer for the case that connects the same object twice; the event owns
        // it from the connect on.
        auto* connected = new CountedHandler(&bound, &deleted);
        event().connect(connected);

        expectFailure<ArgumentException>([&] { c.call(event(), connected, &bound, &deleted); }, c.message,
                                         "handler");

        EXPECT_EQ(deleted, c.deletions);
        event().raise(node, SampleData());
        // Exactly one call shows that the refusal neither removed the connected handler nor added
        // a second one.
        EXPECT_EQ(bound.calls, 1);
        EXPECT_TRUE(enabled());
        event().disconnect(new CountedHandler(&bound, &deleted));
        // The disconnect deletes the connected handler and the equal one given to it: after the
        // "equal handler connected" case the count goes from 1 to 3. It also empties the list
        // before bound and deleted go out of scope.
        EXPECT_EQ(deleted, c.deletions + 2);
        EXPECT_FALSE(enabled());
    }
}

TEST_F(StandaloneNode, DisconnectDeletesTheConnectedHandlerAndTheGivenOne)
{
    event().connect(new CountedHandler(&listener, &deletions));
    event().disconnect(new CountedHandler(&listener, &deletions));
    EXPECT_EQ(deletions, 2);

    expectFailure<ArgumentException>([&] { event().disconnect(new CountedHandler(&listener, &deletions)); },
                                     "argument \"handler\": handler not connected", "handler");
    // The refused disconnect deletes its argument too, so the count rises from 2 to 3.
    EXPECT_EQ(deletions, 3);
}

TEST_F(StandaloneNode, DisconnectingTheConnectedObjectItselfDeletesItOnce)
{
    auto* handler = new CountedHandler(&listener, &deletions);
    event().connect(handler);
    // Here the given and the connected handler are one object, so deleting each in turn would free
    // it twice; the count has to stop at 1.
    event().disconnect(handler);
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(enabled());
}

TEST_F(StandaloneNode, HandlersOfOtherObjectsOrOtherMethodsAreDistinct)
{
    Listener other;
    event().connect(new CountedHandler(&listener, &deletions));
    event().connect(new CountedHandler(&other, &deletions));
    event().connect(new CountedHandler(&listener, &deletions, &Listener::onOtherSample));
    event().raise(node, SampleData());
    // Both member functions count on the same listener, so its two handlers give 2 for a single
    // raise.
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(other.calls, 1);
}

TEST_F(StandaloneNode, AThrowingHandlerEndsTheRaiseAndTheNextRaiseCallsAllAgain)
{
    Listener thrower;
    Listener after;
    bool fail = true;
    // Reads fail by reference, so the same connected handler throws in the first raise and returns
    // normally in the second.
    thrower.onCall = [&](const SampleData&) {
        if (fail)
            throw std::runtime_error("handler failed");
    };
    event().connect(new CountedHandler(&thrower, &deletions));
    event().connect(new CountedHandler(&after, &deletions));

    EXPECT_THROW(event().raise(node, SampleData()), std::runtime_error);
    // The exception leaves raise at the first handler, so the one connected behind it is not
    // reached.
    EXPECT_EQ(after.calls, 0);

    fail = false;
    event().raise(node, SampleData());
    // Listener counts a call before it runs onCall, so the call that threw is included.
    EXPECT_EQ(thrower.calls, 2);
    EXPECT_EQ(after.calls, 1);
}

// A handler changing the list during a raise: the raise walks the handlers connected when it began,
// skipping those taken out meanwhile, and no handler is deleted while it runs.
TEST_F(StandaloneNode, HandlersMayChangeTheListDuringARaise)
{
    Listener self;
    Listener later;
    Listener added;
    // Starts at a value no count can have, so a handler that never ran cannot pass for one that
    // saw no deletions.
    int deletionsSeenInsideHandler = -1;
    self.onCall = [&](const SampleData&) {
        // Disconnecting both handlers empties the list and the connect fills it again, all inside
        // one call, so the event is disabled and enabled anew while the raise is still under way.
        event().disconnect(new CountedHandler(&self, &deletions));
        event().disconnect(new CountedHandler(&later, &deletions));
        event().connect(new CountedHandler(&added, &deletions));
        // Only the two given handlers are gone: the connected ones are out of the list, but this one is
        // still running and the raise still holds the other.
        deletionsSeenInsideHandler = deletions;
    };
    event().connect(new CountedHandler(&self, &deletions));
    event().connect(new CountedHandler(&later, &deletions));

    event().raise(node, SampleData());

    EXPECT_EQ(deletionsSeenInsideHandler, 2);
    // Two given handlers were deleted inside the call; the connected ones for self and later
    // follow by the time raise returns, which makes 4.
    EXPECT_EQ(deletions, 4);
    EXPECT_EQ(later.calls, 0);
    // The handler was connected after the raise began, so it has to wait for the next one.
    EXPECT_EQ(added.calls, 0);
    event().raise(node, SampleData());
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(added.calls, 1);
    EXPECT_TRUE(enabled());
}

TEST_F(StandaloneNode, TheObjectsEndDeletesItsConnectedHandlers)
{
    event().connect(new CountedHandler(&listener, &deletions));
    event().connect(new CountedHandler(&listener, &deletions, &Listener::onOtherSample));
    // The fixture's node adopted the object's reference, so unsetting it ends the object, and both
    // handlers go without any disconnect.
    node.unset();
    EXPECT_EQ(deletions, 2);
}

// Enabling follows the list: the first handler enables, the last one out disables. A second enable or
// disable of the standalone context would be refused as "already enabled" or "not enabled".
TEST_F(StandaloneNode, TheEventIsEnabledExactlyWhileHandlersAreConnected)
{
    Listener other;
    event().connect(new CountedHandler(&listener, &deletions));
    EXPECT_TRUE(enabled());
    event().connect(new CountedHandler(&other, &deletions));
    event().disconnect(new CountedHandler(&listener, &deletions));
    // One of two handlers is left, so this disconnect must not disable the event; the next one,
    // which empties the list, does.
    EXPECT_TRUE(enabled());
    event().disconnect(new CountedHandler(&other, &deletions));
    EXPECT_FALSE(enabled());
    event().connect(new CountedHandler(&listener, &deletions));
    EXPECT_TRUE(enabled());
}

TEST_F(StandaloneNode, AFailedEnableTakesTheHandlerOutSoThatARetryWorks)
{
    // Enables the event behind the list's back, so that the enable made by the first connect is
    // refused.
    impl->enableEvent(SampleEvent::eventID, context, true);

    expectFailure<ArgumentException>(
            [&] { event().connect(new CountedHandler(&listener, &deletions)); },
            "argument \"eventID\": event is already enabled for the provided context", "eventID");
    // The failed connect still owns its handler and deletes it; the raise below then finds nobody
    // to call.
    EXPECT_EQ(deletions, 1);
    event().raise(node, SampleData());
    EXPECT_EQ(listener.calls, 0);

    // Undoes the direct enable, so the retry can succeed. Had the failed handler stayed in the
    // list, the equal one would be refused as already connected.
    impl->enableEvent(SampleEvent::eventID, context, false);
    event().connect(new CountedHandler(&listener, &deletions));
    EXPECT_TRUE(enabled());
}

TEST_F(StandaloneNode, AFailedDisableLeavesTheHandlerDisconnected)
{
    event().connect(new CountedHandler(&listener, &deletions));
    // Disables the event directly, so the last disconnect removes its handler and then fails to
    // disable.
    impl->enableEvent(SampleEvent::eventID, context, false);

    expectFailure<ArgumentException>([&] { event().disconnect(new CountedHandler(&listener, &deletions)); },
                                     "argument \"eventID\": event is not enabled for the provided context",
                                     "eventID");
    // Both the connected and the given handler are deleted although the disconnect throws, so a
    // caller must not use or disconnect either again.
    EXPECT_EQ(deletions, 2);
    event().raise(node, SampleData());
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(StandaloneNode, AnObjectWhoseStandaloneContextIsGoneCannotEnable)
{
    // The node was made under the fixture's context; with none set, its first connect has nothing
    // to enable the event for.
    ContextImpl::setStandalone(nullptr);
    expectFailure<InvalidOperationException>(
            [&] { event().connect(new CountedHandler(&listener, &deletions)); },
            "the standalone context of this object is gone");
    EXPECT_EQ(deletions, 1);
    // Restores what the fixture's constructor set, before its destructor releases the node and
    // then the context.
    ContextImpl::setStandalone(context);
}

TEST_F(StandaloneNode, EveryHandleClassReachesTheSameEventOfTheObject)
{
    const Node asNode(node);
    const Interface asInterface(node);
    // Compares addresses, not contents: handles of different classes must lead to one event
    // object, or a handler connected through one would be missed by a raise through another.
    EXPECT_EQ(&asNode.propertyChangedEvent(), &node.propertyChangedEvent());
    EXPECT_EQ(&asInterface.propertyChangedEvent(), &node.propertyChangedEvent());
    EXPECT_EQ(&DepthNode(node).newSampleReceivedEvent(), &node.newSampleReceivedEvent());
    // The casts reduce both sides to plain addresses, so they can be compared whatever the types
    // of the two events.
    EXPECT_NE(static_cast<void*>(&node.newSampleReceived2Event()),
              static_cast<void*>(&node.newSampleReceivedEvent()));
}

TEST(EventAccessors, AnUnsetHandleHasNoEvents)
{
    struct Case
    {
        // The class the message must name, which is that of the handle used: propertyChangedEvent
        // on an unset ColorNode has to give "ColorNode handle is unset", not Node or Interface.
        const char* className;
        std::function<void()> access;
    };
    // Each access calls one accessor on a default-constructed handle, so the failure has to come
    // from the accessor itself, before any handler is involved.
    const std::vector<Case> cases = {
            {"Interface", [] { Interface().propertyChangedEvent(); }},
            {"Node", [] { Node().propertyChangedEvent(); }},
            {"AudioNode", [] { AudioNode().propertyChangedEvent(); }},
            {"AudioNode", [] { AudioNode().newSampleReceivedEvent(); }},
            {"AudioNode", [] { AudioNode().newSampleReceived2Event(); }},
            {"ColorNode", [] { ColorNode().propertyChangedEvent(); }},
            {"ColorNode", [] { ColorNode().newSampleReceivedEvent(); }},
            {"ColorNode", [] { ColorNode().newSampleReceived2Event(); }},
            {"DepthNode", [] { DepthNode().propertyChangedEvent(); }},
            {"DepthNode", [] { DepthNode().newSampleReceivedEvent(); }},
            {"DepthNode", [] { DepthNode().newSampleReceived2Event(); }},
            {"DepthNode", [] { DepthNode().buttonPressedEvent(); }},
            {"DepthNode", [] { DepthNode().buttonReleasedEvent(); }},
            {"UnsupportedNode", [] { UnsupportedNode().propertyChangedEvent(); }},
            {"Device", [] { Device().propertyChangedEvent(); }},
            {"Device", [] { Device().nodeAddedEvent(); }},
            {"Device", [] { Device().nodeRemovedEvent(); }},
            {"Context", [] { Context().propertyChangedEvent(); }},
            {"Context", [] { Context().clientConnectedEvent(); }},
            {"Context", [] { Context().clientDisconnectedEvent(); }},
            {"Context", [] { Context().deviceAddedEvent(); }},
            {"Context", [] { Context().deviceRemovedEvent(); }},
            {"Depth::SampleData", [] { Depth::SampleData().propertyChangedEvent(); }},
            {"Depth::IMUData", [] { Depth::IMUData().propertyChangedEvent(); }},
            {"Depth::ButtonEventData", [] { Depth::ButtonEventData().propertyChangedEvent(); }},
            {"Color::SampleData", [] { Color::SampleData().propertyChangedEvent(); }},
            {"Audio::SampleData", [] { Audio::SampleData().propertyChangedEvent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        expectFailure<InvalidOperationException>(c.access, std::string(c.className) + " handle is unset");
    }
}

} // namespace
} // namespace Kestravion::Test
