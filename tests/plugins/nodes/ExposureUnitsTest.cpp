// Tests of the KV170v2 colour node's process-wide choice between absolute exposure values and steps: made
// once, by the first node that asks, for all nodes of the process (each case runs in a process of its own).
#include "plugins/nodes/NodePluginTest.h"

#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;

// A KV170v2 colour node initialised on the scripted back end, whose store afterwards names backend: the
// node asks its store which back end it runs on only when it first needs the answer.
class ColorNodeNaming
{
public:
    explicit ColorNodeNaming(GUID backend)
        : m_node(kv170v2ColorGUID)
        , m_initial(colorDescriptor(kv170v2ColorGUID, scriptedVideoBackendGUID, allControlFlags))
        , m_named(colorDescriptor(kv170v2ColorGUID, backend, allControlFlags))
    {
        m_store.setNodeDescriptor(m_initial.get());
        Core::NodeEvent event(nullptr);
        event.devicePath = "/dev/test-node";
        m_node->initialize(&event, &m_store, nullptr);
        m_store.setNodeDescriptor(m_named.get());
    }
    ~ColorNodeNaming() { m_node->dispose(); }
    ColorNodeNaming(const ColorNodeNaming&) = delete;
    ColorNodeNaming& operator=(const ColorNodeNaming&) = delete;

    Core::ColorNodeInterface& node() { return *m_node; }

private:
    Core::PluginImplPtr<Core::ColorNodeInterface> m_node;
    std::unique_ptr<Core::ColorNodeDescriptor> m_initial;
    std::unique_ptr<Core::ColorNodeDescriptor> m_named;
    Core::DescriptorStore m_store;
};

class ExposureUnits : public ProxyTest
{};

TEST_F(ExposureUnits, AFirstNodeOnTheStepBackEndKeepsStepsForEveryLaterNode)
{
    ColorNodeNaming steps(stepBackendGUID);
    ColorNodeNaming v4l2(findImplTypeRegistryEntry("V4L2VIDEO_IMPL").guid);

    steps.node().setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {-3, 0});
    v4l2.node().setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {-3, 0});
    OperationScript answer;
    answer.range = {.available = true, .min = 3, .max = 2047, .step = 1, .defaultValue = 156};
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, Op::GetCameraControlRanges, answer);
    const CameraControlRange exposure =
            v4l2.node().getCameraControlRanges().ranges[CameraControlRanges::EXPOSURE];

    // The mode is mapped whatever the units.
    EXPECT_EQ(argumentsOfEach(Op::SetCameraControl),
              (std::vector<std::string>{"control 7 value -3 mode 3", "control 7 value -3 mode 3"}));
    EXPECT_EQ(exposure.min, 3);
    EXPECT_EQ(exposure.max, 2047);
    EXPECT_EQ(exposure.defaultValue, 156);
}

TEST_F(ExposureUnits, NodesAskingAtOnceDecideOnceForAll)
{
    constexpr int nodes = 8;
    std::vector<std::unique_ptr<ColorNodeNaming>> made;
    for (int index = 0; index < nodes; ++index)
        made.push_back(std::make_unique<ColorNodeNaming>(
                index % 2 == 0 ? stepBackendGUID : findImplTypeRegistryEntry("V4L2VIDEO_IMPL").guid));
    std::barrier start(nodes);
    std::vector<std::thread> threads;
    for (int index = 0; index < nodes; ++index)
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            made[index]->node().setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {-3, 0});
        });
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> sent = argumentsOfEach(Op::SetCameraControl);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(nodes));
    const std::set<std::string> distinct(sent.begin(), sent.end());
    EXPECT_EQ(distinct.size(), 1U) << sent.front();
}

} // namespace
} // namespace Kestravion::Test
