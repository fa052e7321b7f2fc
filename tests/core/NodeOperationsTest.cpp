// The node servers through their implementation interfaces, as the request handlers and the in-process
// handles call them: the caller converted or refused, each property operation reaching the row of its
// name, the IMU LED colours, and the refusals a caller meets first (NaN, control).
#include "core/DepthNodes.h"
#include "core/SharedMemoryScope.h"
#include "support/ExpectFailure.h"
#include "support/FakeObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Core::ColorControl;
using Core::DepthOutput;
using Core::DepthSetting;

// The refusals are compared by exception type and by text, so a change to either wording in the
// library has to be made here as well.
constexpr const char* foreignCallerMessage = "the calling context is not a context of this process";
constexpr const char* noControlMessage = "context does not have control over the node, please use "
                                         "Kestravion::Context::requestControl() before "
                                         "using this functionality";

// One depth, colour and audio node of the main kit camera; the controller holds control of each, the other
// context is registered with each but holds none.
class NodeOperationsTest : public CameraKitTest
{
protected:
    // Each node is opened before a context registers with it. Only the controller asks for
    // control, so every test starts with one caller that may change settings and one that may only
    // read them and set its own switches.
    NodeOperationsTest()
    {
        depthNode = Utils::makeCounted<TestDepthNode>();
        colorNode = Utils::makeCounted<TestColorNode>();
        audioNode = Utils::makeCounted<TestAudioNode>();
        for (Core::NodeServer* node : nodes()) {
            node->open();
            controller.registerNode(node);
            controller.requestControl(node, 0);
            other.registerNode(node);
        }
    }

    // The contexts are disposed while the nodes are still open, and only then are the nodes
    // closed. Member destruction alone would run the other way, releasing the nodes before the
    // contexts.
    ~NodeOperationsTest() override
    {
        for (NotedContext* context : {&controller, &other})
            context->dispose();
        for (Core::NodeServer* node : nodes())
            node->close();
    }

    // The pointers are borrowed from the smart pointers below and stay valid only as long as the
    // fixture holds the nodes.
    std::vector<Core::NodeServer*> nodes() { return {depthNode.get(), colorNode.get(), audioNode.get()}; }

public:
    // The nodes as their callers see them (the tables of calls below use them).
    DepthNodeImpl& depth() { return *depthNode; }
    ColorNodeImpl& color() { return *colorNode; }
    AudioNodeImpl& audio() { return *audioNode; }

protected:
    // Declared ahead of the contexts and nodes, so it outlives them all on destruction.
    SharedMemoryScope sharedMemory;
    NotedContext controller;
    NotedContext other;
    Utils::SmartPtr<TestDepthNode> depthNode;
    Utils::SmartPtr<TestColorNode> colorNode;
    Utils::SmartPtr<TestAudioNode> audioNode;
};

// One call with the caller left open. The parameter is a ContextImpl pointer, the type the
// interfaces take, so a context that is not one of this process can be passed as well.
struct CallerRow
{
    const char* operation;
    std::function<void(NodeOperationsTest&, ContextImpl*)> call;
};

// A getter, a setter and a read-only query of each kind of property and node, and operations of their own.
const CallerRow callerRows[] = {
        {"depth getEnableDepthMap", [](auto& t, auto* c) { t.depth().getEnableDepthMap(c); }},
        {"depth setEnableVertices", [](auto& t, auto* c) { t.depth().setEnableVertices(c, true); }},
        {"depth getFilter1Parameter1", [](auto& t, auto* c) { t.depth().getFilter1Parameter1(c); }},
        {"depth setFilter3Parameter1", [](auto& t, auto* c) { t.depth().setFilter3Parameter1(c, 0.5F); }},
        {"depth _noFanIsReadOnly", [](auto& t, auto* c) { t.depth()._noFanIsReadOnly(c); }},
        {"depth enableUvMapIsReadOnly", [](auto& t, auto* c) { t.depth().enableUvMapIsReadOnly(c); }},
        {"depth getConfiguration", [](auto& t, auto* c) { t.depth().getConfiguration(c); }},
        {"depth _p_setImuLedsColor",
         [](auto& t, auto* c) {
             t.depth()._p_setImuLedsColor(c, {1, 2, 3});
         }},
        {"depth imuLedsColorIsReadOnly", [](auto& t, auto* c) { t.depth().imuLedsColorIsReadOnly(c); }},
        {"depth getPrvNumber", [](auto& t, auto* c) { t.depth().getPrvNumber(c); }},
        {"color getEnableColorMap", [](auto& t, auto* c) { t.color().getEnableColorMap(c); }},
        {"color setBrightness", [](auto& t, auto* c) { t.color().setBrightness(c, 55); }},
        {"color gainIsReadOnly", [](auto& t, auto* c) { t.color().gainIsReadOnly(c); }},
        {"color _p_getConfigurations", [](auto& t, auto* c) { t.color()._p_getConfigurations(c); }},
        {"audio getMute", [](auto& t, auto* c) { t.audio().getMute(c); }},
        {"audio setInputMixerLevel", [](auto& t, auto* c) { t.audio().setInputMixerLevel(c, 0.5F); }},
        {"audio muteIsReadOnly", [](auto& t, auto* c) { t.audio().muteIsReadOnly(c); }},
};

TEST_F(NodeOperationsTest, ACallerThatIsNoContextOfThisProcessIsRefusedBeforeTheNodeIsTouched)
{
    // It implements the context interface but is not one of this process's contexts, so the
    // operations cannot convert it. Getters and read-only queries must refuse it just as setters
    // do.
    TestContext foreign;
    for (const CallerRow& row : callerRows) {
        SCOPED_TRACE(row.operation);
        expectFailure<InvalidOperationException>([&] { row.call(*this, &foreign); }, foreignCallerMessage);
    }
    // An exception alone would not show when the refusal came. The empty change lists, and the
    // absence of a colour call in the script, show that no setter got through to its node first.
    EXPECT_TRUE(depthNode->changes.take().empty());
    EXPECT_TRUE(colorNode->changes.take().empty());
    EXPECT_TRUE(audioNode->changes.take().empty());
    EXPECT_TRUE(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::SetImuLedsColor).empty());
}

// Each named operation must land on the row of its own name: a form wired to a neighbour's row would pass
// every test of the generic operations.
TEST_F(NodeOperationsTest, EachDepthPropertyOperationReachesTheRowOfItsName)
{
    // Pairs the generic setting with the three named operations that should reach it. Values are
    // held as double so that one table can carry enums, integers, switches and floats: true is
    // compared as 1, and 1.5F converts exactly.
    struct SettingRow
    {
        DepthSetting setting;
        std::function<void(DepthNodeImpl&, ContextImpl*)> set;
        std::function<double(DepthNodeImpl&, ContextImpl*)> get;
        std::function<bool(DepthNodeImpl&, ContextImpl*)> isReadOnly;
        double value;
    };
    const SettingRow settingRows[] = {
            {DepthSetting::CoordinateSystemType,
             [](auto& d, auto* c) { d.setCoordinateSystemType(c, COORDINATE_SYSTEM_TYPE_RIGHT_HANDED); },
             [](auto& d, auto* c) { return d.getCoordinateSystemType(c); },
             [](auto& d, auto* c) { return d.coordinateSystemTypeIsReadOnly(c); },
             COORDINATE_SYSTEM_TYPE_RIGHT_HANDED},
            {DepthSetting::ConfidenceThreshold, [](auto& d, auto* c) { d.setConfidenceThreshold(c, 123); },
             [](auto& d, auto* c) { return d.getConfidenceThreshold(c); },
             [](auto& d, auto* c) { return d.confidenceThresholdIsReadOnly(c); }, 123},
            {DepthSetting::EnableFilter4, [](auto& d, auto* c) { d.setEnableFilter4(c, true); },
             [](auto& d, auto* c) { return d.getEnableFilter4(c); },
             [](auto& d, auto* c) { return d.enableFilter4IsReadOnly(c); }, 1},
            {DepthSetting::Filter1Parameter3, [](auto& d, auto* c) { d.setFilter1Parameter3(c, 777); },
             [](auto& d, auto* c) { return d.getFilter1Parameter3(c); },
             [](auto& d, auto* c) { return d.filter1Parameter3IsReadOnly(c); }, 777},
            {DepthSetting::Filter9Parameter4, [](auto& d, auto* c) { d.setFilter9Parameter4(c, 1.5F); },
             [](auto& d, auto* c) { return d.getFilter9Parameter4(c); },
             [](auto& d, auto* c) { return d.filter9Parameter4IsReadOnly(c); }, 1.5},
    };
    for (const SettingRow& row : settingRows) {
        SCOPED_TRACE(static_cast<int>(row.setting));
        row.set(depth(), &controller);
        // The named setter is checked through the generic getter and the named getter on its own
        // afterwards. Comparing only the named pair would miss a setter and getter both wired to
        // the same wrong row.
        EXPECT_EQ(depthNode->getSetting(&controller, row.setting), row.value);
        // Read by the context without control: a setting belongs to the node, so the controller's
        // value is what every registered context sees, and reading needs no control.
        EXPECT_EQ(row.get(depth(), &other), row.value);
        EXPECT_FALSE(row.isReadOnly(depth(), &controller));
        EXPECT_TRUE(row.isReadOnly(depth(), &other));
    }

    // Like the setting rows, but for switches kept per context, so the value is on or off and
    // there is no read-only query in the row.
    struct OutputRow
    {
        DepthOutput output;
        std::function<void(DepthNodeImpl&, ContextImpl*)> enable;
        std::function<bool(DepthNodeImpl&, ContextImpl*)> get;
    };
    const OutputRow outputRows[] = {
            {DepthOutput::EnableConfidenceMap, [](auto& d, auto* c) { d.setEnableConfidenceMap(c, true); },
             [](auto& d, auto* c) { return d.getEnableConfidenceMap(c); }},
            {DepthOutput::DepthMapFloatingPoint3Planes,
             [](auto& d, auto* c) { d.setDepthMapFloatingPoint3Planes(c, true); },
             [](auto& d, auto* c) { return d.getDepthMapFloatingPoint3Planes(c); }},
            {DepthOutput::EnableAccelerometer, [](auto& d, auto* c) { d.setEnableAccelerometer(c, true); },
             [](auto& d, auto* c) { return d.getEnableAccelerometer(c); }},
    };
    for (const OutputRow& row : outputRows) {
        SCOPED_TRACE(static_cast<int>(row.output));
        // A switch needs no control, and it is the caller's own.
        row.enable(depth(), &other);
        // Walks all outputs and expects true for the row's own and false for the rest. With
        // EnableConfidenceMap switched on, for instance, EnableAccelerometer must still read
        // false, so a setter that hit a neighbour fails twice: once for the missing output and
        // once for the extra one.
        for (int output = 0; output < static_cast<int>(DepthOutput::Count); ++output)
            EXPECT_EQ(depthNode->getOutput(&other, static_cast<DepthOutput>(output)),
                      static_cast<DepthOutput>(output) == row.output);
        EXPECT_TRUE(row.get(depth(), &other));
        EXPECT_FALSE(row.get(depth(), &controller));
        // Switched off again because the next row's walk expects a single output to be on.
        depthNode->setOutput(&other, row.output, false);
    }
    // Not read-only even for the context without control, unlike the settings above.
    EXPECT_FALSE(depth().enableDepthMapIsReadOnly(&other));
}

TEST_F(NodeOperationsTest, EachColourAndAudioPropertyOperationReachesItsOwnValue)
{
    // All four controls are compared as int, whatever type the named operation takes: the switch
    // for white balance reads 0 for false, and the exposure mode its enum value.
    struct ControlRow
    {
        ColorControl control;
        std::function<void(ColorNodeImpl&, ContextImpl*)> set;
        std::function<int(ColorNodeImpl&, ContextImpl*)> get;
        std::function<bool(ColorNodeImpl&, ContextImpl*)> isReadOnly;
        int value;
    };
    const ControlRow controlRows[] = {
            {ColorControl::Contrast, [](auto& n, auto* c) { n.setContrast(c, 60); },
             [](auto& n, auto* c) { return n.getContrast(c); },
             [](auto& n, auto* c) { return n.contrastIsReadOnly(c); }, 60},
            {ColorControl::Gain, [](auto& n, auto* c) { n.setGain(c, 15); },
             [](auto& n, auto* c) { return n.getGain(c); },
             [](auto& n, auto* c) { return n.gainIsReadOnly(c); }, 15},
            {ColorControl::ExposureAuto, [](auto& n, auto* c) { n.setExposureAuto(c, EXPOSURE_AUTO_MANUAL); },
             [](auto& n, auto* c) { return n.getExposureAuto(c); },
             [](auto& n, auto* c) { return n.exposureAutoIsReadOnly(c); }, EXPOSURE_AUTO_MANUAL},
            {ColorControl::WhiteBalanceAuto, [](auto& n, auto* c) { n.setWhiteBalanceAuto(c, false); },
             [](auto& n, auto* c) { return n.getWhiteBalanceAuto(c); },
             [](auto& n, auto* c) { return n.whiteBalanceAutoIsReadOnly(c); }, 0},
    };
    for (const ControlRow& row : controlRows) {
        SCOPED_TRACE(static_cast<int>(row.control));
        row.set(color(), &controller);
        // Reads the node's camera controls by row, independently of the named getter, so a setter
        // wired to another control is caught here.
        EXPECT_EQ(Core::readControl(colorNode->getCameraControls(), row.control), row.value);
        EXPECT_EQ(row.get(color(), &other), row.value);
        EXPECT_FALSE(row.isReadOnly(color(), &controller));
        EXPECT_TRUE(row.isReadOnly(color(), &other));
    }

    // The colour node's switches are each context's own, the second as much as the first.
    color().setEnableCompressedData(&other, true);
    // Only the one switch of the one context may change: its colour map stays off and so does the
    // controller's compressed data.
    EXPECT_TRUE(color().getEnableCompressedData(&other));
    EXPECT_FALSE(color().getEnableColorMap(&other));
    EXPECT_FALSE(color().getEnableCompressedData(&controller));
    EXPECT_FALSE(color().enableCompressedDataIsReadOnly(&other));

    // The audio values belong to the node, not to a context: the controller sets them, the other
    // context reads them, and the processor data must hold the same. 0.25F is exact in binary, so
    // plain equality is enough.
    audio().setInputMixerLevel(&controller, 0.25F);
    audio().setMute(&controller, true);
    EXPECT_EQ(audio().getInputMixerLevel(&other), 0.25F);
    EXPECT_TRUE(audio().getMute(&other));
    EXPECT_EQ(audioNode->getProcessorData().inputMixerLevel, 0.25F);
    EXPECT_TRUE(audioNode->getProcessorData().mute);
    EXPECT_FALSE(audio().inputMixerLevelIsReadOnly(&controller));
    EXPECT_TRUE(audio().muteIsReadOnly(&other));
}

TEST_F(NodeOperationsTest, TheImuLedColoursGoToTheCameraUpTo0xFFFFFFForTheControllerOnly)
{
    // Three LEDs, all at 0 before anything is reported. Reading them needs no control.
    EXPECT_EQ(depth()._p_getImuLedsColor(&other), std::vector<std::uint32_t>(3, 0));
    EXPECT_FALSE(depth().imuLedsColorIsReadOnly(&controller));
    EXPECT_TRUE(depth().imuLedsColorIsReadOnly(&other));

    depth()._p_setImuLedsColor(&controller, {0xFF0000, 0x00FF00, 0xFFFFFF});
    expectFailure<ArgumentException>(
            [&] {
                // The second colour, 0x1000000 or 16777216, is one above the maximum 0xFFFFFF or
                // 16777215. The first is valid, yet it must not be sent either: the list is taken
                // or refused as a whole.
                depth()._p_setImuLedsColor(&controller, {0x000001, 0x1000000});
            },
            argumentMessage("imuLedsColor", "out of range (min: 0, max: 16777215, step: 1): asked 16777216"),
            "imuLedsColor");
    expectFailure<UnauthorizedAccessException>(
            [&] {
                depth()._p_setImuLedsColor(&other, {1, 2, 3});
            },
            noControlMessage);
    // Gathers the arguments of every colour call the plug-in received. A single entry is expected,
    // for the accepted list; the out-of-range list and the one from the context without control
    // must leave no trace.
    std::vector<std::string> sent;
    for (const NodeCall& call : NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::SetImuLedsColor))
        sent.push_back(call.arguments);
    EXPECT_EQ(sent, std::vector<std::string>{"colors ff0000 00ff00 ffffff"});
    // The node keeps what the camera reports, not what it was asked.
    EXPECT_EQ(depth()._p_getImuLedsColor(&controller), std::vector<std::uint32_t>(3, 0));
    // Plays the camera's report by setting the node's colours directly, after which the getter
    // follows. The parentheses around the expected vector keep the macro from splitting it at its
    // commas.
    depthNode->setImuLedsColor({0xFF0000, 0x00FF00, 0xFFFFFF});
    EXPECT_EQ(depth()._p_getImuLedsColor(&controller),
              (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0xFFFFFF}));
}

TEST_F(NodeOperationsTest, ACameraWithoutImuLedsListsNoneAndReadsThemAsReadOnly)
{
    // Picked by position, so the name is checked next: if the kit's table were reordered, the test
    // would stop there and not run on a camera that has LEDs.
    const KitCamera& camera = kitCameras[1];
    ASSERT_EQ(std::string(camera.name), "bare");
    const Utils::SmartPtr<TestDepthNode> bare = Utils::makeCounted<TestDepthNode>(camera);
    bare->open();
    // This node is not among the fixture's nodes, so the test opens, registers, unregisters and
    // closes it itself.
    controller.registerNode(bare.get());
    controller.requestControl(bare.get(), 0);
    DepthNodeImpl& impl = *bare;
    // An empty list, not three zeros, says that there are no LEDs. They are read-only even though
    // this context controls the node, so the control it was given is not what decides the answer.
    EXPECT_TRUE(impl._p_getImuLedsColor(&controller).empty());
    EXPECT_TRUE(impl.imuLedsColorIsReadOnly(&controller));
    controller.unregisterNode(bare.get());
    bare->close();
}

TEST_F(NodeOperationsTest, NaNIsOutOfEveryFloatRangeAndChangesNothing)
{
    // Every ordered comparison with NaN is false, so a check that only asks whether the value is
    // below the minimum or above the maximum would let it through. The range check has to refuse
    // it explicitly.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const float filterBefore = depth().getFilter3Parameter1(&controller);
    expectFailure<ArgumentException>(
            [&] { depth().setFilter3Parameter1(&controller, nan); },
            argumentMessage("filter3Parameter1", "out of range (min: 0, max: 1, step: 1): asked nan"),
            "filter3Parameter1");
    // This also catches a stored NaN, since NaN is unequal to everything, the earlier value
    // included.
    EXPECT_EQ(depth().getFilter3Parameter1(&controller), filterBefore);

    const float levelBefore = audio().getInputMixerLevel(&controller);
    // The range is spelled 0.0f to 1.0f here but 0 to 1 for the filter parameter. The whole text
    // is compared, so each spelling has to stay as its node reports it.
    expectFailure<ArgumentException>(
            [&] { audio().setInputMixerLevel(&controller, nan); },
            argumentMessage("inputMixerLevel", "out of range (min: 0.0f, max: 1.0f, step: 1): asked nan"),
            "inputMixerLevel");
    EXPECT_EQ(audio().getInputMixerLevel(&controller), levelBefore);
    EXPECT_TRUE(depthNode->changes.take().empty());
    EXPECT_TRUE(audioNode->changes.take().empty());
}

TEST_F(NodeOperationsTest, ASetterFromAContextWithoutControlIsUnauthorizedAndChangesNothing)
{
    // Two rows pin down the order of checks. The configuration name matches nothing in particular,
    // yet the failure must be about control; and setting the configuration that is already active
    // is refused too, so control is asked for even when nothing would change.
    const std::function<void()> setters[] = {
            [&] { depth().setFilter1Parameter1(&other, 100); },
            [&] { depth().setConfigurationByName(&other, "anything"); },
            [&] { color().setBrightness(&other, 55); },
            [&] { color().setConfiguration(&other, color().getConfiguration(&other)); },
            [&] { audio().setMute(&other, true); },
    };
    for (const auto& set : setters)
        expectFailure<UnauthorizedAccessException>(set, noControlMessage);
    // These are the values the nodes started with, not the 100, 55 and true that were asked for.
    // The change lists are checked as well, since a value written and then restored would pass the
    // getters.
    EXPECT_EQ(depth().getFilter1Parameter1(&other), 16384);
    EXPECT_EQ(color().getBrightness(&other), 50);
    EXPECT_FALSE(audio().getMute(&other));
    EXPECT_TRUE(depthNode->changes.take().empty());
    EXPECT_TRUE(colorNode->changes.take().empty());
    EXPECT_TRUE(audioNode->changes.take().empty());
}

} // namespace
} // namespace Kestravion::Test
