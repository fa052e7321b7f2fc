// Raising events to contexts: the gates (running, enabled, the property's flag byte), the acknowledgement
// wait of a synchronous raise, the raise to every context, and in a standalone process the queued
// instance that the loop thread executes, for every event kind.
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthSampleData.h>

#include "events/EventRaise.h"
#include "events/EventTable.h"
#include "events/PendingEventQueue.h"
#include "support/Eventually.h"
#include "support/FakeObjects.h"
#include "support/QueuedInstances.h"
#include "support/WarningLog.h"
#include "types/Gadget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using ButtonEvent = DepthNode::ButtonPressedEvent;

// A depth node in the server and the contexts it raises to.
class ServerRaise : public testing::Test
{
protected:
    ~ServerRaise() override
    {
        node->decref();
        context->decref();
    }

    void raiseButton(TestContext* to, bool synchronous = false)
    {
        KVR::raiseEventTo<ButtonEvent>(*node, to, KVR::recordOf<ButtonEvent>(button), synchronous);
    }

    TestContext* context = make<TestContext>();
    DepthNodeImpl* node = make<Fake<DepthNodeImpl>>();
    Depth::ButtonEventDataImpl* buttonImpl = make<Fake<Depth::ButtonEventDataImpl>>();
    Depth::ButtonEventData button = adopt<Depth::ButtonEventData>(buttonImpl);
};

TEST_F(ServerRaise, ReachesAContextOnlyWhileItRunsAndHasTheEventEnabled)
{
    struct Gate
    {
        bool running;
        bool enabled;
        std::size_t notifications;
    };
    for (const Gate gate :
         {Gate{false, false, 0}, Gate{true, false, 0}, Gate{false, true, 0}, Gate{true, true, 1}}) {
        SCOPED_TRACE(testing::Message() << "running " << gate.running << ", enabled " << gate.enabled);
        context->setRunning(gate.running);
        if (gate.enabled != node->isEventEnabled(ButtonEvent::eventID, context))
            node->enableEvent(ButtonEvent::eventID, context, gate.enabled);
        raiseButton(context);
        EXPECT_EQ(context->takePayloads().size(), gate.notifications);
    }
    EXPECT_EQ(context->acknowledgementWaits, 0);
}

TEST_F(ServerRaise, ASynchronousRaiseReturnsOnlyOnceTheClientAcknowledged)
{
    context->setRunning(true);
    node->enableEvent(ButtonEvent::eventID, context, true);
    std::latch acknowledged(1);
    context->acknowledgeFrom = &acknowledged;
    auto raise = std::async(std::launch::async, [this] { raiseButton(context, true); });
    ASSERT_TRUE(eventually([this] { return context->acknowledgementWaits == 1; }));
    EXPECT_EQ(context->takePayloads().size(), 1u) << "sent before the wait";
    EXPECT_EQ(raise.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    acknowledged.count_down();
    raise.get();
}

TEST_F(ServerRaise, ToAllReachesTheRunningContextsThatEnabledTheEvent)
{
    TestContext* idle = make<TestContext>();
    TestContext* other = make<TestContext>();
    context->setRunning(true);
    other->setRunning(true);
    for (TestContext* enabled : {context, idle})
        node->enableEvent(ButtonEvent::eventID, enabled, true);
    KVR::raiseEvent<ButtonEvent>(*node, KVR::recordOf<ButtonEvent>(buttonImpl), false);
    EXPECT_EQ(context->takePayloads().size(), 1u);
    EXPECT_EQ(idle->takePayloads().size(), 0u) << "enabled, but its loop does not run";
    EXPECT_EQ(other->takePayloads().size(), 0u) << "runs, but did not enable the event";
    idle->decref();
    other->decref();
}

TEST_F(ServerRaise, ToAllSkipsAContextThatIsBeingDestroyed)
{
    Lifetimes lifetimes;
    std::size_t sentToDying = 99;
    lifetimes.onDestroy = [&](InterfaceImpl* dying) {
        KVR::raiseEvent<ButtonEvent>(*node, KVR::recordOf<ButtonEvent>(buttonImpl), false);
        sentToDying = dynamic_cast<TestContext*>(dying)->takePayloads().size();
    };
    TestContext* dying = make<Fake<TestContext>>(&lifetimes);
    for (TestContext* enabled : {context, dying}) {
        enabled->setRunning(true);
        node->enableEvent(ButtonEvent::eventID, enabled, true);
    }
    dying->decref();
    EXPECT_EQ(lifetimes.destroyed, 1);
    EXPECT_EQ(sentToDying, 0u);
    EXPECT_EQ(context->takePayloads().size(), 1u);
}

// Property changes: the flag byte of the property and the client's flag, and a property the class lacks.
class PropertyRaise : public testing::Test
{
protected:
    PropertyRaise()
    {
        context->setRunning(true);
        gadget->enableEvent(Interface::PropertyChangedEvent::eventID, context, true);
    }
    ~PropertyRaise() override
    {
        gadget->decref();
        context->decref();
    }

    std::size_t raise(const PropertyBase& property)
    {
        KVR::raiseEventTo<Interface::PropertyChangedEvent>(*gadget, context, {property}, false);
        return context->takePayloads().size();
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    TestContext* context = make<TestContext>();
    GadgetImpl* gadget = make<GadgetImpl>();
};

TEST_F(PropertyRaise, AFlagZeroPropertyReachesOnlyAClientWhoseFlagIsClear)
{
    EXPECT_EQ(raise(Gadget::type().getProperty("number")), 1u);
    EXPECT_EQ(raise(Gadget::type().getProperty("quietLevel")), 0u);
    ContextImpl::ClientInfo info = context->getClientInfo();
    info.flag = false;
    context->setClientInfo(info);
    EXPECT_EQ(raise(Gadget::type().getProperty("quietLevel")), 1u);
    EXPECT_TRUE(log.warnings().empty());
}

// Every name the library raises is in its class's table; one that is not (a fault of the raiser) must
// still not send a reference the client could not decode, nor fail the setter that raised it.
TEST_F(PropertyRaise, APropertyTheClassLacksRaisesNothingAndWarns)
{
    const PropertyBase missing = Context::type().getProperty("nodes");
    ASSERT_FALSE(missing.isSet());
    EXPECT_NO_THROW(EXPECT_EQ(raise(missing), 0u));
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(
            log.warnings()[0].find("event 706056286: property change of a property the class does not have"),
            std::string::npos);
}

// A context made as the process's own, as the standalone start-up makes it.
class StandaloneTestContext : public TestContext
{
public:
    bool isStandalone() const override { return true; }
};

// In a process with a standalone context, each raise becomes an instance for the loop thread.
class StandaloneRaise : public testing::Test
{
protected:
    StandaloneRaise()
    {
        ContextImpl::setStandalone(context);
        context->setRunning(true);
        queue.clear();
    }
    ~StandaloneRaise() override
    {
        queue.clear();
        context->decref();
    }

    KVR::PendingEventQueue& queue = KVR::PendingEventQueue::instance();
    TestContext* context = make<StandaloneTestContext>();
};

template <typename D>
struct Calls
{
    std::atomic<int> count{0};
    template <typename C>
    void on(C, D)
    {
        ++count;
    }
};

// Connects a counting handler to the event on sender, which enables it for the standalone context, raises
// to every context, and runs the loop once.
template <typename EventClass>
int deliverStandalone(KVR::SenderImplementationOf<EventClass>& sender, const KVR::DataOf<EventClass>& data,
                      KVR::PendingEventQueue& queue)
{
    using C = KVR::SenderOf<EventClass>;
    using D = KVR::DataOf<EventClass>;
    Calls<D> calls;
    auto& event = Kestravion::eventOf<EventClass>(static_cast<InterfaceImpl&>(sender));
    event.connect(new MethodHandler<C, D, Calls<D>>(&calls, &Calls<D>::template on<C>));
    KVR::raiseEvent<EventClass>(sender, data, false);
    queue.pushQuit();
    executeUntilQuit(queue);
    event.disconnect(new MethodHandler<C, D, Calls<D>>(&calls, &Calls<D>::template on<C>));
    return calls.count;
}

TEST_F(StandaloneRaise, EveryEventKindReachesItsHandlersOnTheLoopThread)
{
    std::vector<InterfaceImpl*> objects;
    auto object = [&objects](auto* made) {
        objects.push_back(made);
        return made;
    };
    auto* audio = object(make<Fake<AudioNodeImpl>>());
    auto* color = object(make<Fake<ColorNodeImpl>>());
    auto* depth = object(make<Fake<DepthNodeImpl>>());
    auto* device = object(make<Fake<DeviceImpl>>());
    auto* gadget = object(make<GadgetImpl>());
    using namespace KVR;
    EXPECT_EQ(deliverStandalone<Interface::PropertyChangedEvent>(
                      *gadget, {Gadget::type().getProperty("number")}, queue),
              1);
    EXPECT_EQ(deliverStandalone<AudioNode::NewSampleReceivedEvent>(*audio, {}, queue), 1);
    EXPECT_EQ(
            deliverStandalone<AudioNode::NewSampleReceived2Event>(
                    *audio,
                    recordOf<AudioNode::NewSampleReceived2Event>(object(make<Fake<Audio::SampleDataImpl>>())),
                    queue),
            1);
    EXPECT_EQ(deliverStandalone<ColorNode::NewSampleReceivedEvent>(*color, {}, queue), 1);
    EXPECT_EQ(
            deliverStandalone<ColorNode::NewSampleReceived2Event>(
                    *color,
                    recordOf<ColorNode::NewSampleReceived2Event>(object(make<Fake<Color::SampleDataImpl>>())),
                    queue),
            1);
    EXPECT_EQ(deliverStandalone<DepthNode::NewSampleReceivedEvent>(*depth, {}, queue), 1);
    EXPECT_EQ(
            deliverStandalone<DepthNode::NewSampleReceived2Event>(
                    *depth,
                    recordOf<DepthNode::NewSampleReceived2Event>(object(make<Fake<Depth::SampleDataImpl>>())),
                    queue),
            1);
    auto* button = object(make<Fake<Depth::ButtonEventDataImpl>>());
    EXPECT_EQ(deliverStandalone<DepthNode::ButtonPressedEvent>(
                      *depth, recordOf<DepthNode::ButtonPressedEvent>(button), queue),
              1);
    EXPECT_EQ(deliverStandalone<DepthNode::ButtonReleasedEvent>(
                      *depth, recordOf<DepthNode::ButtonReleasedEvent>(button), queue),
              1);
    EXPECT_EQ(deliverStandalone<Device::NodeAddedEvent>(*device, recordOf<Device::NodeAddedEvent>(depth),
                                                        queue),
              1);
    EXPECT_EQ(deliverStandalone<Device::NodeRemovedEvent>(*device, recordOf<Device::NodeRemovedEvent>(color),
                                                          queue),
              1);
    EXPECT_EQ(
            deliverStandalone<Context::ClientConnectedEvent>(
                    *context,
                    recordOf<Context::ClientConnectedEvent>(std::string("viewer"), 1, std::string("::1"), 2),
                    queue),
            1);
    EXPECT_EQ(deliverStandalone<Context::ClientDisconnectedEvent>(*context, {}, queue), 1);
    EXPECT_EQ(deliverStandalone<Context::DeviceAddedEvent>(
                      *context, recordOf<Context::DeviceAddedEvent>(device), queue),
              1);
    EXPECT_EQ(deliverStandalone<Context::DeviceRemovedEvent>(
                      *context, recordOf<Context::DeviceRemovedEvent>(device), queue),
              1);
    for (InterfaceImpl* made : objects)
        made->decref();
}

TEST_F(StandaloneRaise, ASynchronousRaiseReturnsOnlyAfterTheHandlersRan)
{
    DepthNodeImpl* node = make<Fake<DepthNodeImpl>>();
    DepthNode handle(untyped(node));
    std::atomic<bool> handlerRan{false};
    std::atomic<bool> raiseReturned{false};
    struct Listener
    {
        std::atomic<bool>* ran;
        std::atomic<bool>* returned;
        bool raiserWasWaiting = false;
        void on(DepthNode, DepthNode::NewSampleReceivedData)
        {
            raiserWasWaiting = !*returned;
            *ran = true;
        }
    } listener{&handlerRan, &raiseReturned};
    handle.newSampleReceivedEvent().connect(
            new MethodHandler<DepthNode, DepthNode::NewSampleReceivedData, Listener>(&listener,
                                                                                     &Listener::on));
    std::thread raiser([&] {
        KVR::raiseEventTo<DepthNode::NewSampleReceivedEvent>(*node, context, {}, true);
        raiseReturned = true;
    });
    ASSERT_TRUE(eventually([this] { return queue.size() == 1; }));
    EXPECT_FALSE(raiseReturned);
    queue.pushQuit();
    executeUntilQuit(queue);
    raiser.join();
    EXPECT_TRUE(handlerRan);
    EXPECT_TRUE(listener.raiserWasWaiting);
    handle.unset();
    node->decref();
}

TEST_F(StandaloneRaise, AQueuedAsynchronousEventKeepsItsSenderAndDataAlive)
{
    Lifetimes lifetimes;
    DeviceImpl* device = make<Fake<DeviceImpl>>(&lifetimes);
    DepthNodeImpl* node = make<Fake<DepthNodeImpl>>(&lifetimes);
    device->enableEvent(Device::NodeAddedEvent::eventID, context, true);
    KVR::raiseEventTo<Device::NodeAddedEvent>(*device, context, KVR::recordOf<Device::NodeAddedEvent>(node),
                                              false);
    EXPECT_EQ(queue.size(), 1u) << "an asynchronous raise does not wait for the loop";
    device->decref();
    node->decref();
    EXPECT_EQ(lifetimes.destroyed, 0);
    queue.pushQuit();
    executeUntilQuit(queue);
    EXPECT_EQ(lifetimes.destroyed, 2);
}

} // namespace
} // namespace Kestravion::Test
