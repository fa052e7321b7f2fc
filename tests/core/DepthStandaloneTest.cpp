// The whole standalone road with the depth node server the device builds for the kit's main camera: an
// application's handler receives depth samples of a synthesised plane at the plane's distance; and the
// temperature hard limit removing the whole camera through the real device manager.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "core/DepthNodes.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/DeviceServer.h"
#include "core/devices/NodeServerMakers.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "support/FakeObjects.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;

constexpr int pixels = KitPlane::pixels;

using SampleHandler = CallHandler<DepthNode, DepthNode::NewSampleReceivedData>;

class DepthStandalone : public CameraKitTest
{
protected:
    DepthStandalone()
    {
        FakeEnumerator::setPresent({cameraFunctions(mainCamera)[0]});
        plane.script(30.0);
    }
    ~DepthStandalone() override { ScriptedFrameSource::clear(); }

    static Core::ContextServer& server()
    {
        return dynamic_cast<Core::ContextServer&>(*ContextImpl::getStandalone());
    }

    KitPlane plane;
};

TEST_F(DepthStandalone, AHandlerReceivesThePlaneAtItsDistance)
{
    Context context = Context::createStandalone();
    std::vector<Utils::SmartPtr<Core::DeviceServer>> devices = server().getDevices();
    ASSERT_EQ(devices.size(), 1u);
    Utils::SmartPtr<Core::NodeServer> holder;
    for (const auto& candidate : devices[0]->getNodeServers()) {
        if (dynamic_cast<Core::DepthNodeServer*>(candidate.get()))
            holder = candidate;
    }
    auto* node = dynamic_cast<Core::DepthNodeServer*>(holder.get());
    ASSERT_NE(node, nullptr) << "the device builds a depth node server for its depth function";
    DepthNode depth(static_cast<void*>(static_cast<KVR::InstanceBase*>(static_cast<DepthNodeImpl*>(node))));

    std::mutex lock;
    std::vector<float> received;
    depth.newSampleReceivedEvent().connect(
            new SampleHandler([&](DepthNode, DepthNode::NewSampleReceivedData data) {
                const float* map = data.depthMapFloatingPoint;
                if (!map || data.depthMapFloatingPoint.size() != pixels)
                    return;
                std::lock_guard guard(lock);
                if (received.empty()) {
                    received.assign(map, map + pixels);
                    Context(context).quit();
                }
            }));
    server().registerNode(node);
    server().requestControl(node, 1000);
    node->setConfiguration(&server(), plane.values());
    node->setOutput(&server(), Core::DepthOutput::EnableDepthMapFloatingPoint, true);
    server().startNodes();
    std::thread watchdog([&] {
        // Ends the loop should no sample come.
        if (!eventually([&] {
                std::lock_guard guard(lock);
                return !received.empty();
            }))
            Context(context).quit();
    });
    context.run();
    watchdog.join();
    server().stopNodes();

    {
        std::lock_guard guard(lock);
        plane.expectSeenIn(received);
    }
    depth.unset();
    holder = {};
    devices.clear();
    context.unset();
}

// Holds the device manager while it lives and hears from the manager's thread when a device's removal has
// ended: the removal's events reach the loop before its raises have returned.
class RemovalEnd
{
public:
    RemovalEnd()
        : m_manager(Core::DeviceManager::existingInstance())
    {
        if (m_manager)
            m_manager->setRemovalHooks({{}, [this] {
                                            if (!m_reported.exchange(true))
                                                m_ended.set_value();
                                        }});
    }
    ~RemovalEnd() { stop(); }
    RemovalEnd(const RemovalEnd&) = delete;
    RemovalEnd& operator=(const RemovalEnd&) = delete;

    // Whether a removal has ended, waiting for one within the bound.
    bool wait()
    {
        using namespace std::chrono_literals;
        return m_manager && m_endReported.wait_for(20s) == std::future_status::ready;
    }
    // Lets go of the hooks and of the manager.
    void stop()
    {
        if (!m_manager)
            return;
        m_manager->setRemovalHooks({});
        Core::DeviceManager::release();
        m_manager = nullptr;
    }

private:
    Core::DeviceManager* m_manager;
    std::atomic<bool> m_reported{false};
    std::promise<void> m_ended;
    std::future<void> m_endReported = m_ended.get_future();
};

// The kit's main camera with all its functions, the depth one served by the test's depth node (driven
// clock, removals posted the node's own way) at the path by which the device finds it again on removal.
class DepthHardLimit : public CameraKitTest
{
protected:
    DepthHardLimit()
    {
        std::vector<CameraFunction> functions = cameraFunctions(mainCamera);
        functions[0].devicePath = kitDepthNodeEvent().devicePath;
        FakeEnumerator::setPresent(functions);
        scriptTemperatures(80.0F);
    }

    static Core::ContextServer& server()
    {
        return dynamic_cast<Core::ContextServer&>(*ContextImpl::getStandalone());
    }

    Core::ScopedNodeServerMaker depthRow{1, [](const Core::NodeEvent&, Core::DeviceServer* device) {
                                             auto* node = new TestDepthNode(mainCamera, device);
                                             node->postRemovals = true;
                                             return node;
                                         }};
};

TEST_F(DepthHardLimit, RemovesEveryNodeThenTheCameraThroughTheDeviceManagerThread)
{
    WarningLog log;
    Context context = Context::createStandalone();
    std::vector<Utils::SmartPtr<Core::DeviceServer>> devices = server().getDevices();
    ASSERT_EQ(devices.size(), 1u);
    const std::size_t nodeCount = devices[0]->getNodeServers().size();
    ASSERT_EQ(nodeCount, cameraFunctions(mainCamera).size());
    Utils::SmartPtr<Core::NodeServer> holder;
    for (const auto& candidate : devices[0]->getNodeServers()) {
        if (dynamic_cast<TestDepthNode*>(candidate.get()))
            holder = candidate;
    }
    auto* node = dynamic_cast<TestDepthNode*>(holder.get());
    ASSERT_NE(node, nullptr);
    Device device(static_cast<void*>(static_cast<KVR::InstanceBase*>(devices[0].get())));
    RemovalEnd removalEnd;

    std::mutex orderLock;
    std::vector<std::string> order;
    auto happened = [&](const char* what) {
        std::lock_guard guard(orderLock);
        order.push_back(what);
    };
    device.nodeRemovedEvent().connect(new CallHandler<Device, Device::NodeRemovedData>(
            [&](Device, Device::NodeRemovedData) { happened("NodeRemoved"); }));
    context.deviceRemovedEvent().connect(new CallHandler<Context, Context::DeviceRemovedData>(
            [&](Context, Context::DeviceRemovedData) { happened("DeviceRemoved"); }));

    // Events reach the context only while its loop runs, so the frames run on a thread of their own once
    // it does. The manager lock keeps the manager's thread from handling a removal while they run: the
    // node's request can only have been posted, and its polls never race the node's close. The loop then
    // ends once every removal has come (or after the bound), not at DeviceRemoved, which would hide a
    // NodeRemoved arriving late.
    std::atomic<int> requestsBeforeTheRemoval{-1};
    std::atomic<bool> deviceKeptWhileLocked{false};
    // The device's flags, read before its removal disposes of it.
    std::atomic<bool> overheating{false};
    std::atomic<bool> overheated{false};
    std::thread driver([&] {
        Core::DeviceManager* manager = Core::DeviceManager::existingInstance();
        if (manager && eventually([] { return server().isRunning(); })) {
            manager->lock();
            // Five readings fill the median window; the later ones are above the hard limit again.
            for (int turn = 0; turn < 10; ++turn) {
                node->advance(60000);
                node->runPeriodicOperations();
            }
            requestsBeforeTheRemoval = node->removalRequests();
            deviceKeptWhileLocked = manager->containsDevice(devices[0].get());
            overheating = devices[0]->getOverheating();
            overheated = devices[0]->getOverheated();
            manager->unlock();
            eventually([&] {
                std::lock_guard guard(orderLock);
                return order.size() >= nodeCount + 1;
            });
        }
        if (manager)
            Core::DeviceManager::release();
        Context(context).quit();
    });
    context.run();
    driver.join();

    EXPECT_EQ(requestsBeforeTheRemoval, 1);
    EXPECT_TRUE(deviceKeptWhileLocked) << "the removal ran on the polling thread, not posted";
    EXPECT_TRUE(overheating);
    EXPECT_TRUE(overheated);
    const std::vector<std::string> changes = node->changes.take();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "device:overheating"), 1);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "device:overheated"), 1);
    // The soft count, then the hard one.
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, Op::SetDiagnosticData).size(), 2u);
    EXPECT_TRUE(log.contains("WARNING:", "Camera will be unplugged / shut down if it reaches 65 degrees."));
    EXPECT_TRUE(log.contains("CRITICAL:", "Camera will be unplugged / shutdown immediately."));
    int heatedUp = 0;
    for (const std::string& warning : log.warnings())
        heatedUp += warning.rfind("sensor 0xa has heated up over the ", 0) == 0 ? 1 : 0;
    EXPECT_GE(heatedUp, 2) << "the soft and the hard limit's warnings";

    std::vector<std::string> expected(nodeCount, "NodeRemoved");
    expected.push_back("DeviceRemoved");
    {
        std::lock_guard guard(orderLock);
        EXPECT_EQ(order, expected);
    }
    EXPECT_EQ(node->removalRequests(), 1);

    // The manager's thread holds a reference on the context for each of its raises; the context goes once
    // they have all returned, so that its last reference is the test's.
    ASSERT_TRUE(removalEnd.wait()) << "the removal did not end";
    removalEnd.stop();
    device.unset();
    node = nullptr;
    holder = {};
    devices.clear();
    context.unset();
    if (Core::DeviceManager::existingInstance()) {
        ADD_FAILURE() << "the removal kept a device manager reference";
        Core::DeviceManager::release();
    }
}

} // namespace
} // namespace Kestravion::Test
