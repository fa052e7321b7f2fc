// The public methods of DepthNode over the kit's main camera: every method refused on an unset handle,
// values that come back as they were set, the refusals of the node with their kinds, parameter names and
// messages, configurations by record and by name, and the identity shared with Node.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>

#include <Kestravion/Node.h>

#include "api/support/Outcome.h"
#include "api/support/TwoModes.h"
#include "kit/support/KitCameras.h"
#include "remote/NodeImpl.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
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

KESTRAVION_TWO_MODES(DepthNodeMethods);

} // namespace
} // namespace Kestravion::Test
