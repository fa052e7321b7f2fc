// Tests of the kit's fake node plug-ins, made by the plug-in manager in the sandbox over the scripted back
// ends: scripted answers, times and failures, the record of calls, and the default answers taken from the
// descriptor and the device proxy.
#include "device-io/DeviceProxyTestSupport.h"
#include "foundation/threads/ThreadBase.h"
#include "kit/CameraKit.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/nodes/AudioNodeInterface.h"
#include "plugin-framework/nodes/ColorNodeInterface.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;
using namespace std::chrono_literals;

// The three kit nodes of the main camera, each made by GUID with its descriptor selected for streaming; the
// kit's knobs and the back ends' scripts start empty (ProxyTest clears the back ends', the constructor the
// kit's).
class KitNodes : public ProxyTest
{
protected:
    // The nodes are made in the initialiser list, before the reset runs. The reset must not forget
    // them: a test below still counts three live nodes.
    KitNodes()
        : m_depth(kitDepthNodeGUID)
        , m_colour(kitColorNodeGUID)
        , m_audio(kitAudioNodeGUID)
    {
        CameraKit::reset();
    }

    // Checked here because a constructor cannot hold a fatal assertion. If a node is missing, the
    // test body is not run and the accessors never dereference null.
    void SetUp() override { ASSERT_TRUE(m_depth && m_colour && m_audio); }

public:
    // These accessors are public because the lambdas in NodeCase are no members of the fixture and
    // reach the nodes through them.
    Core::DepthNodeInterface& depth() { return *m_depth; }
    Core::ColorNodeInterface& colour() { return *m_colour; }
    Core::AudioNodeInterface& audio() { return *m_audio; }

protected:
    // Initialises the node of that interface of the camera with a store and event of its own.
    template <typename Node, typename Data>
    void initialize(Node& node, uint32_t interface, Data* data, const KitCamera& camera = mainCamera)
    {
        // The node gets raw pointers to the store and the event, so both are kept until the
        // fixture ends. Holding them by unique_ptr keeps their addresses fixed when a further
        // initialize() makes the vectors grow.
        auto& store = m_stores.emplace_back(std::make_unique<Core::DescriptorStore>());
        // A fatal failure leaves only this helper, not the calling test, which then goes on with a
        // node that was not initialised.
        ASSERT_TRUE(store->selectNodeDescriptor(kitFunction(camera, interface), Core::PROFILE_STREAMING));
        auto& event = m_events.emplace_back(std::make_unique<Core::NodeEvent>(nullptr));
        // Depth takes the path of the camera's function 0; any other interface, audio included,
        // takes that of function 1.
        event->devicePath = cameraFunctions(camera)[interface == kitDepthInterface ? 0 : 1].devicePath;
        node.initialize(event.get(), store.get(), data);
    }

    // Disposes in the destructor body, before any member is destroyed, so the stores and events
    // given to the nodes are still there.
    ~KitNodes() override
    {
        m_depth->dispose();
        m_colour->dispose();
        m_audio->dispose();
    }

    DepthProcessorData m_depthData;

private:
    // Declared ahead of the plug-in pointers: members are destroyed in reverse order, so the nodes
    // go before the stores and events they were given.
    std::vector<std::unique_ptr<Core::DescriptorStore>> m_stores;
    std::vector<std::unique_ptr<Core::NodeEvent>> m_events;
    Core::PluginImplPtr<Core::DepthNodeInterface> m_depth;
    Core::PluginImplPtr<Core::ColorNodeInterface> m_colour;
    Core::PluginImplPtr<Core::AudioNodeInterface> m_audio;
};

// One operation of one kind of node, called through the interface.
struct NodeCase
{
    const char* name;
    // Kind and operation together are the key of the script, so the call below must reach exactly
    // that operation on that node, or the scripted failure never fires.
    ImplType kind;
    Op operation;
    std::function<void(KitNodes&)> call;
};

// Scripts each failure on a sample of operations from the three kinds of node. The nodes are never
// initialised, so a passing run also shows that a scripted failure comes before the node's own
// check for that.
TEST_F(KitNodes, EveryOperationThrowsEachScriptedFailureKindWithItsMessage)
{
    const NodeCase cases[] = {
            {"depth range", IMPL_TYPE_DEPTH_NODE, Op::GetRange,
             [](KitNodes& nodes) { nodes.depth().getRange(); }},
            {"depth start", IMPL_TYPE_DEPTH_NODE, Op::StartStreaming,
             [](KitNodes& nodes) { nodes.depth().startStreaming({}); }},
            {"colour control", IMPL_TYPE_COLOR_NODE, Op::SetCameraControl,
             [](KitNodes& nodes) {
                 nodes.colour().setCameraControl(IO::CAMERA_CONTROL_GAIN, {3, 0});
             }},
            {"audio mute", IMPL_TYPE_AUDIO_NODE, Op::SetMute,
             [](KitNodes& nodes) { nodes.audio().setMute(true); }},
    };
    // The nine kinds and one outside them, which is a failure all the same.
    for (int kind = Plugin::PLUGIN_EXCEPTION_STREAMING;
         kind <= Plugin::PLUGIN_EXCEPTION_UNAUTHORIZED_ACCESS + 1; ++kind) {
        for (const NodeCase& entry : cases) {
            SCOPED_TRACE(testing::Message() << entry.name << " kind " << kind);
            // Setting the script again replaces the previous one for that operation, which is how
            // each pass sees its own kind.
            NodeScript::set(
                    entry.kind, entry.operation,
                    OperationScript().fails(static_cast<Plugin::PluginExceptionType>(kind), "scripted"));
            try {
                entry.call(*this);
                ADD_FAILURE() << "no exception";
            } catch (const Plugin::PluginException& failure) {
                // Caught by the base class, so the number in type() is what tells the kinds apart,
                // and the one past the last kind is carried through unchanged.
                EXPECT_EQ(failure.type(), kind);
                EXPECT_EQ(failure.message(), "scripted");
            }
        }
    }
    // Failures from outside the plug-in hierarchy must come through as they are and not be wrapped
    // in a plug-in exception.
    for (const NodeCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        NodeScript::set(entry.kind, entry.operation, OperationScript().failsForeign("not a plug-in failure"));
        EXPECT_THROW(entry.call(*this), std::runtime_error);
    }
    // A failed start never reached the device.
    EXPECT_TRUE(BackendRecord::calls(BackendOperation::EnableDepthStreaming).empty());
}

// Again without initialising: a scripted answer stands in for the device, so none is needed.
TEST_F(KitNodes, ScriptedAnswersReplaceTheDefaultsAndMustHaveTheOperationsType)
{
    // The F matters: answers are matched by exact type, and the end of this test shows a double
    // being refused.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetRange, OperationScript().answers(3.25F));
    // One scripted pair supplies both output parameters of getVersions(): first goes to the
    // controller, second to the backend.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetVersions, OperationScript().answers(std::pair(7, 9)));
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetSerialNumber, OperationScript().answers(std::string("S-1")));
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::ReadROM,
                    OperationScript().answers(std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::TryFastConfigurationSwitch, OperationScript().answers(true));
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::GetDefaultCameraControls,
                    OperationScript().answers(CameraControls{.brightness = -3}));

    EXPECT_EQ(depth().getRange(), 3.25F);
    int controller = 0;
    int backend = 0;
    depth().getVersions(controller, backend);
    EXPECT_EQ(controller, 7);
    EXPECT_EQ(backend, 9);
    EXPECT_EQ(depth().getSerialNumber(), "S-1");
    // Filled with 0xFF so that a byte left unwritten would show. The script offers six bytes and
    // four are asked for, so the result is 01020304 and the last two are dropped.
    uint8_t rom[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    depth().readROM(0x3000, rom, 4);
    EXPECT_EQ(hexBytes(rom, 4), "01020304");
    EXPECT_TRUE(depth().tryFastConfigurationSwitch({}, {}));
    EXPECT_EQ(colour().getDefaultCameraControls().brightness, -3);

    // A double where a float is returned is the test's fault, and says so.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetRange, OperationScript().answers(3.25));
    // The mismatch surfaces as a logic_error at the call, not when the script is set, so a wrong
    // type goes unnoticed until the operation runs.
    EXPECT_THROW(depth().getRange(), std::logic_error);
}

TEST_F(KitNodes, AScriptedOperationTakesItsTime)
{
    // Gives a time but no answer, so after the wait the default still runs and the mute reaches
    // the back end, as the last check confirms.
    NodeScript::set(IMPL_TYPE_AUDIO_NODE, Op::SetMute, OperationScript().takes(150ms));
    // The null needs its type spelled out because the template deduces Data from a pointer; a bare
    // nullptr would not compile.
    initialize(audio(), kitAudioInterface, static_cast<AudioProcessorData*>(nullptr));
    const auto start = std::chrono::steady_clock::now();
    audio().setMute(true);
    // Only a lower bound: a busy machine may take longer, but never less than the scripted time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    EXPECT_EQ(argumentsOf(BackendOperation::SetMute), "mute true");
}

TEST_F(KitNodes, CallsAreRecordedWithTheirArgumentsAndThreadUntilCleared)
{
    std::thread other([this] { colour().setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {156, 1}); });
    // The join comes first, inside the lambda, so the other thread's call is recorded before it is
    // read and before the depth call below. That fixes the order of the two records.
    const unsigned long otherThread = [&] {
        other.join();
        return NodeScript::calls().at(0).thread;
    }();
    depth().setIlluminationLevel(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, 4);

    // A copy of the record, so a later clearCalls() does not change it.
    const std::vector<NodeCall> calls = NodeScript::calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].kind, IMPL_TYPE_COLOR_NODE);
    EXPECT_EQ(calls[0].operation, Op::SetCameraControl);
    // The braces {156, 1} come out as value and mode, and the exposure control is written as its
    // number, 7.
    EXPECT_EQ(calls[0].arguments, "control 7 value 156 mode 1");
    EXPECT_NE(otherThread, Utils::Threading::ThreadBase::getCurrentThreadId());
    EXPECT_EQ(calls[1].kind, IMPL_TYPE_DEPTH_NODE);
    EXPECT_EQ(calls[1].arguments, "mode 1 level 4");
    EXPECT_EQ(calls[1].thread, Utils::Threading::ThreadBase::getCurrentThreadId());
    EXPECT_NE(calls[0].serial, calls[1].serial);
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, Op::SetIlluminationLevel).size(), 1U);

    // Clears the calls but not the count of live nodes, which stays at the fixture's three.
    NodeScript::clearCalls();
    EXPECT_TRUE(NodeScript::calls().empty());
    EXPECT_EQ(NodeScript::live(), 3);
}

// Follows one depth node from the values its descriptor gives, which need no stream, to the start
// and stop seen by the back end.
TEST_F(KitNodes, TheDepthNodeAnswersFromItsDescriptorAndStreamsThroughItsProxy)
{
    initialize(depth(), kitDepthInterface, &m_depthData);
    const std::vector<Core::DepthNodeInterface::ConfigurationPtr> configurations =
            depth().getConfigurations();
    ASSERT_EQ(configurations.size(), kitDepthConfigurations.size());
    const Core::DepthNodeInterface::ConfigurationPtr streaming = depth().getDefaultConfiguration();
    ASSERT_TRUE(streaming);
    EXPECT_EQ(streaming->getName(), configurations[0]->getName());
    EXPECT_EQ(depth().getImageRegistrationCalibration().depthIntrinsics.size(), kitDepthIntrinsics.size());
    const SensorValueArray temperatures = depth().readTemperatures();
    ASSERT_EQ(temperatures.size(), 2U);
    // The argument is the sensor's number and not a place in the list: 12 is valid although there
    // are just two entries.
    EXPECT_EQ(temperatures.get(12).value, 40.0F);
    Core::DepthNodeInterface::PeriodicOperationList operations;
    depth().configurePeriodicOperations(operations);
    EXPECT_EQ(operations.size(), 2U);

    // Before any configuration the camera runs QVGA; then that of the configuration it was given.
    EXPECT_EQ(depth().getDVPFrameMode(), FRAME_FORMAT_QVGA);
    // The frame mode follows the last configuration given by either route: row 3 turns QVGA into
    // VGA, and startStreaming() with the default turns it back without a separate
    // setConfiguration().
    depth().setConfiguration(configurations[3]);
    EXPECT_EQ(depth().getDVPFrameMode(), FRAME_FORMAT_VGA);
    depth().startStreaming(streaming);
    EXPECT_EQ(depth().getDVPFrameMode(), FRAME_FORMAT_QVGA);
    EXPECT_EQ(depth().getMaximumRawBytesPerPixel(), 4);
    EXPECT_EQ(argumentsOf(BackendOperation::EnableDepthStreaming), "configuration " + streaming->getName());
    // The value 2 reaches the back end as keepOpen true, while the node's own record keeps the raw
    // number as "flags 2".
    depth().stopStreaming(2);
    EXPECT_EQ(argumentsOf(BackendOperation::DisableStreaming), "keepOpen true");
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, Op::StopStreaming).at(0).arguments, "flags 2");
}

TEST_F(KitNodes, TheColourAndAudioNodesStreamThroughTheirProxies)
{
    // Its address serves as a non-null processor data pointer for both nodes. An int is no such
    // object, so this works only as long as nothing reads through the pointer.
    int storage = 0;
    initialize(colour(), kitColorInterface, reinterpret_cast<ColorProcessorData*>(&storage));
    initialize(audio(), kitAudioInterface, reinterpret_cast<AudioProcessorData*>(&storage));

    const std::vector<Core::ColorNodeInterface::ConfigurationPtr> colourConfigurations =
            colour().getConfigurations();
    // Fatal because entry 3 of the list is used to start the stream.
    ASSERT_EQ(colourConfigurations.size(), kitColorConfigurations.size());
    CameraControls controls = colour().getDefaultCameraControls();
    EXPECT_EQ(controls.whiteBalance, kitDefaultCameraControls.whiteBalance);
    const CameraControlRanges ranges = colour().getCameraControlRanges();
    EXPECT_TRUE(ranges.ranges[CameraControlRanges::GAIN].available);
    EXPECT_EQ(ranges.ranges[CameraControlRanges::GAIN].min, -10);
    EXPECT_EQ(ranges.ranges[CameraControlRanges::GAIN].step, 5);
    // Changes one field of the default controls. The expected text shows the 77 beside gain 0,
    // exposure 156 and mode 3, which come unchanged from the defaults.
    controls.brightness = 77;
    colour().startStreaming(colourConfigurations[3], controls);
    EXPECT_EQ(argumentsOf(BackendOperation::EnableColorStreaming),
              "configuration " + colourConfigurations[3]->getName() +
                      " brightness 77 gain 0 exposure 156 mode 3");

    const Core::AudioNodeInterface::ConfigurationPtr sound = audio().getDefaultConfiguration();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->getSampleRate(), kitDefaultAudioConfigurations[Core::PROFILE_STREAMING].sampleRate);
    audio().startStreaming(sound, 0.5F, false);
    EXPECT_EQ(BackendRecord::calls(BackendOperation::EnableAudioStreaming).size(), 1U);
    audio().stopStreaming();
    colour().stopStreaming();
    // Both nodes stop through the same back-end operation, so the count is the sum of one stop
    // each.
    EXPECT_EQ(BackendRecord::calls(BackendOperation::DisableStreaming).size(), 2U);
}

// Each camera's colour device reports the ranges of its row, the same for every control.
TEST_F(KitNodes, TheColourNodeReportsTheControlRangesOfItsCamera)
{
    int storage = 0;
    for (const KitCamera& camera : kitCameras) {
        SCOPED_TRACE(camera.name);
        // A new node for each camera, outside the fixture's three. The fixture's destructor does
        // not know it, so the loop disposes of it itself.
        Core::PluginImplPtr<Core::ColorNodeInterface> node(kitColorNodeGUID);
        ASSERT_TRUE(node);
        initialize(*node, kitColorInterface, reinterpret_cast<ColorProcessorData*>(&storage), camera);
        for (const CameraControlRange& range : node->getCameraControlRanges().ranges)
            EXPECT_EQ(range, camera.controlRange);
        node->dispose();
    }
    // Pins the row that carries a step of 0, so that edits to the table keep that edge case.
    EXPECT_EQ(findKitCamera("stepzero")->controlRange.step, 0);
    EXPECT_EQ(findKitCamera("main")->controlRange, kitControlRange);
}

// With no script set, the default answer is used and needs the device proxy that initialize()
// provides; without it the call throws and does not pass silently.
TEST_F(KitNodes, StreamingANodeThatWasNotInitialisedIsAnInvalidOperation)
{
    EXPECT_THROW(depth().startStreaming({}), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(audio().setMute(true), Plugin::InvalidOperationPluginException);
}

} // namespace
} // namespace Kestravion::Test
