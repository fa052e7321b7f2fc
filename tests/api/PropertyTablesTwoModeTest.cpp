// Every property of every object the kit's cameras give, in both modes, driven by the object's own property
// list: read by name and through the listed handle it must answer as the class's getter does, values and
// refusals alike; a writable one written back by name must behave as its setter and read back unchanged; a
// read-only one refuses the write. A property without a getter here to compare with fails the case, so a
// new row of a table is covered as soon as it lands.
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
#include <Kestravion/Pointer.h>
#include <Kestravion/Property.h>
#include <Kestravion/PropertyBase.h>
#include <Kestravion/UnsupportedNode.h>

#include "api/support/FirstEvent.h"
#include "api/support/Outcome.h"
#include "camera-model/frames/AudioFrames.h"
#include "camera-model/frames/ColorFrames.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "kit/CameraKit.h"
#include "remote/NodeImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace Kestravion::Test {
namespace {

// Two reads of one value: a map by the buffer and extent it names (each read in client mode is a reference
// of its own), everything else by its own equality.
template <typename T>
bool same(const T& first, const T& second)
{
    // Needs an equality operator on the value type. A floating-point NaN is unequal to itself, so
    // such a value would fail even when both reads agree.
    return first == second;
}

// Overload resolution prefers this more specialized form for a Pointer; every other type goes to
// the one above.
template <typename E>
bool same(const Pointer<E>& first, const Pointer<E>& second)
{
    // The elements themselves are not compared: two maps of the same name and size pass whatever
    // they hold.
    return first.name() == second.name() && first.size() == second.size();
}

// The by-name and handle forms of one value type, as a program reaches them: text comes as KVR::String
// and goes as a C string, a list is read in both forms.
template <typename T>
struct PropertyForms
{
    static T byName(const Interface& object, const char* name)
    {
        // The branches that do not apply are discarded at compile time, so each type needs to
        // support just the calls of its own branch.
        if constexpr (PropertyValue::Text<T>) {
            return KVR::toStdString(Property<T>::getValue_p(object, name));
        } else if constexpr (PropertyValue::List<T>) {
            // The list is read twice, so its value has to stay the same between the two calls. A
            // difference is recorded as a failure, and the case goes on with this first reading.
            const T list = Property<T>::getValue(object, name);
            EXPECT_TRUE(same(Property<T>::getValue_p(object, name).unmarshal(), list));
            return list;
        } else {
            return Property<T>::getValue(object, name);
        }
    }

    // Text and lists are read here in the carrier form alone and converted afterwards. The plain
    // list form is covered by byName().
    static T throughHandle(const Property<T>& property, const Interface& object)
    {
        if constexpr (PropertyValue::Text<T>)
            return KVR::toStdString(property.getValue_p(object));
        else if constexpr (PropertyValue::List<T>)
            return property.getValue_p(object).unmarshal();
        else
            return property.getValue(object);
    }

    // c_str() ends the text at its first zero character and points into value, which outlives the
    // call.
    static void writeByName(const Interface& object, const char* name, const T& value)
    {
        if constexpr (PropertyValue::Text<T>)
            Property<T>::setValue(object, name, value.c_str());
        else
            Property<T>::setValue(object, name, value);
    }
};

// Compared as a whole with what outcomeOf() answers, so a refusal of another class or with another
// text fails as well.
const Outcome readOnlyRefusal{"InvalidOperationException", "", "property is read-only"};

// Checks one listed property of object against the methods of class C it should answer as: the getter and,
// for a writable property, the setter and the read-only test (both null for a read-only one).
template <typename C, typename T>
void checkProperty(const Interface& object, const PropertyBase& property, T (C::*get)(), void (C::*set)(T),
                   bool (C::*isReadOnly)())
{
    // Kept in a local string because the calls below pass its c_str(), which must stay valid
    // during each of them.
    const std::string name = property.name();
    using Forms = PropertyForms<T>;
    C target(object);

    T direct{};
    // This outcome is the reference for the two other reads. A getter that refuses is not a
    // failure in itself: the reads by name and through the handle then have to refuse in the same
    // way.
    const Outcome read = outcomeOf([&] { direct = (target.*get)(); });
    T byName{};
    EXPECT_EQ(outcomeOf([&] { byName = Forms::byName(object, name.c_str()); }), read) << "read by name";
    const Property<T> typed = property.as<Property<T>>();
    // Leaves this one check only; checkEveryProperty() goes on with the next property.
    ASSERT_TRUE(typed.isSet()) << "the property holds another type than its getter returns";
    T throughHandle{};
    EXPECT_EQ(outcomeOf([&] { throughHandle = Forms::throughHandle(typed, object); }), read)
            << "read through the handle";
    // After a refusal all three values are still default-constructed, so comparing them would
    // prove nothing.
    if (read.kind == "returned") {
        EXPECT_TRUE(same(byName, direct)) << "read by name";
        EXPECT_TRUE(same(throughHandle, direct)) << "read through the handle";
    }

    // A null setter marks the property as read-only, which is how getter() registers it.
    if (!set) {
        EXPECT_TRUE(property.isReadOnly());
        // direct is still the default value if the read was refused; the write must fail with the
        // read-only text either way.
        EXPECT_EQ(outcomeOf([&] { Forms::writeByName(object, name.c_str(), direct); }), readOnlyRefusal);
        return;
    }
    EXPECT_FALSE(property.isReadOnly());
    bool readOnlyForObject = false;
    // The property as such is writable, but a given object may still refuse writes at the moment.
    // That second question is put to the class's own test and then to the property handle.
    const Outcome test = outcomeOf([&] { readOnlyForObject = (target.*isReadOnly)(); });
    bool readOnlyByHandle = false;
    EXPECT_EQ(outcomeOf([&] { readOnlyByHandle = property.isReadOnly(object); }), test);
    // If the test itself raises, both flags are still false and this holds trivially; the
    // comparison of the outcomes above is then what counts.
    EXPECT_EQ(readOnlyByHandle, readOnlyForObject);
    // Without a value that was read there is nothing to write back, and writing the default could
    // change the object's state.
    if (read.kind != "returned")
        return;

    // The value read, written back: the node keeps it either way, so the two writes meet the same state.
    const Outcome viaSetter = outcomeOf([&] { (target.*set)(direct); });
    // The second write meets the value the first one left, so both should end alike. For a node
    // setting without control, viaSetter holds the refusal, viaName must hold the same one, and
    // the read back below is skipped.
    const Outcome viaName = outcomeOf([&] { Forms::writeByName(object, name.c_str(), direct); });
    EXPECT_EQ(viaName, viaSetter) << "write back by name";
    if (viaName.kind == "returned") {
        T back{};
        EXPECT_EQ(outcomeOf([&] { back = (target.*get)(); }), read);
        EXPECT_TRUE(same(back, direct)) << "read back";
    }
}

using PropertyCheck = std::function<void(const Interface& object, const PropertyBase& property)>;
// By property name.
using PropertyChecks = std::map<std::string, PropertyCheck>;

// T is taken from the getter's return type, so a property listed with another type is caught when
// checkProperty() converts the handle.
template <typename C, typename T>
PropertyCheck getter(T (C::*get)())
{
    return [get](const Interface& object, const PropertyBase& property) {
        // The template arguments are spelled out because C and T cannot be deduced from a null
        // pointer passed for the setter or the test.
        checkProperty<C, T>(object, property, get, nullptr, nullptr);
    };
}

// The getter's return type and the setter's parameter type both deduce T, so they must be
// identical: a setter that takes a const reference would not compile here.
template <typename C, typename T>
PropertyCheck getterAndSetter(T (C::*get)(), void (C::*set)(T), bool (C::*isReadOnly)())
{
    // The member pointers are captured by value, because the check is stored in a table and runs
    // long after this function has returned.
    return [=](const Interface& object, const PropertyBase& property) {
        checkProperty<C, T>(object, property, get, set, isReadOnly);
    };
}

// A row with Class ColorNode, Name Brightness and name brightness adds the key "brightness" with
// getBrightness, setBrightness and brightnessIsReadOnly. The expansion needs a local variable
// called checks and brings its own semicolon, so the lists below are used without one.
#define KESTRAVION_TEST_ACCESSORS(Class, Name, name)                                                         \
    checks.emplace(#name, getterAndSetter(&Class::get##Name, &Class::set##Name, &Class::name##IsReadOnly));
// The three wrappers fix the class and take the three arguments a row of the property lists
// passes. Type is not used, since the value type is deduced from the getter.
#define KESTRAVION_TEST_DEPTH_NODE(Name, name, Type) KESTRAVION_TEST_ACCESSORS(DepthNode, Name, name)
#define KESTRAVION_TEST_COLOR_NODE(Name, name, Type) KESTRAVION_TEST_ACCESSORS(ColorNode, Name, name)
#define KESTRAVION_TEST_AUDIO_NODE(Name, name, Type) KESTRAVION_TEST_ACCESSORS(AudioNode, Name, name)

// The identity every node answers, through the node class's own methods.
template <typename N>
void addIdentity(PropertyChecks& checks)
{
    // The address of a method that N merely inherits has the base class's type, and the check
    // would then go through a handle of that base instead of N.
    checks.emplace("serialNumber", getter(&N::getSerialNumber));
    checks.emplace("VID", getter(&N::getVID));
    checks.emplace("PID", getter(&N::getPID));
    checks.emplace("revision", getter(&N::getRevision));
    checks.emplace("mediaInterface", getter(&N::getMediaInterface));
}

PropertyChecks depthNodeChecks()
{
    using N = DepthNode;
    PropertyChecks checks{
            {"prvNumber", getter(&N::getPrvNumber)},
            {"configuration",
             getterAndSetter(&N::getConfiguration, &N::setConfiguration, &N::configurationIsReadOnly)},
            {"configurations", getter(&N::getConfigurations)},
            {"range", getter(&N::getRange)},
            {"imuFwVersion", getter(&N::getImuFwVersion)},
            {"imuLedsColor",
             getterAndSetter(&N::getImuLedsColor, &N::setImuLedsColor, &N::imuLedsColorIsReadOnly)},
            {"configurationList", getter(&N::getConfigurationList)},
            {"configurationName", getter(&N::getConfigurationName)},
    };
    // Each row of the two lists becomes one entry, so a row added there is checked without a
    // change here. emplace() keeps an entry that already exists, so a name also written out above
    // would keep that first check.
    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_TEST_DEPTH_NODE)
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_TEST_DEPTH_NODE)
    addIdentity<N>(checks);
    return checks;
}

PropertyChecks colorNodeChecks()
{
    using N = ColorNode;
    PropertyChecks checks{
            {"configuration",
             getterAndSetter(&N::getConfiguration, &N::setConfiguration, &N::configurationIsReadOnly)},
            {"configurations", getter(&N::getConfigurations)},
    };
    // Outputs and controls come from the class's own lists; just the properties outside those
    // lists are written out by hand.
    KESTRAVION_COLOR_NODE_OUTPUTS(KESTRAVION_TEST_COLOR_NODE)
    KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_TEST_COLOR_NODE)
    addIdentity<N>(checks);
    return checks;
}

PropertyChecks audioNodeChecks()
{
    using N = AudioNode;
    PropertyChecks checks{
            {"configuration",
             getterAndSetter(&N::getConfiguration, &N::setConfiguration, &N::configurationIsReadOnly)},
            {"configurations", getter(&N::getConfigurations)},
    };
    // One list holds all the rows here, and each of them must have a getter, a setter and a
    // read-only test to compile.
    KESTRAVION_AUDIO_NODE_PROPERTIES(KESTRAVION_TEST_AUDIO_NODE)
    addIdentity<N>(checks);
    return checks;
}

#undef KESTRAVION_TEST_AUDIO_NODE
#undef KESTRAVION_TEST_COLOR_NODE
#undef KESTRAVION_TEST_DEPTH_NODE
#undef KESTRAVION_TEST_ACCESSORS

PropertyChecks unsupportedNodeChecks()
{
    // The reason is this class's one property beyond the identity that the node classes share.
    PropertyChecks checks{{"reason", getter(&UnsupportedNode::getReason)}};
    addIdentity<UnsupportedNode>(checks);
    return checks;
}

PropertyChecks contextChecks()
{
    return {
            {"registeredNodes", getter(&Context::getRegisteredNodes)},
            {"devices", getter(&Context::getDevices)},
    };
}

// An entry made with getter() also asserts that the property is read-only and refuses a write by
// name. If one becomes writable, it has to move to getterAndSetter() or its check fails.
PropertyChecks deviceChecks()
{
    using D = Device;
    return {
            {"serialNumber", getter(&D::getSerialNumber)},
            {"model", getter(&D::getModel)},
            {"tofControllerVersion", getter(&D::getTofControllerVersion)},
            {"usbBackendVersion", getter(&D::getUsbBackendVersion)},
            {"overheating", getter(&D::getOverheating)},
            {"overheated", getter(&D::getOverheated)},
            {"capabilities", getter(&D::getCapabilities)},
            {"nodes", getter(&D::getNodes)},
            {"stereoCameraParameters", getter(&D::getStereoCameraParameters)},
    };
}

// The values that are Pointers are compared by name and size. The IMU record is compared as one
// value here, and its own properties have the separate table below.
PropertyChecks depthSampleChecks()
{
    using S = Depth::SampleData;
    return {
            {"confidenceMap", getter(&S::getConfidenceMap)},
            {"phaseMap", getter(&S::getPhaseMap)},
            {"depthMap", getter(&S::getDepthMap)},
            {"depthMapFloatingPoint", getter(&S::getDepthMapFloatingPoint)},
            {"vertices", getter(&S::getVertices)},
            {"verticesFloatingPoint", getter(&S::getVerticesFloatingPoint)},
            {"uvMap", getter(&S::getUvMap)},
            {"acceleration", getter(&S::getAcceleration)},
            {"stereoCameraParameters", getter(&S::getStereoCameraParameters)},
            {"captureConfiguration", getter(&S::getCaptureConfiguration)},
            {"captureConfigurationName", getter(&S::getCaptureConfigurationName)},
            {"timeOfCapture", getter(&S::getTimeOfCapture)},
            {"timeOfArrival", getter(&S::getTimeOfArrival)},
            {"droppedSampleCount", getter(&S::getDroppedSampleCount)},
            {"cumulativeDroppedSampleCount", getter(&S::getCumulativeDroppedSampleCount)},
            {"imuData", getter(&S::getImuData)},
            {"exposureHistogram", getter(&S::getExposureHistogram)},
            {"coordinateSystemType", getter(&S::getCoordinateSystemType)},
            {"activeLasers", getter(&S::getActiveLasers)},
    };
}

PropertyChecks imuDataChecks()
{
    using S = Depth::IMUData;
    return {
            {"dataType", getter(&S::getDataType)},
            {"values", getter(&S::getValues)},
            {"lastError", getter(&S::getLastError)},
            {"accuracy", getter(&S::getAccuracy)},
    };
}

// A name may occur in several tables, as timeOfArrival does, because the class is looked up first
// and the name only within its table.
PropertyChecks buttonEventChecks()
{
    using S = Depth::ButtonEventData;
    return {
            {"buttonID", getter(&S::getButtonID)},
            {"timeOfArrival", getter(&S::getTimeOfArrival)},
    };
}

PropertyChecks colorSampleChecks()
{
    using S = Color::SampleData;
    return {
            {"colorMap", getter(&S::getColorMap)},
            {"compressedData", getter(&S::getCompressedData)},
            {"captureConfiguration", getter(&S::getCaptureConfiguration)},
            {"timeOfCapture", getter(&S::getTimeOfCapture)},
            {"timeOfArrival", getter(&S::getTimeOfArrival)},
            {"droppedSampleCount", getter(&S::getDroppedSampleCount)},
            {"cumulativeDroppedSampleCount", getter(&S::getCumulativeDroppedSampleCount)},
    };
}

// As with the other samples, all entries are plain getters, so each write by name must be refused.
PropertyChecks audioSampleChecks()
{
    using S = Audio::SampleData;
    return {
            {"audioData", getter(&S::getAudioData)},
            {"captureConfiguration", getter(&S::getCaptureConfiguration)},
            {"timeOfCapture", getter(&S::getTimeOfCapture)},
            {"timeOfArrival", getter(&S::getTimeOfArrival)},
            {"droppedSampleCount", getter(&S::getDroppedSampleCount)},
            {"cumulativeDroppedSampleCount", getter(&S::getCumulativeDroppedSampleCount)},
    };
}

// The checks of each class an object of the kit can have as its own type.
const std::map<Type, PropertyChecks>& checksByType()
{
    // Built on the first call and then shared by all cases, so the type() calls run after the
    // program has started and not during static initialization. The key is an object's own type,
    // so a class without an entry here fails in checkEveryProperty().
    static const std::map<Type, PropertyChecks> all{
            {DepthNode::type(), depthNodeChecks()},
            {ColorNode::type(), colorNodeChecks()},
            {AudioNode::type(), audioNodeChecks()},
            {UnsupportedNode::type(), unsupportedNodeChecks()},
            {Context::type(), contextChecks()},
            {Device::type(), deviceChecks()},
            {Depth::SampleData::type(), depthSampleChecks()},
            {Depth::IMUData::type(), imuDataChecks()},
            {Depth::ButtonEventData::type(), buttonEventChecks()},
            {Color::SampleData::type(), colorSampleChecks()},
            {Audio::SampleData::type(), audioSampleChecks()},
    };
    return all;
}

// Runs the tables above on live objects and notes in checked the name of each class it met. The
// cases compare that set at their end, so an object that never turned up fails the case and does
// not pass unnoticed.
class PropertiesByName : public FirstEventCase
{
protected:
    PropertiesByName()
        : FirstEventCase(mainCameraAndUnsupportedFunction())
    {}

    // Checks every property the object's own type lists, in the list's order.
    void checkEveryProperty(const Interface& object)
    {
        // The parameter is a base handle, but getType() names the object's own class: a Device
        // passed in is checked with the device table.
        const Type type = object.getType();
        SCOPED_TRACE(type.name());
        checked.insert(type.name());
        const auto found = checksByType().find(type);
        // Ends the work on this object only, as an assertion returns from the function it stands
        // in. The caller goes on with its next object.
        ASSERT_NE(found, checksByType().end()) << "no checks for the class";
        const PropertyChecks& checks = found->second;
        const std::vector<PropertyBase> properties = type.getProperties();
        std::set<std::string> listed;
        for (const PropertyBase& property : properties) {
            const std::string name = property.name();
            SCOPED_TRACE(name);
            listed.insert(name);
            const auto check = checks.find(name);
            // Recorded without stopping, so one missing entry does not hide the results of the
            // properties after it.
            if (check == checks.end()) {
                ADD_FAILURE() << "no getter to compare the property with";
                continue;
            }
            check->second(object, property);
        }
        // The opposite direction: an entry whose property is no longer listed, for instance after
        // a rename, would otherwise never run and nobody would notice.
        for (const auto& [name, check] : checks)
            EXPECT_TRUE(listed.contains(name)) << name << " is not a listed property";
    }

    // A set, so a class met in both passes or on several objects counts once.
    std::set<std::string> checked;
};

// Twice: without control, when the node settings refuse their writes, and with control of every device,
// when the values written back are kept.
TEST_P(PropertiesByName, TheContextItsDevicesAndTheirNodesAnswerAsTheirMethods)
{
    // The pass without control has to come first, because nothing here gives control back once it
    // has been requested.
    for (const bool controlled : {false, true}) {
        SCOPED_TRACE(controlled ? "with control" : "without control");
        checkEveryProperty(context);
        for (Device& device : devices()) {
            // Requested before the device and its nodes are checked, so that the setters called
            // for them already run with control.
            if (controlled)
                context.requestControl(device);
            checkEveryProperty(device);
            for (const Node& node : nodesOf(device))
                checkEveryProperty(node);
        }
    }
    // Equality works both ways: it fails when a class was not reached and when an unexpected one
    // was.
    EXPECT_EQ(checked, (std::set<std::string>{"Kestravion.Context", "Kestravion.Device",
                                              "Kestravion.DepthNode", "Kestravion.ColorNode",
                                              "Kestravion.AudioNode", "Kestravion.UnsupportedNode"}));
}

// Inside the handlers, while the maps still hold the sample's frame.
TEST_P(PropertiesByName, SamplesTheirIMURecordsAndButtonEventsAnswerAsTheirMethods)
{
    const KitDepthConfiguration& depth = kitDepthConfigurations[kitDefaultDepthConfiguration[0]];
    // QVGA is 320 by 240 pixels, so the scene and the stream are given the same size.
    checkFirstSample(nodeOf<DepthNode>(), IMPL_TYPE_VIDEO_DEVICE,
                     rawDepthStream(depth.fourCC, 320, 240, kitDepthScene(FRAME_FORMAT_QVGA)),
                     [&](DepthNode::NewSampleReceived2Data& data) {
                         checkEveryProperty(data.sampleData);
                         // The IMU record is reached through the sample, so it is checked in the
                         // same handler call.
                         checkEveryProperty(data.sampleData.getImuData());
                     });
    const std::vector<std::uint8_t> frame = yuy2Frame(ColorBars(640, 480));
    // The generator keeps its own copy of the frame and returns the same bytes whatever its
    // arguments are.
    checkFirstSample(
            nodeOf<ColorNode>(), IMPL_TYPE_VIDEO_DEVICE, [frame](int, long long) { return frame; },
            [&](ColorNode::NewSampleReceived2Data& data) { checkEveryProperty(data.sampleData); });
    checkFirstSample(nodeOf<AudioNode>(), IMPL_TYPE_AUDIO_DEVICE, pcmStream(48000, 2),
                     [&](AudioNode::NewSampleReceived2Data& data) { checkEveryProperty(data.sampleData); });
    // A button press is no sample, so the event to wait for is named by a pointer to its accessor.
    checkFirstEvent(nodeOf<DepthNode>(), &DepthNode::buttonPressedEvent, IMPL_TYPE_VIDEO_DEVICE,
                    framesPressingButton2(),
                    [&](DepthNode::ButtonPressedData& data) { checkEveryProperty(data.buttonEventData); });
    // Assumes that the handlers have run by the time the calls above return; a handler that never
    // ran leaves its class out of the set.
    EXPECT_EQ(checked, (std::set<std::string>{"Kestravion.Depth.SampleData", "Kestravion.Depth.IMUData",
                                              "Kestravion.Color.SampleData", "Kestravion.Audio.SampleData",
                                              "Kestravion.Depth.ButtonEventData"}));
}

// A typed handle calls its declaring class's methods on the object it is given: on an object of another class
// it raises std::bad_cast, on an unset one the declaring class's unset-handle refusal.
TEST_P(PropertiesByName, ATypedHandleRefusesAnObjectOfAnotherClassAndAnUnsetOne)
{
    const Property<int> filter(DepthNode::type().getProperty("filter2Parameter1"));
    // The calls below are about the object passed in, so the property handle itself has to be set,
    // or they would fail for another reason.
    ASSERT_TRUE(filter.isSet());
    const Device device = devices().front();
    EXPECT_THROW(filter.getValue(device), std::bad_cast);
    // The value does not matter, since the object must be refused before any setter sees it.
    EXPECT_THROW(filter.setValue(device, 3), std::bad_cast);
    EXPECT_THROW(filter.isReadOnly(device), std::bad_cast);
    const Outcome unset{"InvalidOperationException", "", "DepthNode handle is unset"};
    // The object passed is an unset Interface, yet the text names DepthNode, the class the
    // property was looked up on.
    EXPECT_EQ(outcomeOf([&] { filter.getValue(Interface()); }), unset);
    EXPECT_EQ(outcomeOf([&] { filter.setValue(Interface(), 3); }), unset);
    EXPECT_EQ(outcomeOf([&] { filter.isReadOnly(Interface()); }), unset);
}

KESTRAVION_TWO_MODES(PropertiesByName);

} // namespace
} // namespace Kestravion::Test
