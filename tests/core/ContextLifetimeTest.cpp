// The lives of contexts and cameras where they meet other threads: a context dropped while a camera is being
// unplugged, a context whose last reference ends on its own generator thread, a new standalone context made
// while the end of the last is still under way, a handle that asks for a context that is ending, a camera
// whose plug-in fails its stop or its disposal, and a control request that waits without limit while another
// camera goes.
#include <Kestravion/Context.h>
#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>

#include "core/KitNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/context/StandaloneStartup.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/DeviceServer.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/ThreadBase.h"
#include "kit/support/CameraKitTest.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

constexpr auto hangDeadline = 20s;

// A step that has not ended within the deadline is a hang: the case fails, and the process ends at once,
// since its stuck threads would keep it from ending.
void endOnHang(bool ended, const char* what)
{
    if (ended)
        return;
    ADD_FAILURE() << what << " did not end within " << hangDeadline.count() << " s";
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

// Runs step on a thread of its own and waits for it, at most until the hang deadline.
void endsInTime(const char* what, const std::function<void()>& step)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread runner([&] {
        try {
            step();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    endOnHang(ended.wait_for(hangDeadline) == std::future_status::ready, what);
    runner.join();
    ended.get();
}

unsigned long currentThread()
{
    return Utils::Threading::ThreadBase::getCurrentThreadId();
}

Core::ContextServer& standalone()
{
    return dynamic_cast<Core::ContextServer&>(*ContextImpl::getStandalone());
}

// Told, with the thread it ran on, when the object it watches has been destroyed.
struct DeathWatch
{
    void died(Utils::Refcounted*, int) { diedOn = currentThread(); }
    std::atomic<unsigned long> diedOn{0};
};

// Frames of a kit camera that nothing looks into.
FrameSourceScript plainFrames()
{
    FrameSourceScript frames;
    frames.framesPerSecond = 100.0;
    frames.content = [](int index, long long) {
        return std::vector<unsigned char>(1000, static_cast<unsigned char>(index));
    };
    return frames;
}

using ContextLifetime = CameraKitTest;

// The application quits its loop from a NodeRemoved handler while the camera's other functions are still
// being removed (each plug-in takes 300 ms to dispose), and drops its context at once: the context's end
// waits for the device manager, which goes on removing the camera without it.
TEST_F(ContextLifetime, AContextDroppedWhileItsCameraIsUnpluggedEndsAndTheUnplugGoesOn)
{
    for (ImplType kind : {IMPL_TYPE_DEPTH_NODE, IMPL_TYPE_COLOR_NODE, IMPL_TYPE_AUDIO_NODE})
        NodeScript::set(kind, NodeOperation::Dispose, OperationScript().takes(300ms));
    Context context = Context::createStandalone();
    std::vector<Device> devices = context.getDevices();
    ASSERT_EQ(devices.size(), 1u);
    Device device = devices[0];
    devices.clear();
    std::atomic<int> removals{0};
    device.nodeRemovedEvent().connect(
            new CallHandler<Device, Device::NodeRemovedData>([&](Device, Device::NodeRemovedData) {
                if (++removals == 1)
                    context.quit();
            }));
    std::thread unplug([] {
        if (!eventually([] { return standalone().isRunning(); }))
            return;
        for (const CameraFunction& function : cameraFunctions(mainCamera))
            FakeEnumerator::remove(function);
    });
    context.run();
    unplug.join();
    EXPECT_EQ(removals, 1);

    endsInTime("dropping the context", [&] {
        device.unset();
        context.unset();
    });
    // The device manager's raise of the next removal may still hold the context: its last reference then
    // ends there, once the raise is over.
    endOnHang(eventually([] { return ContextImpl::getStandalone() == nullptr; }), "the context's end");
    const auto everyFunctionDisposed = [] {
        for (ImplType kind : {IMPL_TYPE_DEPTH_NODE, IMPL_TYPE_COLOR_NODE, IMPL_TYPE_AUDIO_NODE})
            if (NodeScript::calls(kind, NodeOperation::Dispose).empty())
                return false;
        return true;
    };
    endOnHang(eventually(everyFunctionDisposed), "the unplug");
    for (ImplType kind : {IMPL_TYPE_DEPTH_NODE, IMPL_TYPE_COLOR_NODE, IMPL_TYPE_AUDIO_NODE})
        EXPECT_EQ(NodeScript::calls(kind, NodeOperation::Dispose).size(), 1u) << static_cast<int>(kind);
}

// The kit node whose first delivery holds every live context, as a raise to all contexts does, until the
// test has dropped its own reference on the context; its reference is then the context's last.
class SnapshotHoldingNode : public KitNodeServer
{
public:
    using KitNodeServer::KitNodeServer;

    void deliver(Core::ContextServer*) override
    {
        if (m_delivered.exchange(true))
            return;
        generatorThread = currentThread();
        const std::vector<ContextImpl*> snapshot = ContextImpl::getContexts();
        m_holding.set_value();
        m_droppedSignal.wait_for(hangDeadline);
        for (ContextImpl* context : snapshot)
            context->decref();
    }

    std::future<void> holding() { return m_holding.get_future(); }
    void drop() { m_dropped.set_value(); }

    std::atomic<unsigned long> generatorThread{0};

private:
    std::atomic<bool> m_delivered{false};
    std::promise<void> m_holding;
    std::promise<void> m_dropped;
    std::shared_future<void> m_droppedSignal{m_dropped.get_future().share()};
};

TEST_F(ContextLifetime, AContextWhoseLastReferenceEndsOnItsGeneratorThreadIsDestroyedElsewhere)
{
    SharedMemoryScope sharedMemory;
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, plainFrames());
    RawBufferRecord buffers;
    const auto node = Utils::makeCounted<SnapshotHoldingNode>(buffers);
    node->open();
    std::future<void> holding = node->holding();

    DeathWatch watch;
    {
        auto context = Utils::makeCounted<Core::ContextServer>();
        context->addWeakReference<DeathWatch, int>(&watch, &DeathWatch::died, 0);
        context->registerNode(node.get());
        context->setRunning(true);
        context->startNodes();
        endOnHang(holding.wait_for(hangDeadline) == std::future_status::ready, "the first delivery");
    }
    node->drop();
    endOnHang(eventually([&] { return watch.diedOn.load() != 0; }), "the context's destruction");
    EXPECT_NE(watch.diedOn.load(), node->generatorThread.load());
    EXPECT_EQ(node->getStreamingContextCount(), 0);

    node->close();
    ScriptedFrameSource::clear();
    EXPECT_EQ(buffers.frees(), buffers.allocations());
}

// A camera whose plug-in fails when it is stopped or disposed (a camera that is gone may well do both) is
// removed all the same: NodeRemoved, then DeviceRemoved, the plug-in disposed once and each failure logged.
// The node's last stop is the one that reaches the plug-in: the application's context leaving the node, or,
// while a context registered on the node alone still streams, the removal's own stop of the node.
struct RemovalCase
{
    const char* name;
    std::vector<NodeOperation> failing;
    bool streamingOnTheNodeAlone;
    // What the ERROR lines of the failures say, each beside the plug-in's message.
    std::vector<std::string> logged;
    friend std::ostream& operator<<(std::ostream& out, const RemovalCase& c) { return out << c.name; }
};

class FailingRemoval : public ContextLifetime, public testing::WithParamInterface<RemovalCase>
{};

TEST_P(FailingRemoval, TheCameraIsRemovedAndAnnounced)
{
    const CameraFunction depthFunction = cameraFunctions(mainCamera)[0];
    FakeEnumerator::setPresent({depthFunction});
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, plainFrames());
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    // Made before the node, so that it outlives the node's list of contexts.
    const auto onTheNodeAlone = Utils::makeCounted<Core::ContextServer>();
    Context context = Context::createStandalone();
    std::vector<Utils::SmartPtr<Core::DeviceServer>> devices = standalone().getDevices();
    ASSERT_EQ(devices.size(), 1u);
    Device device(static_cast<void*>(static_cast<KVR::InstanceBase*>(devices[0].get())));
    const std::vector<Utils::SmartPtr<Core::NodeServer>> nodes = devices[0]->getNodeServers();
    devices.clear();
    ASSERT_EQ(nodes.size(), 1u);
    standalone().registerNode(nodes[0].get());
    standalone().startNodes();
    if (GetParam().streamingOnTheNodeAlone) {
        // The removal's leaving of the contexts passes over it, since it does not list the node.
        nodes[0]->registerContext(onTheNodeAlone.get());
        nodes[0]->startStreaming(onTheNodeAlone.get());
    }

    std::mutex orderLock;
    std::vector<std::string> order;
    std::atomic<bool> deviceRemoved{false};
    auto happened = [&](const char* what) {
        std::lock_guard lock(orderLock);
        order.push_back(what);
    };
    device.nodeRemovedEvent().connect(new CallHandler<Device, Device::NodeRemovedData>(
            [&](Device, Device::NodeRemovedData) { happened("NodeRemoved"); }));
    context.deviceRemovedEvent().connect(new CallHandler<Context, Context::DeviceRemovedData>(
            [&](Context sender, Context::DeviceRemovedData) {
                happened("DeviceRemoved");
                deviceRemoved = true;
                sender.quit();
            }));
    for (NodeOperation operation : GetParam().failing)
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, operation,
                        OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "the camera is gone"));

    std::thread unplug([&] {
        if (!eventually([] { return standalone().isRunning(); }))
            return;
        FakeEnumerator::remove(depthFunction, hangDeadline);
        // Without the announcement the loop would never end.
        if (!eventually([&] { return deviceRemoved.load(); }))
            context.quit();
    });
    context.run();
    unplug.join();

    EXPECT_EQ(order, (std::vector<std::string>{"NodeRemoved", "DeviceRemoved"}));
    EXPECT_TRUE(standalone().getDevices().empty());
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::Dispose).size(), 1u);
    EXPECT_FALSE(nodes[0]->isStreamingFor(onTheNodeAlone.get()));
    const std::vector<LogEntry> entries = log.entries();
    for (const std::string& line : GetParam().logged) {
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const LogEntry& entry) {
            return entry.level == "ERROR:" && entry.text.find(line) != std::string::npos &&
                   entry.text.find("the camera is gone") != std::string::npos;
        })) << line;
    }
    ScriptedFrameSource::clear();
}

INSTANTIATE_TEST_SUITE_P(
        Failures, FailingRemoval,
        testing::Values(RemovalCase{"StopFailsAsTheContextLeaves",
                                    {NodeOperation::StopStreaming},
                                    false,
                                    {"for a context that leaves it"}},
                        RemovalCase{
                                "StopFails", {NodeOperation::StopStreaming}, true, {"stopping its streams"}},
                        RemovalCase{"DisposeFails",
                                    {NodeOperation::Dispose},
                                    false,
                                    {"cannot dispose of the node plug-in"}},
                        RemovalCase{"StopAndDisposeFail",
                                    {NodeOperation::StopStreaming, NodeOperation::Dispose},
                                    true,
                                    {"stopping its streams", "cannot dispose of the node plug-in"}}),
        [](const auto& info) { return std::string(info.param.name); });

// An unplug of the main camera's depth function that the device manager holds, for the program to let its
// last handle on the standalone context go while the manager holds that context for the removal's raises:
// the raise to that context waits for dropped(), then, held in the raise, for letGo(); otherwise the removal
// goes on and holds at its end (with the manager lock) until letGo(). The context's end runs on the
// context-release thread once the raise is over, and waits there for the manager lock. A HeldRemoval holds a
// reference on the manager while it lives.
class HeldRemoval
{
public:
    HeldRemoval(const CameraFunction& function, Core::ContextServer& held, bool inTheRaise)
        : m_manager(Core::DeviceManager::existingInstance())
        , m_goOnSignal(m_goOn.get_future().share())
    {
        if (!m_manager)
            throw std::logic_error("the standalone context has no device manager");
        const std::shared_future<void> droppedSignal = m_dropped.get_future().share();
        m_manager->setRemovalHooks({[this, &held, inTheRaise, droppedSignal](Core::ContextServer& context) {
                                        if (&context != &held)
                                            return;
                                        m_managerThread = currentThread();
                                        m_raised.set_value();
                                        droppedSignal.wait_for(hangDeadline);
                                        if (inTheRaise)
                                            m_goOnSignal.wait_for(hangDeadline);
                                    },
                                    [this, inTheRaise] {
                                        if (inTheRaise)
                                            return;
                                        m_atTheEnd.set_value();
                                        m_goOnSignal.wait_for(hangDeadline);
                                    }});
        m_unplug = std::thread([function] { FakeEnumerator::remove(function, hangDeadline); });
        endOnHang(m_raised.get_future().wait_for(hangDeadline) == std::future_status::ready,
                  "the removal's raise");
    }
    ~HeldRemoval()
    {
        letGo();
        m_unplug.join();
        m_manager->setRemovalHooks({});
        Core::DeviceManager::release();
    }
    HeldRemoval(const HeldRemoval&) = delete;
    HeldRemoval& operator=(const HeldRemoval&) = delete;

    void dropped() { m_dropped.set_value(); }
    // Held at its end, once the raise is over.
    void awaitTheEnd()
    {
        endOnHang(m_atTheEnd.get_future().wait_for(hangDeadline) == std::future_status::ready, "the removal");
    }
    void letGo()
    {
        std::call_once(m_goneOn, [this] { m_goOn.set_value(); });
    }
    unsigned long managerThread() const { return m_managerThread.load(); }

private:
    Core::DeviceManager* const m_manager;
    std::promise<void> m_raised;
    std::promise<void> m_dropped;
    std::promise<void> m_atTheEnd;
    std::promise<void> m_goOn;
    const std::shared_future<void> m_goOnSignal;
    std::once_flag m_goneOn;
    std::atomic<unsigned long> m_managerThread{0};
    std::thread m_unplug;
};

// The program lets its last handle on the standalone context go during a held removal and makes a new one at
// once: the new context waits for the old one's end. The removal holds in the raise (whose reference is then
// the context's last) or at its end (the context's end waiting for the manager lock) until the create waits,
// or, past the create's bound, until the create has given up.
struct EndCase
{
    const char* name;
    bool inTheRaise;
    // The create's bound passes while the removal holds.
    bool pastTheBound;
    friend std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }
};

class StandaloneEnd : public ContextLifetime, public testing::WithParamInterface<EndCase>
{};

TEST_P(StandaloneEnd, ANewStandaloneContextWaitsForTheEndOfTheOneNoHandleHolds)
{
    constexpr std::chrono::milliseconds shortBound{100};
    const EndCase& each = GetParam();
    const CameraFunction depthFunction = cameraFunctions(mainCamera)[0];
    FakeEnumerator::setPresent({depthFunction});
    Context context = Context::createStandalone();
    ASSERT_EQ(context.getDevices().size(), 1u);
    DeathWatch watch;
    Core::ContextServer* const first = &standalone();
    first->addWeakReference<DeathWatch, int>(&watch, &DeathWatch::died, 0);

    unsigned long managerThread = 0;
    bool waited = false;
    Context second;
    {
        HeldRemoval removal(depthFunction, *first, each.inTheRaise);
        context.unset();
        removal.dropped();
        const auto create = [&](std::chrono::milliseconds bound, bool goesOn) {
            return Core::createStandaloneContext(bound, [&, goesOn] {
                waited = true;
                if (goesOn)
                    removal.letGo();
            });
        };
        try {
            if (each.pastTheBound) {
                const auto begun = std::chrono::steady_clock::now();
                expectFailure<InvalidOperationException>([&] { create(shortBound, false); },
                                                         "a standalone context is already active");
                EXPECT_GE(std::chrono::steady_clock::now() - begun, shortBound);
                removal.letGo();
                second = Context::createStandalone();
            } else {
                second = create(hangDeadline, true);
            }
        } catch (const InvalidOperationException& refusal) {
            ADD_FAILURE() << "refused: " << refusal.what();
        }
        removal.letGo();
        managerThread = removal.managerThread();
    }

    EXPECT_TRUE(waited) << "refused at once";
    EXPECT_TRUE(second.isSet());
    // The death is told after the standalone pointer is cleared, which is what the create waits for.
    endOnHang(eventually([&] { return watch.diedOn.load() != 0; }), "the context's destruction");
    EXPECT_NE(watch.diedOn.load(), managerThread) << "the context ended on the manager's thread";
}

INSTANTIATE_TEST_SUITE_P(Removals, StandaloneEnd,
                         testing::Values(EndCase{"HeldInTheRaise", true, false},
                                         EndCase{"HeldAtTheRemovalsEnd", false, false},
                                         EndCase{"HeldInTheRaisePastTheBound", true, true},
                                         EndCase{"HeldAtTheRemovalsEndPastTheBound", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handle of the program on the standalone context, of either class, refuses a new one at once, without a
// wait; once the last goes (here, on this thread, ending the context) the next create succeeds at once.
TEST_F(ContextLifetime, AStandaloneContextThatAHandleHoldsRefusesANewOneAtOnce)
{
    Context context = Context::createStandalone();
    Interface widened = context;
    bool waited = false;
    const auto create = [&] { return Core::createStandaloneContext(hangDeadline, [&] { waited = true; }); };
    expectFailure<InvalidOperationException>(create, "a standalone context is already active");
    context.unset();
    expectFailure<InvalidOperationException>(create, "a standalone context is already active");
    EXPECT_FALSE(waited);
    widened.unset();
    EXPECT_EQ(ContextImpl::getStandalone(), nullptr);
    EXPECT_TRUE(create().isSet());
    EXPECT_FALSE(waited);
}

// A handle of another object, kept after the program's last Context handle, asks for its context while
// that context's end is under way on the context-release thread (held there by a removal held at its end):
// no context is left to give, and the context still ends once, off the manager's thread.
TEST_F(ContextLifetime, AHandleAsksForItsStandaloneContextWhileThatEnds)
{
    const CameraFunction depthFunction = cameraFunctions(mainCamera)[0];
    FakeEnumerator::setPresent({depthFunction});
    Context context = Context::createStandalone();
    const std::vector<Device> devices = context.getDevices();
    ASSERT_EQ(devices.size(), 1u);
    const Device device = devices[0];
    DeathWatch watch;
    Core::ContextServer* const first = &standalone();
    first->addWeakReference<DeathWatch, int>(&watch, &DeathWatch::died, 0);

    unsigned long managerThread = 0;
    {
        HeldRemoval removal(depthFunction, *first, false);
        context.unset();
        removal.dropped();
        removal.awaitTheEnd();
        // The end has begun once no reference can be taken any more; one taken here in the meantime is never
        // the one that ends the context on this thread.
        const bool ending = eventually([] {
            ContextImpl::EndsElsewhere mark;
            ContextImpl* const held = ContextImpl::holdStandalone();
            if (held)
                held->decref();
            return !held && ContextImpl::getStandalone() != nullptr;
        });
        EXPECT_TRUE(ending) << "the context's end did not begin";
        EXPECT_FALSE(device.getContext().isSet());
        managerThread = removal.managerThread();
    }

    // Told at the end of the context's destruction, on the context-release thread.
    endOnHang(eventually([&] { return watch.diedOn.load() != 0; }), "the context's destruction");
    EXPECT_NE(watch.diedOn.load(), managerThread) << "the context ended on the manager's thread";
}

// A context waits without limit for a camera that another context controls, while a camera it controls
// itself is unplugged: the device manager removes that camera at once and the wait goes on undisturbed.
TEST_F(ContextLifetime, AControlRequestWaitingWithoutLimitDoesNotHoldUpAnUnplug)
{
    std::vector<CameraFunction> present = cameraFunctions(mainCamera);
    const std::vector<CameraFunction> bare = cameraFunctions(kitCameras[1]);
    present.insert(present.end(), bare.begin(), bare.end());
    FakeEnumerator::setPresent(present);
    const auto holder = Utils::makeCounted<Core::ContextServer>();
    const auto waiter = Utils::makeCounted<Core::ContextServer>();
    holder->attachToDeviceManager();
    waiter->attachToDeviceManager();
    std::vector<Utils::SmartPtr<Core::DeviceServer>> devices = holder->getDevices();
    ASSERT_EQ(devices.size(), 2u);
    Utils::SmartPtr<Core::DeviceServer> leaving = devices[0];
    Utils::SmartPtr<Core::DeviceServer> wanted = devices[1];
    if (leaving->getDevicePath() != present[0].parentPath)
        std::swap(leaving, wanted);
    devices.clear();

    holder->requestControl(wanted.get(), 0);
    waiter->requestControl(leaving.get(), 0);
    std::atomic<bool> granted{false};
    std::thread request([&] {
        try {
            waiter->requestControl(wanted.get(), -1);
            granted = true;
        } catch (const Exception& failure) {
            ADD_FAILURE() << "the waiting request failed: " << failure.what();
        }
    });
    endOnHang(eventually([&] { return wanted->getWaitingControlRequests() == 1; }), "the control request");

    bool removed = true;
    for (const CameraFunction& function : cameraFunctions(mainCamera))
        removed = FakeEnumerator::remove(function, hangDeadline) && removed;
    EXPECT_TRUE(removed) << "the device manager was held up";
    EXPECT_FALSE(granted);

    holder->releaseControl(wanted.get());
    request.join();
    EXPECT_TRUE(granted);
    leaving = {};
    waiter->releaseControl(wanted.get());
    holder->dispose();
    waiter->dispose();
}

} // namespace
} // namespace Kestravion::Test
