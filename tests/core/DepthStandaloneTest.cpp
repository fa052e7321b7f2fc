// The whole standalone road with the depth node server the device builds for the kit's main camera: an
// application's handler receives depth samples of a synthesised plane at the plane's distance.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "core/DepthNodes.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "support/Eventually.h"
#include "support/FakeObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;

constexpr int pixels = KitPlane::pixels;

class SampleHandler : public EventHandler<DepthNode, DepthNode::NewSampleReceivedData>
{
public:
    explicit SampleHandler(std::function<void(DepthNode, DepthNode::NewSampleReceivedData)> call)
        : m_call(std::move(call))
    {}
    void invoke(DepthNode sender, DepthNode::NewSampleReceivedData data) override
    {
        m_call(std::move(sender), std::move(data));
    }
    bool equals(const EventHandlerBase* other) const override { return other == this; }

private:
    std::function<void(DepthNode, DepthNode::NewSampleReceivedData)> m_call;
};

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

} // namespace
} // namespace Kestravion::Test
