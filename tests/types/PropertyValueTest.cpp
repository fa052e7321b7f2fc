// Tests of reading and writing properties of every value type in a standalone process: through typed
// handles, their boundary and standard forms, and by name; and of the failures on the way.
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>

#include "types/Gadget.h"
#include "types/InProcessFixture.h"
#include "types/PropertySamples.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace Kestravion::Test {
namespace {

template <typename Tuple>
struct TestTypes;
template <typename... Ts>
struct TestTypes<std::tuple<Ts...>>
{
    using type = testing::Types<Ts...>;
};

template <typename T, typename Tuple>
struct IndexOf;
template <typename T, typename... Rest>
struct IndexOf<T, std::tuple<T, Rest...>> : std::integral_constant<std::size_t, 0>
{};
template <typename T, typename First, typename... Rest>
struct IndexOf<T, std::tuple<First, Rest...>>
    : std::integral_constant<std::size_t, 1 + IndexOf<T, std::tuple<Rest...>>::value>
{};

// Gadget registers its writable property of each value type in the order of PropertyValueTypes.
template <typename T>
std::string writableName()
{
    return Gadget::type().getProperties()[IndexOf<T, PropertyValueTypes>::value].name();
}

// Every property of Gadget that holds values of type T.
template <typename T>
std::set<std::string> namesHolding()
{
    std::set<std::string> names{writableName<T>()};
    if constexpr (std::is_same_v<T, int>)
        names.insert({"frozenNumber", "count"});
    if constexpr (std::is_same_v<T, std::string>)
        names.insert({"frozenText", "label"});
    if constexpr (std::is_same_v<T, std::vector<unsigned int>>)
        names.insert({"frozenWords", "colors"});
    if constexpr (std::is_same_v<T, float>)
        names.insert("quietLevel");
    if constexpr (std::is_same_v<T, std::vector<Node>>)
        names.insert("nodes");
    return names;
}

// A property of Gadget of another value type than T.
template <typename T>
const char* otherTypedName()
{
    return std::is_same_v<T, int> ? "enabled" : "number";
}

template <typename T>
class EveryValueType : public InProcess
{
protected:
    T value(int which) const { return sample<T>(objects, which); }
};

TYPED_TEST_SUITE(EveryValueType, TestTypes<PropertyValueTypes>::type);

TYPED_TEST(EveryValueType, ReadsAndWritesThroughEveryForm)
{
    using T = TypeParam;
    const std::string name = writableName<T>();
    const Property<T> property(Gadget::type().getProperty(name.c_str()));
    ASSERT_TRUE(property.isSet());
    EXPECT_EQ(property.name(), name);
    EXPECT_EQ(KVR::toStdString(property.name_p()), name);
    EXPECT_EQ(property.declaringType(), Gadget::type());
    EXPECT_FALSE(property.isReadOnly());
    T& stored = this->gadget->template value<T>();
    stored = this->value(0);
    const Interface& object = this->gadgetObject;

    if constexpr (PropertyValue::Plain<T>) {
        EXPECT_TRUE(sameValue(property.getValue(object), this->value(0)));
        property.setValue(object, this->value(1));
        EXPECT_TRUE(sameValue(stored, this->value(1)));
        EXPECT_TRUE(sameValue(Property<T>::getValue(object, name.c_str()), this->value(1)));
        Property<T>::setValue(object, name.c_str(), this->value(0));
    } else if constexpr (PropertyValue::Text<T>) {
        EXPECT_EQ(KVR::toStdString(property.getValue_p(object)), this->value(0));
        property.setValue(object, this->value(1).c_str());
        EXPECT_EQ(stored, this->value(1));
        EXPECT_EQ(KVR::toStdString(Property<T>::getValue_p(object, name.c_str())), this->value(1));
        Property<T>::setValue(object, name.c_str(), this->value(0).c_str());
    } else {
        using Element = typename T::value_type;
        EXPECT_TRUE(sameValue(property.getValue_p(object).unmarshal(), this->value(0)));
        EXPECT_TRUE(sameValue(property.getValue(object), this->value(0)));
        property.setValue_p(object, KVR::Vector<Element>::marshal(this->value(1)));
        EXPECT_TRUE(sameValue(stored, this->value(1)));
        property.setValue(object, this->value(0));
        EXPECT_TRUE(sameValue(stored, this->value(0)));
        EXPECT_TRUE(sameValue(Property<T>::getValue_p(object, name.c_str()).unmarshal(), this->value(0)));
        EXPECT_TRUE(sameValue(Property<T>::getValue(object, name.c_str()), this->value(0)));
        Property<T>::setValue_p(object, name.c_str(), KVR::Vector<Element>::marshal(this->value(1)));
        EXPECT_TRUE(sameValue(stored, this->value(1)));
        Property<T>::setValue(object, name.c_str(), this->value(0));
    }
    EXPECT_TRUE(sameValue(stored, this->value(0)));
    EXPECT_EQ(this->gadget->writes, 2 + 2 * PropertyValue::List<T>);
    EXPECT_EQ(this->gadget->references(), 1);
}

// The value-type test looks at the accessor's class only: numbers, enumerations, the sample and node
// records of one shape, and a list and its element type all stay apart.
TYPED_TEST(EveryValueType, MatchesExactlyThePropertiesOfItsValueType)
{
    using T = TypeParam;
    const std::set<std::string> holding = namesHolding<T>();
    for (const PropertyBase& property : Gadget::type().getProperties()) {
        const bool expected = holding.contains(property.name());
        SCOPED_TRACE(property.name());
        EXPECT_EQ(property.is<Property<T>>(), expected);
        const Property<T> converted = property.as<Property<T>>();
        EXPECT_EQ(converted.isSet(), expected);
        if (expected) {
            EXPECT_EQ(PropertyBase(converted), property);
            EXPECT_EQ(std::hash<Property<T>>()(converted), std::hash<PropertyBase>()(property));
            EXPECT_EQ(Property<T>(property), converted);
        } else {
            EXPECT_THROW(Property<T>{property}, std::bad_cast);
        }
    }
}

TYPED_TEST(EveryValueType, ByNameRefusesAPropertyOfAnotherValueType)
{
    using T = TypeParam;
    const Interface& object = this->gadgetObject;
    const char* other = otherTypedName<T>();
    const auto read = [&] {
        if constexpr (PropertyValue::Plain<T>)
            Property<T>::getValue(object, other);
        else
            Property<T>::getValue_p(object, other);
    };
    expectFailure<InvalidOperationException>(read, "type mismatch");
    EXPECT_EQ(this->gadget->references(), 1);
}

using InProcessProperties = InProcess;

TEST_F(InProcessProperties, WritingAPropertyWithoutSetterIsRefusedBeforeAnythingElse)
{
    const Property<int> frozen(Gadget::type().getProperty("frozenNumber"));
    EXPECT_TRUE(frozen.isReadOnly());
    for (const Interface& object : {gadgetObject, widgetObject, Interface()}) {
        expectFailure<InvalidOperationException>([&] { frozen.setValue(object, 1); },
                                                 "property is read-only");
        EXPECT_TRUE(frozen.isReadOnly(object));
    }
    expectFailure<InvalidOperationException>(
            [&] { Property<int>::setValue(gadgetObject, "frozenNumber", 1); }, "property is read-only");
    expectFailure<InvalidOperationException>(
            [&] { Property<std::string>::setValue(gadgetObject, "frozenText", "x"); },
            "property is read-only");
    expectFailure<InvalidOperationException>(
            [&] {
                Property<std::vector<unsigned int>>::setValue(gadgetObject, "frozenWords", {1, 2});
            },
            "property is read-only");
    EXPECT_EQ(gadget->writes, 0);
    EXPECT_EQ(gadget->references(), 1);
    EXPECT_EQ(widget->references(), 1);
}

TEST_F(InProcessProperties, TheReadOnlyTestIsAskedPerObject)
{
    const PropertyBase number = Gadget::type().getProperty("number");
    EXPECT_FALSE(number.isReadOnly());
    EXPECT_FALSE(number.isReadOnly(gadgetObject));
    gadget->locked = true;
    EXPECT_TRUE(number.isReadOnly(gadgetObject));
    EXPECT_FALSE(number.isReadOnly());
    EXPECT_EQ(gadget->references(), 1);
}

TEST_F(InProcessProperties, AnObjectOfAnotherClassRaisesBadCast)
{
    const Property<int> number(Gadget::type().getProperty("number"));
    EXPECT_THROW(number.getValue(widgetObject), std::bad_cast);
    EXPECT_THROW(number.setValue(widgetObject, 3), std::bad_cast);
    EXPECT_THROW(number.isReadOnly(widgetObject), std::bad_cast);
    EXPECT_THROW(number.getValue(objects.imuData[0]), std::bad_cast);
    EXPECT_EQ(widget->references(), 1);
    EXPECT_EQ(widget->count, 0);
}

TEST_F(InProcessProperties, ABaseClassPropertyReadsOnEveryDerivedObject)
{
    gadget->count = 5;
    widget->count = 6;
    const Property<int> gadgetCount(Gadget::type().getProperty("count"));
    const Property<int> widgetCount(Widget::type().getProperty("count"));
    EXPECT_EQ(gadgetCount.getValue(gadgetObject), 5);
    EXPECT_EQ(widgetCount.getValue(gadgetObject), 5);
    EXPECT_EQ(widgetCount.getValue(widgetObject), 6);
    // Gadget's accessor binds Widget's methods, so it reads any Widget.
    EXPECT_EQ(gadgetCount.getValue(widgetObject), 6);
}

TEST_F(InProcessProperties, FailuresOfTheBoundMethodsPassThroughAndLeaveNoReference)
{
    Depth::IMUData value = objects.imuData[1];
    const int valueReferences = imuData[1]->references();
    gadget->failure = [] { throw PUnauthorizedAccessException::create("no control of the node"); };
    const Property<Depth::IMUData> imu(Gadget::type().getProperty("imuData"));
    expectFailure<UnauthorizedAccessException>([&] { imu.setValue(gadgetObject, value); },
                                               "no control of the node");
    expectFailure<UnauthorizedAccessException>([&] { imu.getValue(gadgetObject); }, "no control of the node");
    expectFailure<UnauthorizedAccessException>(
            [&] { Property<std::vector<Node>>::setValue(gadgetObject, "nodeList", {objects.nodes[0]}); },
            "no control of the node");
    expectFailure<UnauthorizedAccessException>(
            [&] { Property<std::string>::getValue_p(gadgetObject, "text"); }, "no control of the node");
    EXPECT_EQ(imuData[1]->references(), valueReferences);
    EXPECT_EQ(gadget->references(), 1);
    EXPECT_EQ(gadget->writes, 0);
}

TEST_F(InProcessProperties, AReadGivesBackEveryReferenceOfTheCall)
{
    gadget->value<Depth::IMUData>() = objects.imuData[0];
    const int held = imuData[0]->references();
    {
        const Depth::IMUData read = Property<Depth::IMUData>::getValue(gadgetObject, "imuData");
        EXPECT_EQ(read, objects.imuData[0]);
        EXPECT_EQ(imuData[0]->references(), held + 1);
    }
    EXPECT_EQ(imuData[0]->references(), held);
    EXPECT_EQ(gadget->references(), 1);
}

struct UnknownName
{
    const char* label;
    const char* name;
};

void PrintTo(const UnknownName& unknown, std::ostream* os)
{
    *os << unknown.label;
}

class ByNameUnknown : public InProcess, public testing::WithParamInterface<UnknownName>
{};

// Names compare byte for byte: no other letter case, prefix or trimming, and another class's property is
// not this class's.
const UnknownName unknownNames[] = {
        {"OtherCase", "Number"}, {"Empty", ""},          {"Prefix", "num"},
        {"Padded", "number "},   {"Percent", "50% off"}, {"OtherClass", "serialNumber"},
};

TEST_P(ByNameUnknown, IsAnArgumentErrorWhateverTheValueType)
{
    const char* name = GetParam().name;
    const std::string message =
            std::string("argument \"propertyName\": property \"") + name + "\" does not exist";
    expectFailure<ArgumentException>([&] { Property<int>::getValue(gadgetObject, name); }, message,
                                     "propertyName");
    expectFailure<ArgumentException>([&] { Property<bool>::setValue(gadgetObject, name, true); }, message);
    expectFailure<ArgumentException>([&] { Property<std::string>::setValue(gadgetObject, name, "x"); },
                                     message);
    expectFailure<ArgumentException>(
            [&] { Property<std::vector<float>>::setValue(gadgetObject, name, {1.0f}); }, message);
    EXPECT_EQ(gadget->references(), 1);
    EXPECT_EQ(gadget->writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, ByNameUnknown, testing::ValuesIn(unknownNames),
                         [](const testing::TestParamInfo<UnknownName>& info) { return info.param.label; });

TEST_F(InProcessProperties, ByNameFindsThePropertiesOfTheObjectsOwnClass)
{
    gadget->value<int>() = 11;
    gadget->count = 12;
    EXPECT_EQ(Property<int>::getValue(gadgetObject, "number"), 11);
    EXPECT_EQ(Property<int>::getValue(gadgetObject, "count"), 12);
    EXPECT_THROW(Property<int>::getValue(widgetObject, "number"), ArgumentException);
    Property<int>::setValue(widgetObject, "count", 13);
    EXPECT_EQ(widget->count, 13);
}

TEST_F(InProcessProperties, ByNameNeedsAnObjectAndAName)
{
    expectFailure<ArgumentException>([&] { Property<int>::getValue(Interface(), "number"); },
                                     "argument \"object\": the object is not set", "object");
    expectFailure<ArgumentException>([&] { Property<int>::getValue(gadgetObject, nullptr); },
                                     "argument \"propertyName\": the property name is null", "propertyName");
    EXPECT_EQ(gadget->references(), 1);
}

TEST_F(InProcessProperties, TextIsWrittenUpToItsFirstNulByte)
{
    const Property<std::string> text(Gadget::type().getProperty("text"));
    text.setValue(gadgetObject, "ab\0cd");
    EXPECT_EQ(gadget->value<std::string>(), "ab");
    text.setValue(gadgetObject, "");
    EXPECT_EQ(text.getValue_p(gadgetObject).length(), 0);
    expectFailure<ArgumentException>([&] { text.setValue(gadgetObject, nullptr); },
                                     "argument \"value\": the text is null", "value");
}

TEST_F(InProcessProperties, EmptyListsStayEmptyBothWays)
{
    const Property<std::vector<unsigned int>> words(Gadget::type().getProperty("words"));
    gadget->value<std::vector<unsigned int>>() = {1, 2, 3};
    words.setValue_p(gadgetObject, KVR::Vector<unsigned int>());
    EXPECT_TRUE(gadget->value<std::vector<unsigned int>>().empty());
    EXPECT_EQ(words.getValue_p(gadgetObject).size(), 0);
    EXPECT_TRUE(words.getValue(gadgetObject).empty());
    words.setValue(gadgetObject, {7, 8, 9});
    EXPECT_EQ(gadget->value<std::vector<unsigned int>>(), (std::vector<unsigned int>{7, 8, 9}));
}

TEST_F(InProcessProperties, NodeListsCarryHandlesOnTheSameObjects)
{
    widget->nodes = {objects.nodes[1], objects.nodes[0]};
    const std::vector<Node> nodes = Property<std::vector<Node>>::getValue(widgetObject, "nodes");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0], objects.nodes[1]);
    EXPECT_EQ(nodes[1], objects.nodes[0]);
    EXPECT_EQ(nodes[0].getType(), AudioNode::type());
}

TEST_F(InProcessProperties, AnUnsetHandleRefusesWhatNeedsItsAccessor)
{
    const Property<int> unset;
    const PropertyBase base;
    const std::string message = "property is not set";
    expectFailure<InvalidOperationException>([&] { unset.getValue(gadgetObject); }, message);
    expectFailure<InvalidOperationException>([&] { unset.setValue(gadgetObject, 1); }, message);
    expectFailure<InvalidOperationException>([&] { unset.isReadOnly(gadgetObject); }, message);
    expectFailure<InvalidOperationException>([&] { unset.isReadOnly(); }, message);
    expectFailure<InvalidOperationException>([&] { unset.name_p(); }, message);
    expectFailure<InvalidOperationException>([&] { unset.declaringType(); }, message);
    expectFailure<InvalidOperationException>([&] { base.isReadOnly(gadgetObject); }, message);
    expectFailure<InvalidOperationException>([&] { base.name(); }, message);
    expectFailure<InvalidOperationException>([&] { base.getFlag(); }, message);
    expectFailure<InvalidOperationException>([&] { Property<std::string>().getValue_p(gadgetObject); },
                                             message);
    expectFailure<InvalidOperationException>(
            [&] { Property<std::vector<Node>>().setValue_p(gadgetObject, KVR::Vector<Node>()); }, message);
    EXPECT_EQ(gadget->references(), 1);
}

} // namespace
} // namespace Kestravion::Test
