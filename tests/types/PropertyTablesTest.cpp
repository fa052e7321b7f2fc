// The property tables of the public classes: each class lists its properties with their names, value types,
// access, flag bytes and declaring types, in registration order.
#include <Kestravion/AudioNode.h>
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Property.h>
#include <Kestravion/PropertyBase.h>
#include <Kestravion/UnsupportedNode.h>

#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Whether a property holds values of exactly type T.
using ValueTest = bool (*)(const PropertyBase&);

// Being a plain function for each T, it can be stored by address in a row, which lets one table
// mix rows of many value types. The match is exact: a property of Audio::Configuration does not
// hold AudioNode::Configuration.
template <typename T>
bool holds(const PropertyBase& property)
{
    return property.is<Property<T>>();
}

// Lets a row write of<int> where it means the address of holds<int>.
template <typename T>
constexpr ValueTest of = &holds<T>;

// What isReadOnly() is expected to answer, written out as words so that a row does not carry a
// bare true or false.
enum class Access
{
    ReadOnly,
    ReadWrite,
};
constexpr Access RO = Access::ReadOnly;
constexpr Access RW = Access::ReadWrite;

// One expected property. The fields are filled by position in the tables below, so their order is
// part of how the rows are written, and new fields belong at the end with a default.
struct Row
{
    // Points to a string literal, so copies of a row can share it freely.
    const char* name;
    ValueTest valueType;
    Access access;
    // Most rows leave this out and expect 1; filter3Parameter2 and filter3Parameter3 of DepthNode
    // state 0.
    std::uint8_t flag = 1;
};

// Node's five, which each node class repeats last with Node as their declaring type.
const std::vector<Row> nodeRows{
        {"serialNumber", of<std::string>, RO},
        {"VID", of<int>, RO},
        {"PID", of<int>, RO},
        {"revision", of<int>, RO},
        {"mediaInterface", of<int>, RO},
};

// The expectation for one class and the parameter of one test run.
struct Table
{
    const char* className;
    // The function is stored, not its result, so the descriptor is asked for when the test runs
    // and not while the table is being initialised.
    Type (*type)();
    // The rows whose declaring type is the class itself, in registration order.
    std::vector<Row> own;
    // Set for the four classes derived from Node. Node itself leaves it false, because nodeRows
    // are its own rows and would otherwise be expected twice.
    bool endsWithNodeRows = false;
};

// The first entry copies nodeRows, which must therefore stay defined above: objects of one source
// file are initialised in the order of their definitions. Order within a class matters and is
// compared index by index; the order of the classes only decides the order of the test runs. A
// property added to a class needs its row here at the same position.
const Table tables[] = {
        {"Node", &Node::type, nodeRows},
        {"AudioNode",
         &AudioNode::type,
         {
                 {"configuration", of<AudioNode::Configuration>, RW},
                 {"configurations", of<std::vector<AudioNode::Configuration>>, RO},
                 {"inputMixerLevel", of<float>, RW},
                 {"mute", of<bool>, RW},
         },
         true},
        {"ColorNode",
         &ColorNode::type,
         {
                 {"enableColorMap", of<bool>, RW},
                 {"enableCompressedData", of<bool>, RW},
                 {"configuration", of<ColorNode::Configuration>, RW},
                 {"configurations", of<std::vector<ColorNode::Configuration>>, RO},
                 {"brightness", of<int>, RW},
                 {"contrast", of<int>, RW},
                 {"saturation", of<int>, RW},
                 {"hue", of<int>, RW},
                 {"gamma", of<int>, RW},
                 {"whiteBalance", of<int>, RW},
                 {"sharpness", of<int>, RW},
                 {"gain", of<int>, RW},
                 {"exposure", of<int>, RW},
                 {"exposureAuto", of<ExposureAuto>, RW},
                 {"exposureAutoPriority", of<bool>, RW},
                 {"whiteBalanceAuto", of<bool>, RW},
         },
         true},
        {"DepthNode",
         &DepthNode::type,
         {
                 {"prvNumber", of<unsigned int>, RO},
                 {"coordinateSystemType", of<CoordinateSystemType>, RW},
                 {"enableConfidenceMap", of<bool>, RW},
                 {"enablePhaseMap", of<bool>, RW},
                 {"enableDepthMap", of<bool>, RW},
                 {"enableDepthMapFloatingPoint", of<bool>, RW},
                 {"enableVertices", of<bool>, RW},
                 {"enableVerticesFloatingPoint", of<bool>, RW},
                 {"depthMap3Planes", of<bool>, RW},
                 {"depthMapFloatingPoint3Planes", of<bool>, RW},
                 {"enableUvMap", of<bool>, RW},
                 {"enableAccelerometer", of<bool>, RW},
                 {"_noFan", of<bool>, RW},
                 {"confidenceThreshold", of<int>, RW},
                 {"illuminationLevel", of<int>, RW},
                 {"enableDenoising", of<bool>, RW},
                 {"configuration", of<DepthNode::Configuration>, RW},
                 {"configurations", of<std::vector<DepthNode::Configuration>>, RO},
                 {"range", of<float>, RO},
                 {"imuFwVersion", of<unsigned int>, RO},
                 {"imuLedsColor", of<std::vector<unsigned int>>, RW},
                 {"configurationList", of<std::vector<std::string>>, RO},
                 {"configurationName", of<std::string>, RO},
                 {"highSensitivityMode", of<int>, RW},
                 {"highSensitivityModeParameter1", of<int>, RW},
                 {"highSensitivityModeParameter2", of<int>, RW},
                 {"enableFilter1", of<bool>, RW},
                 {"enableFilter2", of<bool>, RW},
                 {"enableFilter3", of<bool>, RW},
                 {"enableFilter4", of<bool>, RW},
                 {"enableFilter8", of<bool>, RW},
                 {"enableFilter9", of<bool>, RW},
                 {"filter1Parameter1", of<int>, RW},
                 {"filter1Parameter2", of<int>, RW},
                 {"filter1Parameter3", of<int>, RW},
                 {"filter1Parameter4", of<int>, RW},
                 {"filter2Parameter1", of<int>, RW},
                 {"filter3Parameter1", of<float>, RW},
                 {"filter3Parameter2", of<float>, RW, 0},
                 {"filter3Parameter3", of<int>, RW, 0},
                 {"filter4Parameter1", of<int>, RW},
                 {"filter8Parameter1", of<int>, RW},
                 {"filter9Parameter1", of<int>, RW},
                 {"filter9Parameter2", of<float>, RW},
                 {"filter9Parameter3", of<float>, RW},
                 {"filter9Parameter4", of<float>, RW},
         },
         true},
        {"UnsupportedNode", &UnsupportedNode::type, {{"reason", of<std::string>, RO}}, true},
        {"Context",
         &Context::type,
         {
                 {"registeredNodes", of<std::vector<Node>>, RO},
                 {"devices", of<std::vector<Device>>, RO},
         }},
        {"Device",
         &Device::type,
         {
                 {"serialNumber", of<std::string>, RO},
                 {"model", of<Device::Model>, RO},
                 {"tofControllerVersion", of<int>, RO},
                 {"usbBackendVersion", of<int>, RO},
                 {"overheating", of<bool>, RO},
                 {"overheated", of<bool>, RO},
                 {"capabilities", of<Device::Capabilities>, RO},
                 {"nodes", of<std::vector<Node>>, RO},
                 {"stereoCameraParameters", of<StereoCameraParameters>, RO},
         }},
        {"Depth::SampleData",
         &Depth::SampleData::type,
         {
                 {"confidenceMap", of<Pointer<short>>, RO},
                 {"phaseMap", of<Pointer<short>>, RO},
                 {"depthMap", of<Pointer<short>>, RO},
                 {"depthMapFloatingPoint", of<Pointer<float>>, RO},
                 {"vertices", of<Pointer<Vertex>>, RO},
                 {"verticesFloatingPoint", of<Pointer<FPVertex>>, RO},
                 {"uvMap", of<Pointer<UV>>, RO},
                 {"acceleration", of<Depth::Acceleration>, RO},
                 {"stereoCameraParameters", of<StereoCameraParameters>, RO},
                 {"captureConfiguration", of<Depth::Configuration>, RO},
                 {"captureConfigurationName", of<std::string>, RO},
                 {"timeOfCapture", of<unsigned long long>, RO},
                 {"timeOfArrival", of<unsigned long long>, RO},
                 {"droppedSampleCount", of<int>, RO},
                 {"cumulativeDroppedSampleCount", of<int>, RO},
                 {"imuData", of<Depth::IMUData>, RO},
                 {"exposureHistogram", of<std::vector<unsigned int>>, RO},
                 {"coordinateSystemType", of<CoordinateSystemType>, RO},
                 {"activeLasers", of<unsigned int>, RO},
         }},
        {"Depth::IMUData",
         &Depth::IMUData::type,
         {
                 {"dataType", of<Depth::ImuDataType>, RO},
                 {"values", of<std::vector<float>>, RO},
                 {"lastError", of<int>, RO},
                 {"accuracy", of<int>, RO},
         }},
        {"Depth::ButtonEventData",
         &Depth::ButtonEventData::type,
         {
                 {"buttonID", of<Depth::ButtonID>, RO},
                 {"timeOfArrival", of<unsigned long long>, RO},
         }},
        {"Color::SampleData",
         &Color::SampleData::type,
         {
                 {"colorMap", of<Pointer<unsigned char>>, RO},
                 {"compressedData", of<Pointer<unsigned char>>, RO},
                 {"captureConfiguration", of<Color::Configuration>, RO},
                 {"timeOfCapture", of<unsigned long long>, RO},
                 {"timeOfArrival", of<unsigned long long>, RO},
                 {"droppedSampleCount", of<int>, RO},
                 {"cumulativeDroppedSampleCount", of<int>, RO},
         }},
        {"Audio::SampleData",
         &Audio::SampleData::type,
         {
                 {"audioData", of<Pointer<unsigned char>>, RO},
                 {"captureConfiguration", of<Audio::Configuration>, RO},
                 {"timeOfCapture", of<unsigned long long>, RO},
                 {"timeOfArrival", of<unsigned long long>, RO},
                 {"droppedSampleCount", of<int>, RO},
                 {"cumulativeDroppedSampleCount", of<int>, RO},
         }},
};

// The test framework finds this function through the namespace of Table and uses it to describe
// the parameter. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Table& table, std::ostream* out)
{
    *out << table.className;
}

// Carries no state; it only gives the parameterised test its suite name and its access to
// GetParam().
class PropertyTableOf : public testing::TestWithParam<Table>
{};

// Builds the full expected list for one class, then walks it beside the actual one and checks
// every attribute of each entry at the same index.
TEST_P(PropertyTableOf, ListsTheClassesPropertiesInOrder)
{
    const Table& table = GetParam();
    const Type type = table.type();
    // Pairs a row with its declaring type, which the row does not state because the same nodeRows
    // serve several classes.
    struct Expected
    {
        Row row;
        Type declaringType;
    };
    std::vector<Expected> expected;
    // The class's own rows come first and name the class itself as their declaring type.
    for (const Row& row : table.own)
        expected.push_back({row, type});
    // Repeated rows follow and keep Node as their declaring type. AudioNode thus expects its four
    // rows and then five of Node's, nine in all.
    if (table.endsWithNodeRows) {
        for (const Row& row : nodeRows)
            expected.push_back({row, Node::type()});
    }

    const std::vector<PropertyBase> properties = type.getProperties();
    // Ends the test on a different count, since the loop uses one index for both lists and would
    // otherwise read past the end of the shorter one.
    ASSERT_EQ(properties.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const Row& row = expected[index].row;
        const PropertyBase& property = properties[index];
        // Adds position and name to each failure inside this pass of the loop. The position counts
        // from 1, so the first row of DepthNode appears as "1: prvNumber".
        SCOPED_TRACE(std::to_string(index + 1) + ": " + row.name);
        EXPECT_EQ(property.name(), row.name);
        // Calls the stored holds<T>, the only place where the type from the row is still known.
        // The text is needed because the failed condition alone would not say what was compared.
        EXPECT_TRUE(row.valueType(property)) << "holds values of another type";
        EXPECT_EQ(property.isReadOnly(), row.access == RO);
        EXPECT_EQ(property.getFlag(), row.flag);
        // For repeated rows this is Node and not the class whose table is being read.
        EXPECT_EQ(property.declaringType(), expected[index].declaringType);
        // The lookup by name finds the listed handle itself.
        EXPECT_EQ(type.getProperty(row.name), property);
    }
}

// Makes the name of each test run from its class. The framework accepts only letters, digits and
// underscores there and requires distinct names, so the colons go: "Depth::SampleData" becomes
// "DepthSampleData", which still differs from "ColorSampleData".
std::string className(const testing::TestParamInfo<Table>& table)
{
    std::string name = table.param.className;
    std::erase(name, ':');
    return name;
}

// The empty first argument leaves the suite name without a prefix, so a run is called
// PropertyTableOf.ListsTheClassesPropertiesInOrder/DepthNode.
INSTANTIATE_TEST_SUITE_P(, PropertyTableOf, testing::ValuesIn(tables), className);

// Fixes the boundary between own and repeated rows by absolute index, independently of the table
// above. The 46 own rows fill indices 0 to 45, and Node's five fill 46 to 50.
TEST(PropertyTables, DepthNodeHasItsOwnRowsThenNodes)
{
    const std::vector<PropertyBase> properties = DepthNode::type().getProperties();
    // Must hold before the fixed indices up to 50 are used.
    ASSERT_EQ(properties.size(), 51U);
    EXPECT_EQ(properties[0].name(), "prvNumber");
    EXPECT_EQ(properties[45].name(), "filter9Parameter4");
    EXPECT_EQ(properties[46].name(), "serialNumber");
    EXPECT_EQ(properties[50].name(), "mediaInterface");
}

// A handle taken from Node's table is not equal to the one a derived class gives for the same
// name, nor are those of two derived classes equal to each other. Name and declaring type are what
// they have in common.
TEST(PropertyTables, EachNodeClassHasAccessorsOfItsOwnForNodesProperties)
{
    const PropertyBase ofNode = Node::type().getProperty("VID");
    // Collects the handles met so far, starting with Node's. Each class is compared with all
    // before it, so after four classes every pair among the five handles has been checked.
    std::vector<PropertyBase> seen{ofNode};
    // Walks over the type functions themselves, so each descriptor is fetched in its own pass.
    for (Type (*type)() : {&AudioNode::type, &ColorNode::type, &DepthNode::type, &UnsupportedNode::type}) {
        const PropertyBase repeated = type().getProperty("VID");
        // An unset handle would differ from all the others and pass the comparison below for the
        // wrong reason, so the test ends here if the lookup misses.
        ASSERT_TRUE(repeated.isSet()) << type().name();
        for (const PropertyBase& other : seen)
            EXPECT_NE(repeated, other) << type().name();
        EXPECT_EQ(repeated.name(), "VID");
        EXPECT_EQ(repeated.declaringType(), Node::type());
        // Added only after the comparisons; earlier, the handle would be compared with itself and
        // fail.
        seen.push_back(repeated);
    }
    EXPECT_EQ(ofNode.declaringType(), Node::type());
}

// A name alone does not fix the value type: "configuration" holds a different type in each node
// class. A typed handle has to be made from the table of the class it is meant for.
TEST(PropertyTables, SharedNamesHoldTheValueTypesOfTheirClasses)
{
    EXPECT_TRUE(holds<AudioNode::Configuration>(AudioNode::type().getProperty("configuration")));
    EXPECT_TRUE(holds<ColorNode::Configuration>(ColorNode::type().getProperty("configuration")));
    EXPECT_TRUE(holds<DepthNode::Configuration>(DepthNode::type().getProperty("configuration")));
    EXPECT_FALSE(holds<AudioNode::Configuration>(DepthNode::type().getProperty("configuration")));
    // The sample data holds the configuration type of the Audio namespace, which is distinct from
    // the node's type although both are named Configuration.
    EXPECT_TRUE(holds<Audio::Configuration>(Audio::SampleData::type().getProperty("captureConfiguration")));
    EXPECT_FALSE(
            holds<AudioNode::Configuration>(Audio::SampleData::type().getProperty("captureConfiguration")));
    // A device is not a node: its serial number is its own.
    EXPECT_EQ(Device::type().getProperty("serialNumber").declaringType(), Device::type());
}

// A name must match in every character, including the leading underscore of "_noFan". The repeated
// Node names follow the same rule when looked up through DepthNode, so "vid" and "SerialNumber"
// miss there.
TEST(PropertyTables, NamesAreLookedUpCaseSensitively)
{
    EXPECT_TRUE(Node::type().getProperty("VID").isSet());
    for (const char* name : {"vid", "Vid", "SerialNumber", "NoFan", "_nofan", "Mute", ""})
        EXPECT_FALSE(DepthNode::type().getProperty(name).isSet()) << name;
    EXPECT_TRUE(DepthNode::type().getProperty("_noFan").isSet());
}

// The accessor refuses a write to a read-only property before it looks at the object; a writable property
// calls its setter, whose refusal of an unset handle reaches the writer as it is.
TEST(PropertyTables, WritesGoToTheSetterOrAreRefused)
{
    // The value type given here has to be the one in the property's row, unsigned int for
    // prvNumber.
    const Property<unsigned int> prvNumber(DepthNode::type().getProperty("prvNumber"));
    // The object is an unset Interface, which a setter would refuse with a different message.
    // Getting "property is read-only" shows that the access check comes first.
    expectFailure<InvalidOperationException>([&] { prvNumber.setValue(Interface(), 1U); },
                                             "property is read-only");
    const Property<std::vector<DepthNode::Configuration>> configurations(
            DepthNode::type().getProperty("configurations"));
    // The braces make an empty list. Its content plays no part, because the write is refused
    // before the value is used.
    expectFailure<InvalidOperationException>([&] { configurations.setValue(Interface(), {}); },
                                             "property is read-only");
    // The same refusal for a class that is not a node, here with a string value.
    const Property<std::string> serialNumber(Device::type().getProperty("serialNumber"));
    expectFailure<InvalidOperationException>([&] { serialNumber.setValue(Interface(), "x"); },
                                             "property is read-only");

    const Property<bool> enableVertices(DepthNode::type().getProperty("enableVertices"));
    // The property is writable, so the call goes through to the setter of DepthNode. The unset
    // Interface arrives there as an unset DepthNode, and the complaint names that class and not
    // the property.
    expectFailure<InvalidOperationException>([&] { enableVertices.setValue(Interface(), true); },
                                             "DepthNode handle is unset");
    // A list value takes the same path as the bool above: the setter's own exception reaches the
    // caller with its type and message unchanged.
    const Property<std::vector<unsigned int>> imuLedsColor(DepthNode::type().getProperty("imuLedsColor"));
    expectFailure<InvalidOperationException>([&] { imuLedsColor.setValue(Interface(), {0x00FF00}); },
                                             "DepthNode handle is unset");
}

} // namespace
} // namespace Kestravion::Test
