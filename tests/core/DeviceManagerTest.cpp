// Tests of the device manager over the kit's fake enumerator and descriptors, with the tests' own node
// server in the maker rows: the singleton and its enumerators, lazy enumeration, hot-plug with the events
// its contexts receive, failed adds, refresh, suspend and resume, and context registration.
#include "core/devices/DeviceManager.h"
#include "core/DeviceTestNode.h"
#include "core/PropertyNotices.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/UnsupportedNode.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadBase.h"
#include "kit/support/CameraKitTest.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <Kestravion/Context.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds postDeadline = 20s;

// A running context without client that keeps the ids of the notifications it is sent, in order, and the
// property changes among them as its client would read them.
class RecordingContext : public Core::ContextServer
{
public:
    RecordingContext() { setRunning(true); }

    void sendNotification(const Utils::ByteArray& payload) override
    {
        std::int32_t eventID = 0;
        ASSERT_GE(payload.size(), sizeof eventID);
        std::memcpy(&eventID, payload.data(), sizeof eventID);
        std::function<void()> hook;
        {
            Utils::Threading::AutoLock lock(m_lock);
            m_events.push_back(eventID);
            m_payloads.emplace_back(payload.data(), payload.data() + payload.size());
            hook = m_duringNotification;
        }
        if (hook)
            hook();
    }

    // Runs on the raising thread after each notification is recorded.
    void setDuringNotification(std::function<void()> hook)
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_duringNotification = std::move(hook);
    }

    std::vector<std::int32_t> events() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_events;
    }

    std::vector<std::string> changes() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return heardChanges(m_payloads);
    }

private:
    mutable Utils::Threading::Mutex m_lock;
    std::vector<std::int32_t> m_events KESTRAVION_GUARDED_BY(m_lock);
    std::vector<std::vector<unsigned char>> m_payloads KESTRAVION_GUARDED_BY(m_lock);
    std::function<void()> m_duringNotification KESTRAVION_GUARDED_BY(m_lock);
};

// What a test learns of the end of an AttachedContext.
struct Departure
{
    // Runs first in the destructor, on the thread that destroys the context, its count already 0.
    std::function<void()> destroying;
    // Written by the destructor once the context has left the manager: the notifications it had been sent
    // and the thread it ran on; then gone is set.
    std::vector<std::int32_t> heard;
    unsigned long destroyedOn = 0;
    std::promise<void> gone;
};

// A context attached as contexts attach: a manager reference and its registration, both given back by its
// destructor, which tells the test of its end.
class AttachedContext : public RecordingContext
{
public:
    explicit AttachedContext(Departure& departure)
        : m_manager(Core::DeviceManager::instance())
        , m_departure(departure)
    {
        m_manager->lock();
        m_manager->registerContext(this);
        m_manager->unlock();
    }

    ~AttachedContext() override
    {
        if (m_departure.destroying)
            m_departure.destroying();
        m_manager->lock();
        m_manager->unregisterContext(this);
        m_manager->unlock();
        Core::DeviceManager::release();
        m_departure.heard = events();
        m_departure.destroyedOn = Utils::Threading::ThreadBase::getCurrentThreadId();
        m_departure.gone.set_value();
    }

    Core::DeviceManager& manager() { return *m_manager; }

private:
    Core::DeviceManager* const m_manager;
    Departure& m_departure;
};

constexpr std::int32_t deviceAdded = Context::DeviceAddedEvent::eventID;
constexpr std::int32_t deviceRemoved = Context::DeviceRemovedEvent::eventID;
constexpr std::int32_t nodeRemoved = Device::NodeRemovedEvent::eventID;
constexpr std::int32_t propertyChanged = InterfaceEvents::PropertyChangedEvent::eventID;

// The manager for the test's lifetime, with a recording context registered that enabled the context's
// device events.
class DeviceManagerTest : public CameraKitTest
{
protected:
    DeviceManagerTest()
    {
        context.enableEvent(deviceAdded, &context, true);
        context.enableEvent(deviceRemoved, &context, true);
    }

    ~DeviceManagerTest() override
    {
        if (!manager)
            return;
        manager->lock();
        manager->unregisterContext(&context);
        manager->unlock();
        Core::DeviceManager::release();
    }

    void SetUp() override
    {
        manager = Core::DeviceManager::instance();
        manager->lock();
        manager->registerContext(&context);
        manager->unlock();
    }

    DeviceTestMakers makers;
    RecordingContext context;
    Core::DeviceManager* manager = nullptr;
};

TEST_F(DeviceManagerTest, EnumerationWaitsForTheFirstListAndIsLazy)
{
    EXPECT_TRUE(manager->getDevices(false).empty());
    EXPECT_EQ(FakeEnumerator::monitoringThread(), 0UL);

    const auto devices = manager->getDevices(true);
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0]->getNodeServers().size(), 3U);
    EXPECT_EQ(devices[0]->getDevicePath(), cameraFunctions(mainCamera)[0].parentPath);
    EXPECT_EQ(context.events(), std::vector<std::int32_t>{deviceAdded});
    EXPECT_TRUE(eventually([] { return FakeEnumerator::monitoringThread() != 0; }));
    EXPECT_TRUE(manager->containsDevice(devices[0].get()));
    EXPECT_TRUE(manager->findNode(devices[0]->getNodeServers()[1].get()));
}

// Each device event is followed by the change of the context's "devices", each node removal by the change
// of the device's "nodes", to the contexts that listen.
TEST_F(DeviceManagerTest, ACameraComesWithItsFirstFunctionAndGoesWithItsLast)
{
    ASSERT_EQ(manager->getDevices(true).size(), 1U);
    context.enableEvent(propertyChanged, &context, true);
    const auto functions = cameraFunctions(kitCameras[1]);
    for (const auto& function : functions)
        ASSERT_TRUE(FakeEnumerator::add(function, postDeadline));
    auto devices = manager->getDevices(false);
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_EQ(devices[1]->getNodeServers().size(), 3U);
    EXPECT_EQ(devices[1]->getModel(), kitCameras[1].model);
    devices[1]->enableEvent(nodeRemoved, &context, true);
    devices[1]->enableEvent(propertyChanged, &context, true);

    for (const auto& function : functions)
        ASSERT_TRUE(FakeEnumerator::remove(function, postDeadline));
    EXPECT_EQ(manager->getDevices(false).size(), 1U);
    EXPECT_FALSE(manager->containsDevice(devices[1].get()));
    EXPECT_THROW(devices[1]->_p_getNodes(), InvalidOperationException);
    EXPECT_EQ(context.events(),
              (std::vector<std::int32_t>{deviceAdded, deviceAdded, propertyChanged, nodeRemoved,
                                         propertyChanged, nodeRemoved, propertyChanged, nodeRemoved,
                                         propertyChanged, deviceRemoved, propertyChanged}));
    const std::string devicesChange = changeText(Context::type(), "devices");
    const std::string nodesChange = changeText(Device::type(), "nodes");
    EXPECT_EQ(context.changes(), (std::vector<std::string>{devicesChange, nodesChange, nodesChange,
                                                           nodesChange, devicesChange}));
}

TEST_F(DeviceManagerTest, ACameraWhoseOnlyFunctionCannotBeBuiltGoesAndTheThreadGoesOn)
{
    ASSERT_EQ(manager->getDevices(true).size(), 1U);
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    makers.script.makeFailure = [] { throw PIOException::create("out of handles"); };
    const CameraFunction depth = cameraFunctions(kitCameras[1])[0];
    ASSERT_TRUE(FakeEnumerator::add(depth, postDeadline));
    EXPECT_EQ(manager->getDevices(false).size(), 1U);
    EXPECT_EQ(context.events(), (std::vector<std::int32_t>{deviceAdded, deviceAdded, deviceRemoved}));
    EXPECT_TRUE(log.contains("ERROR:", "DeviceManager: handling event 1 failed: out of handles"));

    makers.script.makeFailure = nullptr;
    ASSERT_TRUE(FakeEnumerator::add(depth, postDeadline));
    EXPECT_EQ(manager->getDevices(false).size(), 2U);
}

// Removals in the first list are handed back to the enumerator before the core deletes them; one it cannot
// take back is logged, and the list and the manager's thread go on.
TEST_F(DeviceManagerTest, ARemovalOfTheFirstListThatTheEnumeratorCannotTakeBackIsLogged)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    const std::vector<CameraFunction> gone = cameraFunctions(kitCameras[1]);
    FakeEnumerator::reportGone({gone[0], gone[1]}, "bus gone");
    EXPECT_EQ(manager->getDevices(true).size(), 1U);
    for (const CameraFunction& function : {gone[0], gone[1]}) {
        EXPECT_TRUE(log.contains("ERROR:", "DeviceManager: " + GUID_toString(kitEnumeratorGUID) +
                                                   " cannot release the event of " + function.devicePath +
                                                   ": bus gone"));
    }
    ASSERT_TRUE(FakeEnumerator::add(gone[0], postDeadline));
    EXPECT_EQ(manager->getDevices(false).size(), 2U);
}

TEST_F(DeviceManagerTest, IdsWithoutAnyDescriptorGiveAnUnsupportedNode)
{
    ASSERT_EQ(manager->getDevices(true).size(), 1U);
    const CameraFunction stranger{{0x1234, 0x5678, 1, 0}, "/dev/video77", "/dev/bus/usb/003/009", ""};
    ASSERT_TRUE(FakeEnumerator::add(stranger, postDeadline));
    const auto devices = manager->getDevices(false);
    ASSERT_EQ(devices.size(), 2U);
    const auto nodes = devices[1]->getNodeServers();
    ASSERT_EQ(nodes.size(), 1U);
    auto* unsupported = dynamic_cast<Core::UnsupportedNode*>(nodes[0].get());
    ASSERT_NE(unsupported, nullptr);
    EXPECT_EQ(unsupported->_p_getReason(nullptr), "Unsupported Hardware IDs");
}

TEST_F(DeviceManagerTest, ARefreshRemovesTheCameraAsAnUnplugDoes)
{
    const auto devices = manager->getDevices(true);
    ASSERT_EQ(devices.size(), 1U);
    manager->refreshDeviceNodes(devices[0].get());
    EXPECT_TRUE(eventually([&] { return manager->getDevices(false).empty(); }));
    EXPECT_TRUE(eventually([&] { return context.events().size() == 2; }));
    EXPECT_EQ(context.events(), (std::vector<std::int32_t>{deviceAdded, deviceRemoved}));
    for (const auto& node : makers.made())
        EXPECT_EQ(node->closes(), 1);
}

// A removal raises to each context while it holds a reference on it. A context whose last other reference
// goes on the manager's thread between its DeviceRemoved and its "devices" change hears both, and is
// destroyed on another thread once the removal is done; one whose destruction has begun before its turn is
// passed over. The context that stays hears the whole removal either way.
TEST_F(DeviceManagerTest, AContextThatGoesDuringARemovalIsHeldForItsRaisesOrPassedOver)
{
    struct Case
    {
        const char* name;
        // Where the last reference goes: at the leaving context's own turn, given back by the hook on the
        // manager's thread; or at the staying context's turn, by a thread of the test's while the hook waits
        // for the destruction to begin.
        bool onItsOwnTurn;
        std::vector<std::int32_t> heard;
    };
    const Case cases[] = {
            {"between its own raises, on the manager's thread", true, {deviceRemoved, propertyChanged}},
            {"before its turn, on another thread", false, {}},
    };
    ASSERT_EQ(manager->getDevices(true).size(), 1U);
    context.enableEvent(propertyChanged, &context, true);
    const std::vector<CameraFunction> functions = cameraFunctions(kitCameras[1]);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        for (const CameraFunction& function : functions)
            ASSERT_TRUE(FakeEnumerator::add(function, postDeadline));
        Departure departure;
        std::future<void> gone = departure.gone.get_future();
        std::promise<void> destroying;
        departure.destroying = [&destroying] { destroying.set_value(); };
        auto leaving = Utils::makeCounted<AttachedContext>(departure);
        leaving->enableEvent(deviceRemoved, leaving.get(), true);
        leaving->enableEvent(propertyChanged, leaving.get(), true);
        const Core::ContextServer* const leavingContext = leaving.get();
        std::atomic<unsigned long> managerThread{0};
        std::jthread dropper;
        manager->setRemovalHooks({[&](Core::ContextServer& reached) {
                                      managerThread = Utils::Threading::ThreadBase::getCurrentThreadId();
                                      if (each.onItsOwnTurn && &reached == leavingContext) {
                                          // Its DeviceRemoved registered it in its own registry, whose
                                          // entry holds it as a client's context is held until the
                                          // connection ends; the test ends it as that end does.
                                          leaving->detachSelf();
                                          leaving->decref();
                                          leaving = {};
                                      } else if (!each.onItsOwnTurn && &reached == &context) {
                                          dropper = std::jthread([&leaving] { leaving = {}; });
                                          destroying.get_future().wait_for(postDeadline);
                                      }
                                  },
                                  {}});
        const std::size_t heardBefore = context.events().size();
        for (const CameraFunction& function : functions)
            ASSERT_TRUE(FakeEnumerator::remove(function, postDeadline));
        manager->setRemovalHooks({});

        ASSERT_EQ(gone.wait_for(postDeadline), std::future_status::ready);
        EXPECT_EQ(departure.heard, each.heard);
        EXPECT_NE(departure.destroyedOn, managerThread.load()) << "a context ended on the manager's thread";
        const std::vector<std::int32_t> heard = context.events();
        EXPECT_EQ(std::vector<std::int32_t>(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore),
                                            heard.end()),
                  (std::vector<std::int32_t>{deviceRemoved, propertyChanged}));
    }
}

TEST_F(DeviceManagerTest, AResumeWaitsASecondBeforeItTouchesTheCameras)
{
    ASSERT_EQ(manager->getDevices(true).size(), 1U);
    WarningLog log;
    FakeEnumerator::suspend();
    const auto posted = std::chrono::steady_clock::now();
    FakeEnumerator::resume();
    ASSERT_TRUE(eventually([&] { return log.contains("INFO:", "DeviceManager: resuming devices... done"); }));
    EXPECT_GE(std::chrono::steady_clock::now() - posted, 1000ms);
    EXPECT_TRUE(log.contains("INFO:", "DeviceManager: resuming devices..."));
    // The cameras are still there, and hot-plug goes on.
    ASSERT_TRUE(FakeEnumerator::add(cameraFunctions(kitCameras[1])[0], postDeadline));
    EXPECT_EQ(manager->getDevices(false).size(), 2U);
}

TEST_F(DeviceManagerTest, RegistrationMistakesAreLoggedAndChangeNothing)
{
    WarningLog log;
    RecordingContext stranger;
    manager->lock();
    manager->registerContext(&context);
    manager->unregisterContext(&stranger);
    manager->unlock();
    EXPECT_EQ(log.entries().size(), 2U);
    ASSERT_EQ(manager->getDevices(true).size(), 1U);
    EXPECT_EQ(context.events(), std::vector<std::int32_t>{deviceAdded});
    EXPECT_TRUE(stranger.events().empty());
}

// Without a manager: the first instance fails while no enumerator initialises, and leaves nothing behind.
class DeviceManagerCreation : public CameraKitTest
{
protected:
    DeviceTestMakers makers;
};

TEST_F(DeviceManagerCreation, AFailedFirstInstanceLeavesNoManagerAndTheNextOneTriesAgain)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    FakeEnumerator::failInitialize("no system bus");
    try {
        Core::DeviceManager::instance();
        FAIL() << "no failure";
    } catch (const InitializationException& failure) {
        EXPECT_EQ(failure.getMessage(), "no enumerator found, some dll files are missing");
    }
    ASSERT_EQ(log.warnings().size(), 1U);
    EXPECT_NE(log.warnings()[0].find("Failed to initialize enumerator "), std::string::npos);
    EXPECT_NE(log.warnings()[0].find(": no system bus"), std::string::npos);

    EXPECT_EQ(Core::DeviceManager::existingInstance(), nullptr);

    FakeEnumerator::failInitialize(std::nullopt);
    Core::DeviceManager* manager = Core::DeviceManager::instance();
    EXPECT_EQ(manager->getDevices(true).size(), 1U);
    EXPECT_EQ(Core::DeviceManager::existingInstance(), manager);
    Core::DeviceManager::release();
    Core::DeviceManager::release();
    EXPECT_EQ(Core::DeviceManager::existingInstance(), nullptr);
}

// The manager's thread holds the last reference on a context while it raises NodeRemoved to it: the
// context is destroyed on the context-release thread, which detaches it once the manager's thread has let
// go of the manager lock, and the manager whose last reference it gave back goes with it.
TEST_F(DeviceManagerCreation, AContextWhoseLastReferenceEndsOnTheManagersThreadEndsOnTheReleaseThread)
{
    Departure departure;
    std::future<void> gone = departure.gone.get_future();
    std::atomic<unsigned long> raisedOn{0};
    std::promise<void> inRaise;
    std::promise<void> dropped;
    std::shared_future<void> droppedSignal = dropped.get_future().share();
    auto context = Utils::makeCounted<AttachedContext>(departure);
    context->setDuringNotification([&inRaise, &raisedOn, droppedSignal] {
        raisedOn = Utils::Threading::ThreadBase::getCurrentThreadId();
        inRaise.set_value();
        droppedSignal.wait_for(20s);
    });
    const auto devices = context->manager().getDevices(true);
    ASSERT_EQ(devices.size(), 1U);
    devices[0]->enableEvent(nodeRemoved, context.get(), true);

    ASSERT_TRUE(FakeEnumerator::remove(cameraFunctions(mainCamera)[2]));
    ASSERT_EQ(inRaise.get_future().wait_for(20s), std::future_status::ready);
    context = {};
    dropped.set_value();
    ASSERT_EQ(gone.wait_for(20s), std::future_status::ready);
    EXPECT_NE(departure.destroyedOn, Utils::Threading::ThreadBase::getCurrentThreadId());
    EXPECT_NE(departure.destroyedOn, raisedOn.load());

    // A new manager starts once the last one is gone.
    Core::DeviceManager* again = Core::DeviceManager::instance();
    EXPECT_EQ(again->getDevices(true).size(), 1U);
    Core::DeviceManager::release();
}

} // namespace
} // namespace Kestravion::Test
