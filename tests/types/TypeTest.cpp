// Tests of the type descriptors: names, ids and masks of the public classes, identity and the empty type.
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
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "types/TypePrivate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Kestravion {
namespace {

struct ClassCase
{
    Type (*type)();
    const char* name;
    std::int32_t typeID;
    std::uint64_t typeMask;
};

void PrintTo(const ClassCase& c, std::ostream* os)
{
    *os << c.name;
}

// The published identity of every class: the ids and masks travel between processes.
const ClassCase classes[] = {
        {&Interface::type, "Kestravion.Interface", 0, 0x1},
        {&AudioNode::type, "Kestravion.AudioNode", 1, 0x40003},
        {&ColorNode::type, "Kestravion.ColorNode", 2, 0x40005},
        {&DepthNode::type, "Kestravion.DepthNode", 14, 0x44001},
        {&UnsupportedNode::type, "Kestravion.UnsupportedNode", 15, 0x48001},
        {&Context::type, "Kestravion.Context", 16, 0x10001},
        {&Device::type, "Kestravion.Device", 17, 0x20001},
        {&Node::type, "Kestravion.Node", 18, 0x40001},
        {&Depth::SampleData::type, "Kestravion.Depth.SampleData", 22, 0x400001},
        {&Depth::IMUData::type, "Kestravion.Depth.IMUData", 23, 0x800001},
        {&Color::SampleData::type, "Kestravion.Color.SampleData", 25, 0x2000001},
        {&Audio::SampleData::type, "Kestravion.Audio.SampleData", 26, 0x4000001},
        {&Depth::ButtonEventData::type, "Kestravion.Depth.ButtonEventData", 28, 0x10000001},
};

class TypeOfClass : public testing::TestWithParam<ClassCase>
{};

TEST_P(TypeOfClass, HasItsNameIdAndMask)
{
    const Type type = GetParam().type();
    EXPECT_EQ(type.name(), GetParam().name);
    EXPECT_EQ(type.typeID(), GetParam().typeID);
    EXPECT_EQ(type.typeMask(), GetParam().typeMask);
}

TEST_P(TypeOfClass, IsOneDescriptorForEveryCall)
{
    const Type first = GetParam().type();
    const Type second = GetParam().type();
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first < second || first > second);
    EXPECT_EQ(std::hash<Type>()(first), std::hash<Type>()(second));
    EXPECT_EQ(std::hash<Type>()(first), reinterpret_cast<std::size_t>(TypePrivate::getData(first)));
}

TEST_P(TypeOfClass, ComesBackFromItsTypeId)
{
    EXPECT_EQ(TypePrivate::fromTypeID(GetParam().typeID), GetParam().type());
}

INSTANTIATE_TEST_SUITE_P(PublicClasses, TypeOfClass, testing::ValuesIn(classes),
                         [](const testing::TestParamInfo<ClassCase>& info) {
                             std::string name = info.param.name + std::string("Kestravion.").size();
                             std::erase(name, '.');
                             return name;
                         });

TEST(Type, DistinctClassesHaveDistinctTypes)
{
    EXPECT_NE(Node::type(), DepthNode::type());
    EXPECT_NE(Depth::SampleData::type(), Color::SampleData::type());
    EXPECT_TRUE(Node::type() < DepthNode::type() || Node::type() > DepthNode::type());
}

TEST(Type, MaskHoldsTheBitsOfTheClassAndItsBases)
{
    const std::uint64_t mask = DepthNode::type().typeMask();
    EXPECT_TRUE(mask & (1u << 0));
    EXPECT_TRUE(mask & (1u << 14));
    EXPECT_TRUE(mask & (1u << 18));
    EXPECT_FALSE(mask & (1u << 1));
}

TEST(Type, IdsThatNameNoClassGiveTheEmptyType)
{
    for (const std::int32_t id : {3, 13, 19, 21, 24, 27, 29, 63, 64, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(TypePrivate::fromTypeID(id), Type()) << id;
}

TEST(Type, EmptyTypeAnswersWithoutADescriptor)
{
    const Type empty;
    EXPECT_EQ(empty, Type());
    EXPECT_EQ(empty.name(), "");
    EXPECT_EQ(empty.typeID(), -1);
    EXPECT_EQ(empty.typeMask(), 0u);
    EXPECT_EQ(std::hash<Type>()(empty), 0u);
    EXPECT_TRUE(empty < Interface::type());
    EXPECT_EQ(TypePrivate::getData(empty), nullptr);
}

TEST(Type, CopiesAndAssignmentsShareTheDescriptor)
{
    Type type = DepthNode::type();
    Type copy(type);
    EXPECT_EQ(copy, type);
    copy = Node::type();
    EXPECT_EQ(copy, Node::type());
    const Type& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.name(), "Kestravion.Node");
    copy = Type();
    EXPECT_EQ(copy, Type());
    EXPECT_EQ(type.name(), "Kestravion.DepthNode");
}

} // namespace
} // namespace Kestravion
