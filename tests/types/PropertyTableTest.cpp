// Tests of the property tables of type descriptors: registration from table rows, order, lookup by name,
// declaring types and flags.
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>
#include <Kestravion/PropertyBase.h>

#include "types/Gadget.h"
#include "types/PropertyRow.h"
#include "types/TypeData.h"
#include "types/TypePrivate.h"
#include "types/Widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Keeps the order of the descriptor's list, so comparing the result checks order and completeness
// together.
std::vector<std::string> names(const Type& type)
{
    std::vector<std::string> result;
    for (const PropertyBase& property : type.getProperties())
        result.push_back(property.name());
    return result;
}

// Gadget lists its own 39 rows first and then repeats Widget's four, 43 in all. A row added to
// either class has to be added here at the same position.
TEST(PropertyTable, ListsTheRowsInRegistrationOrder)
{
    EXPECT_EQ(names(Widget::type()), (std::vector<std::string>{"count", "label", "colors", "nodes"}));
    const std::vector<std::string> expected{"enabled",
                                            "number",
                                            "mask",
                                            "stamp",
                                            "level",
                                            "exposureAuto",
                                            "coordinateSystemType",
                                            "imuDataType",
                                            "buttonID",
                                            "model",
                                            "capabilities",
                                            "audioCapture",
                                            "audioConfiguration",
                                            "colorCapture",
                                            "colorConfiguration",
                                            "depthCapture",
                                            "depthConfiguration",
                                            "acceleration",
                                            "stereoCameraParameters",
                                            "imuData",
                                            "bytes",
                                            "shorts",
                                            "floats",
                                            "vertices",
                                            "fpVertices",
                                            "uvMap",
                                            "text",
                                            "words",
                                            "samples",
                                            "names",
                                            "audioConfigurations",
                                            "colorConfigurations",
                                            "depthConfigurations",
                                            "nodeList",
                                            "devices",
                                            "frozenNumber",
                                            "frozenText",
                                            "frozenWords",
                                            "quietLevel",
                                            "count",
                                            "label",
                                            "colors",
                                            "nodes"};
    EXPECT_EQ(names(Gadget::type()), expected);
}

// Equal addresses of the first elements show that two calls return one shared array and not two
// copies.
TEST(PropertyTable, TheListSharesTheDescriptorsStorageAndTheLookupFindsTheSameHandles)
{
    const KVR::Vector<PropertyBase> first = Gadget::type().getProperties_p();
    const KVR::Vector<PropertyBase> second = Gadget::type().getProperties_p();
    // Stops the test on a wrong size, since the next line takes the address of element 0 and needs
    // a list that is not empty.
    ASSERT_EQ(first.size(), 43);
    EXPECT_EQ(&first[0], &second[0]);
    // Looking up each listed name must lead back to the same entry, which holds only while no name
    // occurs twice in the table.
    for (int index = 0; index < first.size(); ++index) {
        const std::string name = first[index].name();
        // "count", "label", "colors" and "nodes" come once each in Gadget's table.
        EXPECT_EQ(Gadget::type().getProperty(name.c_str()), first[index]) << name;
    }
}

// A derived class gets a new accessor for each property it repeats, so handles from the two tables
// are unequal even though name and declaring type agree. Code that wants to treat them as one
// property has to compare those two instead of the handles.
TEST(PropertyTable, RepeatedBasePropertiesHaveAccessorsOfTheirOwnThatNameTheBase)
{
    const PropertyBase widgetCount = Widget::type().getProperty("count");
    const PropertyBase gadgetCount = Gadget::type().getProperty("count");
    EXPECT_NE(widgetCount, gadgetCount);
    // Exactly one of the two orderings must hold for different entries; which one is left open.
    EXPECT_TRUE((widgetCount < gadgetCount) != (widgetCount > gadgetCount));
    EXPECT_EQ(widgetCount.name(), gadgetCount.name());
    EXPECT_EQ(widgetCount.declaringType(), Widget::type());
    // The declaring type is Widget although the handle comes from Gadget's table; a serialized
    // reference carries this type's id.
    EXPECT_EQ(gadgetCount.declaringType(), Widget::type());
    EXPECT_EQ(Gadget::type().getProperty("number").declaringType(), Gadget::type());
    EXPECT_EQ(Gadget::type().getProperty("number").declaringType().name(), "Test.Gadget");
}

TEST(PropertyTable, RowsGiveReadOnlyPropertiesNoSetterAndCarryTheirFlag)
{
    for (const PropertyBase& property : Gadget::type().getProperties()) {
        const std::string name = property.name();
        // The prefix covers frozenNumber, frozenText and frozenWords; "label" and "nodes" are the
        // read-only rows repeated from Widget. That makes five of the 43.
        const bool readOnly = name.starts_with("frozen") || name == "label" || name == "nodes";
        EXPECT_EQ(property.isReadOnly(), readOnly) << name;
        // A row carries flag 1 unless it says otherwise, and "quietLevel" is the one row here with
        // 0.
        EXPECT_EQ(property.getFlag(), name == "quietLevel" ? 0 : 1) << name;
    }
}

// The lookup neither folds case nor trims nor accepts a prefix: "numbe" and "number " miss just as
// "Number" does. A miss gives an unset handle and does not throw.
TEST(PropertyTable, LookupComparesWholeNamesByteForByte)
{
    EXPECT_TRUE(Gadget::type().getProperty("number").isSet());
    for (const char* name : {"Number", "NUMBER", "", "numbe", "number ", "serialNumber"})
        EXPECT_FALSE(Gadget::type().getProperty(name).isSet()) << name;
    // A null name is a permitted argument and counts as a miss.
    EXPECT_FALSE(Gadget::type().getProperty(nullptr).isSet());
}

// An empty Type has no descriptor behind its handle, yet lookup and listing answer with nothing
// found instead of failing. Interface has a type but no rows, so the name of a property that other
// classes have is not found there.
TEST(PropertyTable, TheEmptyTypeAndInterfaceHaveNoProperties)
{
    EXPECT_FALSE(Type().getProperty("count").isSet());
    EXPECT_EQ(Type().getProperties_p().size(), 0);
    EXPECT_TRUE(Type().getProperties().empty());
    EXPECT_EQ(Interface::type().getProperties_p().size(), 0);
    EXPECT_FALSE(Interface::type().getProperty("serialNumber").isSet());
}

// Registration does not reject a second row of the same name. The list keeps both in order, while
// the lookup by name leads to the later one.
TEST(PropertyTable, ARepeatedNameReplacesTheLookupAndStillJoinsTheList)
{
    // A descriptor local to this test, so the rows added below do not reach the tables of Widget
    // and Gadget that the other tests read. The shift binds before the `|`, which sets bits 42 and
    // 0, and it needs the 64-bit operand because 42 is beyond the width of a 32-bit integer.
    TypeData type("Test.Scratch", 42, std::uint64_t{1} << 42 | 1);
    // The first row is read-only and the second writable, so isReadOnly() shows which of the two a
    // handle refers to.
    registerProperties(type, std::tuple{readOnly("count", &Widget::getCount),
                                        readWrite("count", &Widget::getCount, &Widget::setCount,
                                                  &Widget::countIsReadOnly)});
    ASSERT_EQ(type.properties().size(), 2);
    EXPECT_TRUE(type.properties()[0].isReadOnly());
    EXPECT_EQ(type.getProperty("count"), type.properties()[1]);
    EXPECT_FALSE(type.getProperty("count").isReadOnly());
}

} // namespace
} // namespace Kestravion::Test
