// The public methods of DepthNode over the kit's main camera: every method refused on an unset handle,
// values that come back as they were set, the refusals of the node with their kinds, parameter names and
// messages, configurations by record and by name, and the identity shared with Node.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>

#include <Kestravion/Node.h>

#include "api/support/Outcome.h"
#include "api/support/TwoModes.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "kit/support/KitCameras.h"
#include "plugin-framework/PluginException.h"
#include "remote/HandleField.h"
#include "remote/NodeImpl.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using Call = std::function<void(DepthNode&)>;

struct NamedCall
{
    const char* name;
    Call call;
};

// Every public method of DepthNode, each called with a value it would accept.
std::vector<NamedCall> depthNodeMethods()
{
    std::vector<NamedCall> calls = {
            {"_p_getSerialNumber", [](DepthNode& n) { n._p_getSerialNumber(); }},
            {"getSerialNumber", [](DepthNode& n) { n.getSerialNumber(); }},
            {"getVID", [](DepthNode& n) { n.getVID(); }},
            {"getPID", [](DepthNode& n) { n.getPID(); }},
            {"getRevision", [](DepthNode& n) { n.getRevision(); }},
            {"getMediaInterface", [](DepthNode& n) { n.getMediaInterface(); }},
            {"getConfiguration", [](DepthNode& n) { n.getConfiguration(); }},
            {"setConfiguration", [](DepthNode& n) { n.setConfiguration(DepthNode::Configuration()); }},
            {"configurationIsReadOnly", [](DepthNode& n) { n.configurationIsReadOnly(); }},
            {"setConfigurationByName", [](DepthNode& n) { n.setConfigurationByName("x"); }},
            {"setConfigurationByName(nullptr)", [](DepthNode& n) { n.setConfigurationByName(nullptr); }},
            {"_p_getConfigurationName", [](DepthNode& n) { n._p_getConfigurationName(); }},
            {"getConfigurationName", [](DepthNode& n) { n.getConfigurationName(); }},
            {"_p_getConfigurations", [](DepthNode& n) { n._p_getConfigurations(); }},
            {"getConfigurations", [](DepthNode& n) { n.getConfigurations(); }},
            {"_p_getConfigurationList", [](DepthNode& n) { n._p_getConfigurationList(); }},
            {"getConfigurationList", [](DepthNode& n) { n.getConfigurationList(); }},
            {"getPrvNumber", [](DepthNode& n) { n.getPrvNumber(); }},
            {"getRange", [](DepthNode& n) { n.getRange(); }},
            {"getImuFwVersion", [](DepthNode& n) { n.getImuFwVersion(); }},
            {"_p_getImuLedsColor", [](DepthNode& n) { n._p_getImuLedsColor(); }},
            {"getImuLedsColor", [](DepthNode& n) { n.getImuLedsColor(); }},
            {"_p_setImuLedsColor", [](DepthNode& n) { n._p_setImuLedsColor(KVR::Vector<unsigned int>()); }},
            {"setImuLedsColor", [](DepthNode& n) { n.setImuLedsColor({}); }},
            {"imuLedsColorIsReadOnly", [](DepthNode& n) { n.imuLedsColorIsReadOnly(); }},
    };
#define KESTRAVION_TEST_PROPERTY_CALLS(Name, name, Type)                                                     \
    calls.push_back({"get" #Name, [](DepthNode& n) { n.get##Name(); }});                                     \
    calls.push_back({"set" #Name, [](DepthNode& n) { n.set##Name(Type()); }});                               \
    calls.push_back({#name "IsReadOnly", [](DepthNode& n) { n.name##IsReadOnly(); }});
    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_TEST_PROPERTY_CALLS)
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_TEST_PROPERTY_CALLS)
#undef KESTRAVION_TEST_PROPERTY_CALLS
    return calls;
}

TEST(DepthNodeUnset, EveryMethodRaisesInvalidOperation)
{
    for (const NamedCall& method : depthNodeMethods()) {
        DepthNode unset;
        EXPECT_EQ(outcomeOf([&] { method.call(unset); }),
                  (Outcome{"InvalidOperationException", "", "DepthNode handle is unset"}))
                << method.name;
    }
}

// The depth node of the kit's main camera, found through the public lists, in each mode.
class DepthNodeMethods : public TwoModes
{
protected:
    void SetUp() override
    {
        TwoModes::SetUp();
        if (!HasFatalFailure())
            node = nodeOf<DepthNode>();
    }

    void TearDown() override
    {
        node.unset();
        TwoModes::TearDown();
    }

    void takeControl() { context.requestControl(Node(node)); }

    DepthNode node;
};

TEST_P(DepthNodeMethods, ValuesComeBackAsTheyWereSet)
{
    takeControl();
    node.setFilter9Parameter4(0.5f);
    EXPECT_EQ(node.getFilter9Parameter4(), 0.5f);
    node.setFilter3Parameter1(0.25f);
    EXPECT_EQ(node.getFilter3Parameter1(), 0.25f);
    node.setFilter3Parameter3(4000);
    EXPECT_EQ(node.getFilter3Parameter3(), 4000);
    node.setFilter9Parameter1(1);
    EXPECT_EQ(node.getFilter9Parameter1(), 1);
    node.setCoordinateSystemType(static_cast<CoordinateSystemType>(2));
    EXPECT_EQ(node.getCoordinateSystemType(), static_cast<CoordinateSystemType>(2));
    node.setEnableFilter1(true);
    EXPECT_TRUE(node.getEnableFilter1());
    node.setEnableDepthMap(true);
    EXPECT_TRUE(node.getEnableDepthMap());
    node.setEnableDepthMap(false);
    EXPECT_FALSE(node.getEnableDepthMap());
}

TEST_P(DepthNodeMethods, RefusalsKeepTheirKindParameterAndMessage)
{
    struct Case
    {
        const char* name;
        bool control;
        Call call;
        Outcome expected;
    };
    const std::vector<Case> cases = {
            {"null configuration name",
             false,
             [](DepthNode& n) { n.setConfigurationByName(nullptr); },
             {"ArgumentException", "name", argumentMessage("name", "must not be null")}},
            {"setter without control",
             false,
             [](DepthNode& n) { n.setEnableFilter1(true); },
             {"UnauthorizedAccessException", "", controlRefusal}},
            {"a configuration record the node does not offer, without control",
             false,
             [](DepthNode& n) {
                 n.setConfiguration(DepthNode::Configuration(FRAME_FORMAT_QVGA, 7,
                                                             DepthNode::CAMERA_MODE_LONG_RANGE, false));
             },
             {"UnauthorizedAccessException", "", controlRefusal}},
            {"filter2Parameter1 below its range",
             true,
             [](DepthNode& n) { n.setFilter2Parameter1(0); },
             {"ArgumentException", "filter2Parameter1",
              argumentMessage("filter2Parameter1", "out of range (min: 1, max: 8, step: 1): asked 0")}},
            {"high sensitivity on a camera without it",
             true,
             [](DepthNode& n) { n.setHighSensitivityModeParameter1(-1); },
             {"InvalidOperationException", "",
              "HighSensitivityModeParameter1 is not supported by this device"}},
            {"an LED colour above 24 bits",
             true,
             [](DepthNode& n) {
                 n.setImuLedsColor({0x00FF00, 16777216});
             },
             {"ArgumentException", "imuLedsColor",
              argumentMessage("imuLedsColor",
                              "out of range (min: 0, max: 16777215, step: 1): asked 16777216")}},
            {"unknown configuration name",
             true,
             [](DepthNode& n) { n.setConfigurationByName("nothing"); },
             {"ArgumentException", "name",
              argumentMessage("name", "\"nothing\" doesn't match any known configuration")}},
            {"a configuration record the node does not offer",
             true,
             [](DepthNode& n) {
                 n.setConfiguration(DepthNode::Configuration(FRAME_FORMAT_QVGA, 7,
                                                             DepthNode::CAMERA_MODE_LONG_RANGE, false));
             },
             {"ArgumentException", "Configuration",
              argumentMessage("Configuration",
                              "[QVGA, 7 fps, LongRange, saturation disabled] is not a valid configuration")}},
    };
    // Control is taken once, before the first case that needs it: the cases without it come first.
    bool controlled = false;
    for (const Case& one : cases) {
        if (one.control && !controlled) {
            takeControl();
            controlled = true;
        }
        EXPECT_EQ(outcomeOf([&] { one.call(node); }), one.expected) << one.name;
    }
}

TEST_P(DepthNodeMethods, ReadOnlyTestsAnswerForTheCallingContext)
{
    EXPECT_TRUE(node.coordinateSystemTypeIsReadOnly());
    EXPECT_FALSE(node.enableDepthMapIsReadOnly());
    EXPECT_TRUE(node.imuLedsColorIsReadOnly());
    takeControl();
    EXPECT_FALSE(node.coordinateSystemTypeIsReadOnly());
    EXPECT_FALSE(node.enableDepthMapIsReadOnly());
    EXPECT_FALSE(node.imuLedsColorIsReadOnly());
    EXPECT_EQ(node.getImuLedsColor().size(), mainCamera.imuLedCount);
}

TEST_P(DepthNodeMethods, ConfigurationsByRecordAndByName)
{
    takeControl();
    const std::vector<DepthNode::Configuration> records = node.getConfigurations();
    const std::vector<std::string> names = node.getConfigurationList();
    ASSERT_FALSE(names.empty());
    EXPECT_LE(records.size(), names.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::size_t j = i + 1; j < records.size(); ++j)
            EXPECT_NE(records[i], records[j]) << "each public record once";
    }
    for (const std::string& name : names) {
        node.setConfigurationByName(name.c_str());
        EXPECT_EQ(node.getConfigurationName(), name);
        EXPECT_NE(std::find(records.begin(), records.end(), node.getConfiguration()), records.end()) << name;
    }
    const DepthNode::Configuration first = records.front();
    node.setConfiguration(first);
    EXPECT_EQ(node.getConfiguration(), first);
}

TEST_P(DepthNodeMethods, IdentityIsTheNodesOwn)
{
    Node same(node);
    EXPECT_EQ(node.getVID(), static_cast<int>(kitVendor));
    EXPECT_EQ(node.getPID(), static_cast<int>(mainCamera.productId));
    EXPECT_EQ(node.getRevision(), static_cast<int>(mainCamera.revision));
    EXPECT_EQ(node.getMediaInterface(), same.getMediaInterface());
    EXPECT_EQ(node.getSerialNumber(), same.getSerialNumber());
}

// Each method once on a live node that the context controls: it returns or raises a public exception, and
// in client mode its request reaches the server (the coverage check of the two-mode program counts it).
TEST_P(DepthNodeMethods, EveryMethodAnswersOnALiveNode)
{
    takeControl();
    for (const NamedCall& method : depthNodeMethods()) {
        const Outcome outcome = outcomeOf([&] { method.call(node); });
        EXPECT_NE(outcome.kind, "TransportException") << method.name << ": " << outcome;
        EXPECT_NE(outcome.kind, "Exception") << method.name << ": " << outcome;
    }
}

// Once the camera is gone, getters and setters refuse and the read-only tests answer true.
TEST_P(DepthNodeMethods, ARemovedNodeNoLongerAnswers)
{
    takeControl();
    for (const CameraFunction& function : cameraFunctions(mainCamera))
        ASSERT_TRUE(FakeEnumerator::remove(function, std::chrono::seconds(20)));
    const Outcome gone{"InvalidOperationException", "", "The node no longer exists"};
    EXPECT_EQ(outcomeOf([&] { node.getFilter9Parameter4(); }), gone);
    EXPECT_EQ(outcomeOf([&] { node.setEnableFilter1(true); }), gone);
    EXPECT_EQ(outcomeOf([&] { node.getConfigurationList(); }), gone);
    EXPECT_EQ(outcomeOf([&] { node.getVID(); }), gone);
    EXPECT_TRUE(node.coordinateSystemTypeIsReadOnly());
    EXPECT_TRUE(node.enableDepthMapIsReadOnly());
}

// A handler that does nothing, equal to another of the same tag.
class IgnoredSample : public EventHandler<DepthNode, DepthNode::NewSampleReceivedData>
{
public:
    explicit IgnoredSample(int tag)
        : m_tag(tag)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const IgnoredSample*>(other);
        return same && same->m_tag == m_tag;
    }

    void invoke(DepthNode, DepthNode::NewSampleReceivedData) override {}

private:
    int m_tag;
};

// An event object of the program's own on an event that the node's own event object has enabled: its first
// handler's enabling is refused, through the server under the protocol's parameter name "FIXME" with the
// node's refusal as the message's text, in a standalone process as the node's own refusal. The handler is
// taken out again, so the same connect is refused the same way, and goes through once the event is free.
TEST_P(DepthNodeMethods, EnablingAnEnabledEventIsRefusedAndTheHandlerTakenOutAgain)
{
    node.newSampleReceivedEvent().connect(new IgnoredSample(1));
    DepthNode::NewSampleReceivedEvent second(KVR::HandleAccess::instance(node),
                                             DepthNode::NewSampleReceivedEvent::eventID,
                                             DepthNode::NewSampleReceivedEvent::eventID);
    const std::string refusal =
            argumentMessage("eventID", "event is already enabled for the provided context");
    const Outcome refused = clientMode()
                                    ? Outcome{"ArgumentException", "FIXME", argumentMessage("FIXME", refusal)}
                                    : Outcome{"ArgumentException", "eventID", refusal};
    EXPECT_EQ(outcomeOf([&] { second.connect(new IgnoredSample(2)); }), refused);
    EXPECT_EQ(outcomeOf([&] { second.connect(new IgnoredSample(2)); }), refused);
    node.newSampleReceivedEvent().disconnect(new IgnoredSample(1));
    EXPECT_EQ(outcomeOf([&] { second.connect(new IgnoredSample(2)); }), (Outcome{"returned", "", ""}));
    second.disconnect(new IgnoredSample(2));
}

// Ends the context's loop at the first sample after which the node reports the colours asked for.
class UntilColours : public EventHandler<DepthNode, DepthNode::NewSampleReceived2Data>
{
public:
    UntilColours(Context* context, std::vector<unsigned int> colours, std::atomic<bool>* seen)
        : m_context(context)
        , m_colours(std::move(colours))
        , m_seen(seen)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const UntilColours*>(other);
        return same && same->m_context == m_context;
    }

    void invoke(DepthNode node, DepthNode::NewSampleReceived2Data) override
    {
        if (m_seen->load() || node.getImuLedsColor() != m_colours)
            return;
        *m_seen = true;
        m_context->quit();
    }

private:
    Context* m_context;
    std::vector<unsigned int> m_colours;
    std::atomic<bool>* m_seen;
};

// The main camera's three IMU LEDs: a list that is set goes to the camera as it was given, and the node
// reports the colours the camera's frames announce, zeros until the first report.
TEST_P(DepthNodeMethods, LedColoursThatAreSetComeBackOnceTheCameraReportsThem)
{
    takeControl();
    EXPECT_EQ(node.getImuLedsColor(), (std::vector<unsigned int>{0, 0, 0}));

    // Every channel of the IMU board's LEDs is off or full, and the third LED has no blue.
    const std::vector<unsigned int> colours = {0x0000FF, 0xFFFF00, 0xFF0000};
    node.setImuLedsColor(colours);
    const std::vector<NodeCall> sent =
            NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::SetImuLedsColor);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent.front().arguments, "colors 0000ff ffff00 ff0000");
    // The node does not keep what it sent: the colours stay those of the last report.
    EXPECT_EQ(node.getImuLedsColor(), (std::vector<unsigned int>{0, 0, 0}));

    // The camera now reports them: LED 0 blue (bit 0x01), LED 1 green and red (0x10, 0x20), LED 2 red (0x80).
    FrameMetadata report;
    report.ledStatus = 0x01 | 0x10 | 0x20 | 0x80;
    const KitDepthConfiguration& configuration = kitDepthConfigurations[kitDefaultDepthConfiguration[0]];
    ASSERT_EQ(configuration.fourCC, Core::FOURCC_M8IQ);
    FrameSourceScript frames;
    frames.framesPerSecond = 30.0;
    frames.content = rawDepthStream(configuration.fourCC, 320, 240, kitDepthScene(FRAME_FORMAT_QVGA), report);
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
    std::atomic<bool> seen{false};
    node.newSampleReceived2Event().connect(new UntilColours(&context, colours, &seen));
    context.registerNode(node);
    runStreaming();
    context.unregisterNode(node);
    node.newSampleReceived2Event().disconnect(new UntilColours(&context, {}, &seen));
    ScriptedFrameSource::clear();
    EXPECT_TRUE(seen.load()) << "the camera's report never reached the node";
    EXPECT_EQ(node.getImuLedsColor(), colours);
}

KESTRAVION_TWO_MODES(DepthNodeMethods);

// The depth nodes of kit cameras whose descriptors differ: the main camera (3 IMU LEDs, capability 0x1), one
// without LEDs, sensors or system state, the confidence ranges {0, 65535, 1, 50} and {100, 2000, 5, 300}, and
// one camera for each of depth flags 0x1, 0x100, 0x80000 and capabilities 0x2 and 0x4.
class DepthNodeVariants : public TwoModes
{
protected:
    DepthNodeVariants()
        : TwoModes(functionsOf({"main", "bare", "wideconfidence", "narrowconfidence", "nofan",
                                "highsensitivity", "nouv", "accelerometer2", "illumination"}))
    {}
};

// What the same setter does on each camera: the availability tests of the descriptor's flags and
// capabilities, and the range tests at both ends of the descriptor's confidence range, with the kind,
// parameter name and message the node gives in either mode.
TEST_P(DepthNodeVariants, SettersFollowTheDescriptorOfTheirCamera)
{
    struct Case
    {
        const char* camera;
        const char* what;
        Call call;
        Outcome expected;
    };
    const Outcome accepted{"returned", "", ""};
    const auto range = [](const char* parameter, const char* text) {
        return Outcome{"ArgumentException", parameter, argumentMessage(parameter, text)};
    };
    const auto unsupported = [](const char* kind, const std::string& property) {
        return Outcome{kind, "", property + " is not supported by this device"};
    };
    const std::vector<Case> cases = {
            // The confidence threshold is compared as a signed number against the descriptor's bounds.
            {"main", "threshold 32767", [](DepthNode& n) { n.setConfidenceThreshold(32767); }, accepted},
            {"main", "threshold 32768", [](DepthNode& n) { n.setConfidenceThreshold(32768); },
             range("confidenceThreshold", "out of range (min: 0, max: 32767, step: 1): asked 32768")},
            {"main", "threshold -1", [](DepthNode& n) { n.setConfidenceThreshold(-1); },
             range("confidenceThreshold", "out of range (min: 0, max: 32767, step: 1): asked -1")},
            {"wideconfidence", "threshold 0", [](DepthNode& n) { n.setConfidenceThreshold(0); }, accepted},
            {"wideconfidence", "threshold 32768", [](DepthNode& n) { n.setConfidenceThreshold(32768); },
             accepted},
            {"wideconfidence", "threshold 65535", [](DepthNode& n) { n.setConfidenceThreshold(65535); },
             accepted},
            {"wideconfidence", "threshold 65536", [](DepthNode& n) { n.setConfidenceThreshold(65536); },
             range("confidenceThreshold", "out of range (min: 0, max: 65535, step: 1): asked 65536")},
            {"wideconfidence", "threshold -1", [](DepthNode& n) { n.setConfidenceThreshold(-1); },
             range("confidenceThreshold", "out of range (min: 0, max: 65535, step: 1): asked -1")},
            {"narrowconfidence", "threshold 99", [](DepthNode& n) { n.setConfidenceThreshold(99); },
             range("confidenceThreshold", "out of range (min: 100, max: 2000, step: 1): asked 99")},
            {"narrowconfidence", "threshold 2000", [](DepthNode& n) { n.setConfidenceThreshold(2000); },
             accepted},
            // Depth flag 0x1: the no-fan flag.
            {"main", "no fan", [](DepthNode& n) { n.set_noFan(true); },
             unsupported("InvalidOperationException", "_noFan")},
            {"nofan", "no fan", [](DepthNode& n) { n.set_noFan(true); }, accepted},
            // Depth flag 0x100: the high-sensitivity mode and its parameters.
            {"main", "high sensitivity", [](DepthNode& n) { n.setHighSensitivityMode(1); },
             unsupported("NotSupportedException", "HighSensitivityMode")},
            {"main", "parameter 2", [](DepthNode& n) { n.setHighSensitivityModeParameter2(8); },
             unsupported("InvalidOperationException", "HighSensitivityModeParameter2")},
            {"highsensitivity", "high sensitivity", [](DepthNode& n) { n.setHighSensitivityMode(2); },
             accepted},
            {"highsensitivity", "mode 3", [](DepthNode& n) { n.setHighSensitivityMode(3); },
             range("highSensitivityMode", "out of range (min: 0, max: 2, step: 1): asked 3")},
            {"highsensitivity", "parameter 2 of 6",
             [](DepthNode& n) { n.setHighSensitivityModeParameter2(6); },
             Outcome{"ArgumentException", "HighSensitivityModeParameter2",
                     argumentMessage("HighSensitivityModeParameter2", "6 is not a power of two")}},
            {"highsensitivity", "parameter 2 of 16",
             [](DepthNode& n) { n.setHighSensitivityModeParameter2(16); }, accepted},
            // Depth flag 0x80000: no UV map.
            {"main", "UV map", [](DepthNode& n) { n.setEnableUvMap(true); }, accepted},
            {"nouv", "UV map", [](DepthNode& n) { n.setEnableUvMap(true); },
             unsupported("InvalidOperationException", "EnableUvMap")},
            // Capabilities 0x1 and 0x2: the accelerometer; 0x4: the illumination level.
            {"main", "accelerometer", [](DepthNode& n) { n.setEnableAccelerometer(true); }, accepted},
            {"accelerometer2", "accelerometer", [](DepthNode& n) { n.setEnableAccelerometer(true); },
             accepted},
            {"bare", "accelerometer", [](DepthNode& n) { n.setEnableAccelerometer(true); },
             unsupported("NotSupportedException", "EnableAccelerometer")},
            {"main", "illumination", [](DepthNode& n) { n.setIlluminationLevel(50); },
             unsupported("NotSupportedException", "IlluminationLevel")},
            {"illumination", "illumination 1", [](DepthNode& n) { n.setIlluminationLevel(1); }, accepted},
            {"illumination", "illumination 0", [](DepthNode& n) { n.setIlluminationLevel(0); },
             range("illuminationLevel", "out of range (min: 1, max: 100, step: 1): asked 0")},
    };
    for (const Case& one : cases) {
        DepthNode node = controlledNodeOf<DepthNode>(one.camera);
        EXPECT_EQ(outcomeOf([&] { one.call(node); }), one.expected) << one.camera << ": " << one.what;
    }
    // What was accepted is what the node keeps.
    EXPECT_EQ(nodeOf<DepthNode>("wideconfidence").getConfidenceThreshold(), 65535);
    EXPECT_EQ(nodeOf<DepthNode>("narrowconfidence").getConfidenceThreshold(), 2000);
    EXPECT_EQ(nodeOf<DepthNode>("main").getConfidenceThreshold(), 32767);
}

// The read-only tests of the properties a descriptor may lack, for a context with control of each node:
// true where the camera lacks the property.
TEST_P(DepthNodeVariants, ReadOnlyTestsFollowTheDescriptorOfTheirCamera)
{
    struct Case
    {
        const char* camera;
        bool (DepthNode::*isReadOnly)();
        const char* what;
        bool expected;
    };
    const Case cases[] = {
            {"main", &DepthNode::_noFanIsReadOnly, "_noFan", true},
            {"nofan", &DepthNode::_noFanIsReadOnly, "_noFan", false},
            {"main", &DepthNode::highSensitivityModeParameter2IsReadOnly, "parameter 2", true},
            {"highsensitivity", &DepthNode::highSensitivityModeParameter2IsReadOnly, "parameter 2", false},
            {"main", &DepthNode::illuminationLevelIsReadOnly, "illuminationLevel", true},
            {"illumination", &DepthNode::illuminationLevelIsReadOnly, "illuminationLevel", false},
            {"main", &DepthNode::enableAccelerometerIsReadOnly, "enableAccelerometer", false},
            {"accelerometer2", &DepthNode::enableAccelerometerIsReadOnly, "enableAccelerometer", false},
            {"bare", &DepthNode::enableAccelerometerIsReadOnly, "enableAccelerometer", true},
            {"main", &DepthNode::imuLedsColorIsReadOnly, "imuLedsColor", false},
            {"bare", &DepthNode::imuLedsColorIsReadOnly, "imuLedsColor", true},
            {"wideconfidence", &DepthNode::confidenceThresholdIsReadOnly, "confidenceThreshold", false},
    };
    for (const Case& one : cases) {
        DepthNode node = controlledNodeOf<DepthNode>(one.camera);
        EXPECT_EQ((node.*one.isReadOnly)(), one.expected) << one.camera << ": " << one.what;
    }
}

// Without LEDs the colours read as an empty list and are read-only, with control or without; a plug-in
// without LED control refuses a valid list, in either mode as the node refused it.
TEST_P(DepthNodeVariants, ACameraWithoutLedsHasNoColours)
{
    DepthNode node = nodeOf<DepthNode>("bare");
    EXPECT_TRUE(node.getImuLedsColor().empty());
    EXPECT_TRUE(node.imuLedsColorIsReadOnly());
    context.requestControl(Node(node));
    EXPECT_TRUE(node.getImuLedsColor().empty());
    EXPECT_TRUE(node.imuLedsColorIsReadOnly());
    NodeScript::set(
            IMPL_TYPE_DEPTH_NODE, NodeOperation::SetImuLedsColor,
            OperationScript().fails(Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED, "operation not supported"));
    EXPECT_EQ(outcomeOf([&] { node.setImuLedsColor({0x0000FF}); }),
              (Outcome{"NotSupportedException", "", "operation not supported"}));
    EXPECT_TRUE(node.getImuLedsColor().empty());
}

KESTRAVION_TWO_MODES(DepthNodeVariants);

} // namespace
} // namespace Kestravion::Test
