// PropertyChanged as a program sees it in both modes: a context that runs its loop with the event connected
// on the nodes, the device and itself receives, for each setter of the table, the changes it names (sender
// class, declaring class, property name) in order, none for the two flag-0 properties, and the change of
// its "devices" when a camera is unplugged and plugged in again. Both modes must see the same events.
#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Interface.h>
#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/Node.h>
#include <Kestravion/PropertyBase.h>

#include "api/support/TwoModes.h"
#include "kit/CameraKit.h"
#include "kit/support/KitCameras.h"
#include "remote/ContextImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

struct Change
{
    std::string sender;
    std::string declaringType;
    std::string property;

    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& change)
{
    return out << change.sender << ": " << change.declaringType << "." << change.property;
}

// The changes of a class's own property, raised by an object of that class.
Change own(const char* className, const char* property)
{
    const std::string name = std::string("Kestravion.") + className;
    return {name, name, property};
}

// What the handlers saw, in arrival order, over every object they are connected to.
class Changes
{
public:
    void add(Change change)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_changes.push_back(std::move(change));
    }
    std::vector<Change> take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_changes, {});
    }
    bool endsWith(const Change& change)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return !m_changes.empty() && m_changes.back() == change;
    }

private:
    std::mutex m_lock;
    std::vector<Change> m_changes;
};

class ChangeHandler : public EventHandler<Interface, Interface::PropertyChangedData>
{
public:
    explicit ChangeHandler(Changes* changes)
        : m_changes(changes)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const ChangeHandler*>(other);
        return same && same->m_changes == m_changes;
    }

    void invoke(Interface sender, Interface::PropertyChangedData data) override
    {
        m_changes->add({sender.getType().name(), data.property.declaringType().name(), data.property.name()});
    }

private:
    Changes* m_changes;
};

// The main camera's device and nodes, whose changes the cases watch.
struct CameraObjects
{
    Device device;
    DepthNode depth;
    ColorNode color;
    AudioNode audio;
};

// The main camera, whose nodes the setters change, and the "bare" camera, which the unplug case takes away.
std::vector<CameraFunction> twoCameras()
{
    std::vector<CameraFunction> functions = cameraFunctions(mainCamera);
    for (const CameraFunction& function : cameraFunctions(kitCameras[1]))
        functions.push_back(function);
    return functions;
}

class PropertyChangedEvents : public TwoModes
{
protected:
    PropertyChangedEvents()
        : TwoModes(twoCameras())
    {}

    void SetUp() override
    {
        TwoModes::SetUp();
        if (HasFatalFailure())
            return;
        const std::vector<Device> listed = devices();
        ASSERT_EQ(listed.size(), 2u);
        for (Device one : listed) {
            if (one.getSerialNumber() == "KIT0")
                objects.device = one;
        }
        ASSERT_TRUE(objects.device.isSet());
        for (const Node& node : nodesOf(objects.device)) {
            if (node.is<DepthNode>())
                objects.depth = node.as<DepthNode>();
            else if (node.is<ColorNode>())
                objects.color = node.as<ColorNode>();
            else if (node.is<AudioNode>())
                objects.audio = node.as<AudioNode>();
        }
        ASSERT_TRUE(objects.depth.isSet() && objects.color.isSet() && objects.audio.isSet());
        for (const Node& node : {Node(objects.depth), Node(objects.color), Node(objects.audio)})
            context.requestControl(node);
        for (InterfaceEvents::PropertyChangedEvent* event : watchedEvents())
            event->connect(new ChangeHandler(&changes));
        connected = true;
    }

    // The handles go before the context and the listener.
    void TearDown() override
    {
        if (connected) {
            for (InterfaceEvents::PropertyChangedEvent* event : watchedEvents())
                event->disconnect(new ChangeHandler(&changes));
        }
        objects = {};
        TwoModes::TearDown();
    }

    std::vector<InterfaceEvents::PropertyChangedEvent*> watchedEvents()
    {
        return {&context.propertyChangedEvent(), &objects.device.propertyChangedEvent(),
                &objects.depth.propertyChangedEvent(), &objects.color.propertyChangedEvent(),
                &objects.audio.propertyChangedEvent()};
    }

    // Whether every context of the process runs its loop: in standalone mode the process's own, in client
    // mode the listener's context of the connection. A change raised before would reach no one.
    static bool loopRuns()
    {
        const std::vector<ContextImpl*> contexts = ContextImpl::getContexts();
        bool running = !contexts.empty();
        for (ContextImpl* one : contexts) {
            running = running && one->isRunning();
            one->decref();
        }
        return running;
    }

    // Runs the context's loop while actions run on another thread, then registers the mark node (the depth
    // node unless another is given) as the end mark: events arrive in the order they were raised, so once
    // the mark's "registeredNodes" change came, every change of the actions came before it. Answers the
    // changes before the mark.
    std::vector<Change> changesDuring(const std::function<void()>& actions, Node markNode = Node())
    {
        if (!markNode.isSet())
            markNode = objects.depth;
        const Change mark = own("Context", "registeredNodes");
        changes.take();
        std::exception_ptr failure;
        bool marked = false;
        std::thread worker([&] {
            try {
                if (eventually(loopRuns)) {
                    actions();
                    context.registerNode(markNode);
                    marked = eventually([&] { return changes.endsWith(mark); });
                }
            } catch (...) {
                failure = std::current_exception();
            }
            try {
                context.quit();
            } catch (...) {
                // The loop already ended, by the failure that the loop's own catch keeps.
            }
        });
        std::exception_ptr loopFailure;
        try {
            context.run();
        } catch (...) {
            loopFailure = std::current_exception();
        }
        worker.join();
        for (const std::exception_ptr& one : {loopFailure, failure}) {
            if (one)
                std::rethrow_exception(one);
        }
        EXPECT_TRUE(marked) << "the end mark never came";
        context.unregisterNode(markNode);
        std::vector<Change> seen = changes.take();
        if (marked)
            seen.pop_back();
        return seen;
    }

    CameraObjects objects;
    Changes changes;
    bool connected = false;
};

struct SetterCase
{
    const char* setter;
    std::function<void(CameraObjects&)> call;
    std::vector<Change> expected;
};

const Change stereo = own("Device", "stereoCameraParameters");

// Values the kit's nodes accept and that differ from their defaults; flag-0 properties raise nothing.
const SetterCase setterCases[] = {
        {"DepthNode::setEnableDepthMap",
         [](CameraObjects& t) { t.depth.setEnableDepthMap(true); },
         {own("DepthNode", "enableDepthMap")}},
        {"DepthNode::setConfidenceThreshold",
         [](CameraObjects& t) { t.depth.setConfidenceThreshold(70); },
         {own("DepthNode", "confidenceThreshold")}},
        {"DepthNode::setEnableFilter9",
         [](CameraObjects& t) { t.depth.setEnableFilter9(true); },
         {own("DepthNode", "enableFilter9")}},
        {"DepthNode::setFilter1Parameter1",
         [](CameraObjects& t) { t.depth.setFilter1Parameter1(100); },
         {own("DepthNode", "filter1Parameter1")}},
        {"DepthNode::setFilter3Parameter1",
         [](CameraObjects& t) {
             t.depth.setFilter3Parameter1(t.depth.getFilter3Parameter1() == 0.5F ? 0.25F : 0.5F);
         },
         {own("DepthNode", "filter3Parameter1")}},
        {"DepthNode::setFilter3Parameter2",
         [](CameraObjects& t) {
             const float wanted = t.depth.getFilter3Parameter2() == 0.5F ? 0.25F : 0.5F;
             t.depth.setFilter3Parameter2(wanted);
             EXPECT_EQ(t.depth.getFilter3Parameter2(), wanted) << "changed, yet raised to no one";
         },
         {}},
        {"DepthNode::setFilter3Parameter3",
         [](CameraObjects& t) {
             const int wanted = t.depth.getFilter3Parameter3() == 4000 ? 8000 : 4000;
             t.depth.setFilter3Parameter3(wanted);
             EXPECT_EQ(t.depth.getFilter3Parameter3(), wanted) << "changed, yet raised to no one";
         },
         {}},
        {"DepthNode::setConfiguration",
         [](CameraObjects& t) {
             const KitDepthConfiguration& vga = kitDepthConfigurations[3];
             t.depth.setConfiguration(
                     DepthNode::Configuration(vga.frameFormat, vga.framerate, vga.cameraMode, false));
         },
         {own("DepthNode", "range"), own("DepthNode", "configuration"), own("DepthNode", "configurationName"),
          stereo}},
        {"ColorNode::setEnableColorMap",
         [](CameraObjects& t) { t.color.setEnableColorMap(true); },
         {own("ColorNode", "enableColorMap")}},
        {"ColorNode::setBrightness",
         [](CameraObjects& t) { t.color.setBrightness(55); },
         {own("ColorNode", "brightness")}},
        {"ColorNode::setWhiteBalanceAuto",
         [](CameraObjects& t) { t.color.setWhiteBalanceAuto(false); },
         {own("ColorNode", "whiteBalanceAuto")}},
        {"ColorNode::setConfiguration",
         [](CameraObjects& t) {
             const KitColorConfiguration& wide = kitColorConfigurations[3];
             t.color.setConfiguration(ColorNode::Configuration(
                     wide.frameFormat, wide.framerate, wide.powerLineFrequency, wide.compressionType));
         },
         {own("ColorNode", "configuration"), stereo}},
        {"AudioNode::setMute",
         [](CameraObjects& t) { t.audio.setMute(!t.audio.getMute()); },
         {own("AudioNode", "mute")}},
        {"AudioNode::setInputMixerLevel",
         [](CameraObjects& t) { t.audio.setInputMixerLevel(0.25F); },
         {own("AudioNode", "inputMixerLevel")}},
        {"AudioNode::setConfiguration",
         [](CameraObjects& t) {
             const KitAudioConfiguration& last = kitAudioConfigurations.back();
             t.audio.setConfiguration(
                     AudioNode::Configuration(last.channels, last.bitsPerSample, last.sampleRate));
         },
         {own("AudioNode", "configuration")}},
};

TEST_P(PropertyChangedEvents, EachSetterRaisesItsPropertysChangeAndTheFlagZeroOnesNone)
{
    for (const SetterCase& test : setterCases) {
        SCOPED_TRACE(test.setter);
        EXPECT_EQ(changesDuring([&] { test.call(objects); }), test.expected);
    }
}

// The same value again changes nothing, and so raises nothing.
TEST_P(PropertyChangedEvents, AValueAlreadySetRaisesNothing)
{
    objects.depth.setConfidenceThreshold(70);
    objects.color.setBrightness(55);
    const std::vector<Change> seen = changesDuring([&] {
        objects.depth.setConfidenceThreshold(70);
        objects.color.setBrightness(55);
    });
    EXPECT_TRUE(seen.empty()) << testing::PrintToString(seen);
}

// The writes of a program's other thread while its nodes stream and its loop runs: each write that changes
// a value raises one change, to this context, in the order of the writes. A setter of the depth
// processor's settings waits for the node's data-buffer lock, which a dispatch holds while it converts a
// frame.
TEST_P(PropertyChangedEvents, WritesWhileTheNodesStreamEachRaiseOneChange)
{
    context.registerNode(objects.depth);
    context.registerNode(objects.color);
    context.startNodes();
    std::vector<Change> expected;
    std::vector<Change> seen = changesDuring(
            [&] {
                for (int i = 0; i < 5; ++i) {
                    objects.depth.setConfidenceThreshold(60 + i);
                    expected.push_back(own("DepthNode", "confidenceThreshold"));
                    objects.color.setBrightness(40 + 5 * i);
                    expected.push_back(own("ColorNode", "brightness"));
                    objects.depth.setEnableVertices(!objects.depth.getEnableVertices());
                    expected.push_back(own("DepthNode", "enableVertices"));
                }
            },
            objects.audio);
    context.stopNodes();
    context.unregisterNode(objects.color);
    context.unregisterNode(objects.depth);
    // The mark node starts streaming as it registers, and the device announces its versions then.
    std::erase_if(seen, [](const Change& change) { return change.sender == "Kestravion.Device"; });
    EXPECT_EQ(seen, expected);
}

// A change raised while the context does not run its loop reaches no handler, not even in the next run:
// the loop drops what was raised before it began.
TEST_P(PropertyChangedEvents, WritesBeforeTheLoopRunsReachNoHandler)
{
    for (int i = 0; i < 10; ++i)
        objects.depth.setConfidenceThreshold(60 + i);
    const std::vector<Change> seen = changesDuring([] {});
    EXPECT_TRUE(seen.empty()) << testing::PrintToString(seen);
}

TEST_P(PropertyChangedEvents, AnUnpluggedCameraAndItsReturnChangeTheContextsDevices)
{
    const std::vector<CameraFunction> bare = cameraFunctions(kitCameras[1]);
    const std::vector<Change> seen = changesDuring([&] {
        for (const CameraFunction& function : bare)
            ASSERT_TRUE(FakeEnumerator::remove(function, std::chrono::milliseconds(20000)));
        EXPECT_EQ(devices().size(), 1u);
        for (const CameraFunction& function : bare)
            ASSERT_TRUE(FakeEnumerator::add(function, std::chrono::milliseconds(20000)));
        EXPECT_EQ(devices().size(), 2u);
    });
    EXPECT_EQ(seen, (std::vector<Change>{own("Context", "devices"), own("Context", "devices")}));
}

KESTRAVION_TWO_MODES(PropertyChangedEvents);

} // namespace
} // namespace Kestravion::Test
