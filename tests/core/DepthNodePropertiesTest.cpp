// The depth node's properties and sample delivery over the camera kit's depth plug-in: every node-wide
// setter's support, range and equal-value rules as one table, the order of the checks, read-only tests,
// per-context switches and their union, a removed node, and a delivered QVGA sample as the context's client
// reads it.
#include <Kestravion/DepthNode.h>

#include "core/DepthNodes.h"
#include "core/SharedMemoryScope.h"
#include "core/nodes/DepthSampleLayout.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using Core::DepthSetting;
using S = DepthSetting;

// Looks a kit camera up by name and returns a reference into the kit's own table. An unknown name
// throws, so a misspelt row fails its test and does not quietly run on another camera.
const KitCamera& camera(std::string_view name)
{
    for (const KitCamera& one : kitCameras) {
        if (one.name == name)
            return one;
    }
    throw std::invalid_argument(std::string(name));
}

// Turns the context's address into text, which serves as its identity in recorded targets. It is
// only good for comparing contexts that are alive at the same time.
std::string contextText(Core::ContextServer* context)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(context));
}

// Keeps whom each property change went to ("name" to all, "name@context" to one), and delivers samples as
// the node does rather than as the configuration tests' stand-in.
class PropertyNode : public TestDepthNode
{
public:
    using TestDepthNode::TestDepthNode;

    int configureDataBuffer(Core::ContextServer* context) override
    {
        // The qualified call skips the override in TestDepthNode, so the size comes from the
        // node's own calculation. The QVGA test relies on it when it expects 3686400 bytes.
        return DepthNodeServer::configureDataBuffer(context);
    }

    PropertyChanges targets;

protected:
    // A null onlyTo means that the change goes to every context and is noted by its bare name;
    // otherwise the address of the one receiver is appended. Tests compare these texts to tell a
    // node-wide change from a switch.
    void raisePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                              Core::ContextServer* onlyTo) override
    {
        // The base version still runs, so the changes record of TestDepthNode and the delivery to
        // the contexts work as they do without this class.
        TestDepthNode::raisePropertyChanged(sender, type, property, onlyTo);
        targets.add(onlyTo ? std::string(property) + "@" + contextText(onlyTo) : property);
    }
};

// Two contexts share one node: controller is given control over it, other is only registered.
// Tests use the pair to tell apart what needs control and what does not.
class DepthPropertiesTest : public CameraKitTest
{
protected:
    // The contexts are disposed while the node is still open, and the node is closed last. It may
    // be null if a test ended before open() was called.
    ~DepthPropertiesTest() override
    {
        for (NotedContext* context : {&controller, &other})
            context->dispose();
        if (node)
            node->close();
    }

    // Can be called repeatedly within a test: the previous node is closed first and a new one is
    // made with default values, while the two contexts live on and are registered again.
    void open(const KitCamera& kitCamera = mainCamera)
    {
        if (node)
            node->close();
        node = Utils::makeCounted<PropertyNode>(kitCamera);
        node->open();
        controller.registerNode(node.get());
        controller.requestControl(node.get(), 0);
        other.registerNode(node.get());
        // Opening and taking control may leave entries in both records. Emptying them here lets a
        // test compare with exactly the changes it causes itself.
        node->changes.take();
        node->targets.take();
    }

    std::string at(NotedContext& context) { return "@" + contextText(&context); }

    // Declared before the node and the contexts, so it is built first and, as members are
    // destroyed in reverse order, outlives them.
    SharedMemoryScope sharedMemory;
    Utils::SmartPtr<PropertyNode> node;
    NotedContext controller;
    NotedContext other;
};

// Stored expects a new value and one change, Unchanged a call that succeeds without either, and
// the others a failure that leaves the node as it was.
enum class Outcome
{
    Stored,
    Unchanged,
    Range,
    PowerOfTwo,
    // This and InvalidOperation carry the same kind of message, "... is not supported by this
    // device", but differ in the exception type, and which of the two a setting throws is part of
    // what the table pins down.
    NotSupported,
    InvalidOperation
};

struct SetterRow
{
    std::string_view camera;
    DepthSetting setting;
    // A double holds every 32-bit integer and every float exactly, so one column serves all
    // setting types, with 0 and 1 for the switches, and results can be compared without a
    // tolerance.
    double value;
    Outcome outcome;
    // Stays empty for the rows that expect no failure.
    std::string message = {};
};

// Every ordered comparison with NaN is false, so a range test that only asks whether a value is
// too small or too large would let it through. The table expects it to be refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Each row runs on a new node, so an Unchanged row names the default, such as 16384 for
// Filter1Parameter1. Some refused values print like the bound itself: floats near 100 are about
// 0.0000076 apart, so 100.00001F is a value just above 100 and still reads "asked 100". For
// HighSensitivityModeParameter2 the range is tested before the power of two: 17 breaks both rules
// and reports the range, while 6 and 12 lie within 2 to 16 and reach the second test.
// CoordinateSystemType has no range, so even INT_MIN is stored.
const SetterRow setterRows[] = {
        {"main", S::Filter1Parameter1, 0, Outcome::Stored},
        {"main", S::Filter1Parameter1, 32000, Outcome::Stored},
        {"main", S::Filter1Parameter1, 16384, Outcome::Unchanged},
        {"main", S::Filter1Parameter1, 32001, Outcome::Range,
         "out of range (min: 0, max: 32000, step: 1): asked 32001"},
        {"main", S::Filter1Parameter1, -1, Outcome::Range,
         "out of range (min: 0, max: 32000, step: 1): asked -1"},
        {"main", S::Filter1Parameter1, INT_MIN, Outcome::Range,
         "out of range (min: 0, max: 32000, step: 1): asked -2147483648"},
        {"main", S::Filter1Parameter2, INT_MAX, Outcome::Range,
         "out of range (min: 0, max: 100000, step: 1): asked 2147483647"},
        {"main", S::Filter2Parameter1, 0, Outcome::Range, "out of range (min: 1, max: 8, step: 1): asked 0"},
        {"main", S::Filter2Parameter1, 9, Outcome::Range, "out of range (min: 1, max: 8, step: 1): asked 9"},
        {"main", S::Filter9Parameter1, 0, Outcome::Range,
         "out of range (min: 1, max: 100, step: 1): asked 0"},
        {"main", S::Filter9Parameter1, 101, Outcome::Range,
         "out of range (min: 1, max: 100, step: 1): asked 101"},
        // The float nearest to 0.01 lies below the double bound, yet prints as 0.01.
        {"main", S::Filter9Parameter2, 0.01F, Outcome::Range,
         "out of range (min: 0.01, max: 100, step: 1): asked 0.01"},
        {"main", S::Filter9Parameter2, 0.0100001F, Outcome::Stored},
        {"main", S::Filter9Parameter2, 100, Outcome::Unchanged},
        {"main", S::Filter9Parameter2, 100.00001F, Outcome::Range,
         "out of range (min: 0.01, max: 100, step: 1): asked 100"},
        {"main", S::Filter9Parameter2, nan, Outcome::Range,
         "out of range (min: 0.01, max: 100, step: 1): asked nan"},
        {"main", S::Filter9Parameter4, infinity, Outcome::Range,
         "out of range (min: 0.01, max: 2, step: 1): asked inf"},
        {"main", S::Filter9Parameter3, 15, Outcome::Unchanged},
        {"main", S::Filter9Parameter3, 15.5, Outcome::Range,
         "out of range (min: 0.01, max: 15, step: 1): asked 15.5"},
        {"main", S::Filter3Parameter1, 0, Outcome::Stored},
        {"main", S::Filter3Parameter1, 1, Outcome::Stored},
        {"main", S::Filter3Parameter1, -0.1F, Outcome::Range,
         "out of range (min: 0, max: 1, step: 1): asked -0.1"},
        {"main", S::Filter3Parameter2, 1.5F, Outcome::Range,
         "out of range (min: 0, max: 1, step: 1): asked 1.5"},
        {"main", S::Filter3Parameter3, 32000, Outcome::Unchanged},
        {"main", S::Filter3Parameter3, 4000, Outcome::Stored},
        {"main", S::Filter4Parameter1, 1638, Outcome::Unchanged},
        {"main", S::Filter8Parameter1, 32001, Outcome::Range,
         "out of range (min: 0, max: 32000, step: 1): asked 32001"},
        {"main", S::CoordinateSystemType, INT_MIN, Outcome::Stored},
        {"main", S::CoordinateSystemType, INT_MAX, Outcome::Stored},
        {"main", S::CoordinateSystemType, 0, Outcome::Unchanged},
        {"main", S::EnableFilter9, 1, Outcome::Stored},
        {"main", S::EnableDenoising, 0, Outcome::Unchanged},
        {"main", S::ConfidenceThreshold, 32768, Outcome::Range,
         "out of range (min: 0, max: 32767, step: 1): asked 32768"},
        {"narrowconfidence", S::ConfidenceThreshold, 99, Outcome::Range,
         "out of range (min: 100, max: 2000, step: 1): asked 99"},
        {"narrowconfidence", S::ConfidenceThreshold, 100, Outcome::Stored},
        {"narrowconfidence", S::ConfidenceThreshold, 2000, Outcome::Stored},
        {"narrowconfidence", S::ConfidenceThreshold, 2001, Outcome::Range,
         "out of range (min: 100, max: 2000, step: 1): asked 2001"},
        {"main", S::IlluminationLevel, 50, Outcome::NotSupported,
         "IlluminationLevel is not supported by this device"},
        {"illumination", S::IlluminationLevel, 0, Outcome::Range,
         "out of range (min: 1, max: 100, step: 1): asked 0"},
        {"illumination", S::IlluminationLevel, 101, Outcome::Range,
         "out of range (min: 1, max: 100, step: 1): asked 101"},
        {"illumination", S::IlluminationLevel, 100, Outcome::Unchanged},
        {"illumination", S::IlluminationLevel, 1, Outcome::Stored},
        {"main", S::_noFan, 1, Outcome::InvalidOperation, "_noFan is not supported by this device"},
        {"nofan", S::_noFan, 1, Outcome::Stored},
        {"nofan", S::_noFan, 0, Outcome::Unchanged},
        {"main", S::HighSensitivityMode, 1, Outcome::NotSupported,
         "HighSensitivityMode is not supported by this device"},
        {"main", S::HighSensitivityModeParameter1, 1, Outcome::InvalidOperation,
         "HighSensitivityModeParameter1 is not supported by this device"},
        {"main", S::HighSensitivityModeParameter2, 8, Outcome::InvalidOperation,
         "HighSensitivityModeParameter2 is not supported by this device"},
        {"highsensitivity", S::HighSensitivityMode, 3, Outcome::Range,
         "out of range (min: 0, max: 2, step: 1): asked 3"},
        {"highsensitivity", S::HighSensitivityMode, -1, Outcome::Range,
         "out of range (min: 0, max: 2, step: 1): asked -1"},
        {"highsensitivity", S::HighSensitivityMode, 2, Outcome::Stored},
        {"highsensitivity", S::HighSensitivityModeParameter1, 65536, Outcome::Range,
         "out of range (min: 0, max: 65535, step: 1): asked 65536"},
        {"highsensitivity", S::HighSensitivityModeParameter2, 1, Outcome::Range,
         "out of range (min: 2, max: 16, step: 1): asked 1"},
        {"highsensitivity", S::HighSensitivityModeParameter2, 17, Outcome::Range,
         "out of range (min: 2, max: 16, step: 1): asked 17"},
        {"highsensitivity", S::HighSensitivityModeParameter2, 6, Outcome::PowerOfTwo,
         "6 is not a power of two"},
        {"highsensitivity", S::HighSensitivityModeParameter2, 12, Outcome::PowerOfTwo,
         "12 is not a power of two"},
        {"highsensitivity", S::HighSensitivityModeParameter2, 2, Outcome::Stored},
        {"highsensitivity", S::HighSensitivityModeParameter2, 16, Outcome::Stored},
        {"highsensitivity", S::HighSensitivityModeParameter2, 4, Outcome::Unchanged},
};

TEST_F(DepthPropertiesTest, EachNodeWideSetterTestsSupportAndRangeAndStoresOnlyAChange)
{
    for (const SetterRow& row : setterRows) {
        const Core::DepthSettingRow& setting = Core::depthSettingRow(row.setting);
        SCOPED_TRACE(std::string(row.camera) + " " + setting.property + " " + std::to_string(row.value));
        // A new node for every row keeps a stored value from becoming the starting point of the
        // next one.
        open(camera(row.camera));
        // Read through the same generic access as the setter, so the failing rows can show that
        // the old value survived.
        const double before = node->getSetting(&controller, row.setting);
        const std::size_t copies = node->processor().fullCount();
        // Wrapped so that the same call can be made directly or handed to expectFailure; every
        // branch below runs it once.
        auto set = [&] { node->setSetting(&controller, row.setting, row.value); };
        switch (row.outcome) {
        case Outcome::Stored:
        case Outcome::Unchanged:
            set();
            break;
        case Outcome::Range:
            // The setting's property name is expected twice: within the message and as the name of
            // the offending argument.
            expectFailure<ArgumentException>(set, argumentMessage(setting.property, row.message),
                                             setting.property);
            break;
        case Outcome::PowerOfTwo:
            // The name is written out because only this setting has the power-of-two rule.
            expectFailure<ArgumentException>(set,
                                             argumentMessage("HighSensitivityModeParameter2", row.message),
                                             "HighSensitivityModeParameter2");
            break;
        case Outcome::NotSupported:
            expectFailure<NotSupportedException>(set, row.message);
            break;
        case Outcome::InvalidOperation:
            expectFailure<InvalidOperationException>(set, row.message);
            break;
        }
        // A refused value and an equal one must leave the same traces, namely none: the old value,
        // no change raised and no copy handed to the processor.
        if (row.outcome != Outcome::Stored) {
            EXPECT_EQ(node->getSetting(&controller, row.setting), before);
            EXPECT_TRUE(node->changes.take().empty());
            EXPECT_EQ(node->processor().fullCount(), copies);
            continue;
        }
        // An exact comparison works for the float settings too: the rows that store a fraction use
        // float literals, so nothing is lost on the way through the node's float.
        EXPECT_EQ(node->getSetting(&controller, row.setting), row.value);
        // The bare name, without "@" and an address, shows that the change went to all contexts
        // and was raised once.
        EXPECT_EQ(node->targets.take(), std::vector<std::string>{setting.property});
        // Only settings marked this way are passed on to the processor, so for the others no copy
        // is expected here.
        if (setting.refresh) {
            // One copy, carrying the new value.
            ASSERT_EQ(node->processor().fullCount(), copies + 1);
            // A local copy, because field() hands out a pointer into the object it is given; the
            // object has to live until the value has been read.
            DepthProcessorData copy = *node->processor().lastFull();
            void* field = setting.field(copy);
            double carried = 0.0;
            // The pointer carries no type, so the setting's own type decides how many bytes are
            // read and how. A new SettingType needs its case here, or carried stays 0.
            switch (setting.type) {
            case Core::SettingType::Bool:
                carried = *static_cast<bool*>(field) ? 1.0 : 0.0;
                break;
            case Core::SettingType::Int:
                carried = *static_cast<std::int32_t*>(field);
                break;
            case Core::SettingType::Float:
                carried = *static_cast<float*>(field);
                break;
            }
            EXPECT_EQ(carried, row.value);
        }
    }
}

TEST_F(DepthPropertiesTest, TheIlluminationLevelReachesTheCameraBeforeItIsStored_AndAFailureKeepsTheOldOne)
{
    open(camera("illumination"));
    // Calls made while the node was opened would otherwise be counted below.
    NodeScript::clearCalls();
    node->setIlluminationLevel(&controller, 40);
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::SetIlluminationLevel).size(), 1u);
    EXPECT_EQ(node->getIlluminationLevel(&controller), 40);
    // From here on the camera refuses the write; the 40 set above is the value that has to
    // survive.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::SetIlluminationLevel,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "the camera refused"));
    // Drops the change raised for 40, so that the empty record at the end speaks for the refused
    // 60 alone.
    node->changes.take();
    expectFailure<IOException>([&] { node->setIlluminationLevel(&controller, 60); }, "the camera refused");
    // Had the node stored the value before writing it to the camera, this would read 60.
    EXPECT_EQ(node->getIlluminationLevel(&controller), 40);
    EXPECT_TRUE(node->changes.take().empty());
}

struct OrderRow
{
    const char* name;
    std::string_view camera;
    // Selects the caller: controller if true, other, which has no control, if false.
    bool controlling;
    DepthSetting setting;
    double value;
    std::string message;
};

// Shared by the rows below and by the switch test, which expects the same text from a node-wide
// setter.
const std::string noControl = "context does not have control over the node, please use "
                              "Kestravion::Context::requestControl() before using this functionality";

// Each row breaks more than one rule at once or, with 16384, asks for the value already stored,
// and the message tells which check answered first. In the first row the caller has no control,
// the main camera has no illumination level and 0 is below its minimum of 1, yet only the missing
// control is reported.
const OrderRow orderRows[] = {
        {"control before support and range", "main", false, S::IlluminationLevel, 0, noControl},
        {"control before an equal value", "main", false, S::Filter1Parameter1, 16384, noControl},
        {"control before range", "main", false, S::ConfidenceThreshold, -5, noControl},
        {"support before range", "main", true, S::IlluminationLevel, 0,
         "IlluminationLevel is not supported by this device"},
        {"support before the power of two", "main", true, S::HighSensitivityModeParameter2, 6,
         "HighSensitivityModeParameter2 is not supported by this device"},
};

TEST_F(DepthPropertiesTest, ChecksRunInTheOrderExistenceControlSupportRange)
{
    for (const OrderRow& row : orderRows) {
        SCOPED_TRACE(row.name);
        open(camera(row.camera));
        NotedContext& caller = row.controlling ? controller : other;
        // The rows end in different exception types, so the common base is caught and the message
        // alone is compared.
        try {
            node->setSetting(&caller, row.setting, row.value);
            // Reached only if the setter returned; ADD_FAILURE records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.getMessage(), row.message);
        }
    }
    // A removed node answers its removal first.
    open();
    node->close();
    // This call is wrong in every respect: other has no control, the main camera lacks the setting
    // and 0 is out of range. The removal still answers first.
    expectFailure<InvalidOperationException>([&] { node->setSetting(&other, S::IlluminationLevel, 0); },
                                             "The node no longer exists");
}

TEST_F(DepthPropertiesTest, ReadOnlyTestsFollowRemovalSupportAndControl)
{
    open();
    EXPECT_FALSE(node->filter1Parameter1IsReadOnly(&controller));
    EXPECT_TRUE(node->filter1Parameter1IsReadOnly(&other));
    // Having control does not help where the device lacks the setting: unsupported means read-only
    // for everyone.
    EXPECT_TRUE(node->illuminationLevelIsReadOnly(&controller));
    EXPECT_TRUE(node->_noFanIsReadOnly(&controller));
    // The two switches below are writable as soon as the device supports them.
    EXPECT_FALSE(node->enableUvMapIsReadOnly(&controller));
    EXPECT_FALSE(node->enableAccelerometerIsReadOnly(&controller));
    open(camera("nouv"));
    EXPECT_TRUE(node->enableUvMapIsReadOnly(&controller));
    expectFailure<InvalidOperationException>([&] { node->setEnableUvMap(&controller, true); },
                                             "EnableUvMap is not supported by this device");
    // Reading an unsupported switch gives false and does not throw, unlike writing it.
    EXPECT_FALSE(node->getEnableUvMap(&controller));
    open(camera("bare"));
    EXPECT_TRUE(node->enableAccelerometerIsReadOnly(&controller));
    // The caller has no control here, and still the missing support is what it hears, since a
    // switch does not ask for control.
    expectFailure<NotSupportedException>([&] { node->setEnableAccelerometer(&other, true); },
                                         "EnableAccelerometer is not supported by this device");
    open(camera("accelerometer2"));
    // The same caller succeeds once the camera has the sensor, which shows that the refusal above
    // was about the device alone.
    node->setEnableAccelerometer(&other, true);
    EXPECT_TRUE(node->getEnableAccelerometer(&other));
}

TEST_F(DepthPropertiesTest, ASwitchNeedsNoControlAndReachesTheCallerOnly)
{
    open();
    node->setEnableDepthMap(&other, true);
    // The appended address proves that the change was addressed to the caller and not sent to
    // everyone.
    EXPECT_EQ(node->targets.take(), std::vector<std::string>{"enableDepthMap" + at(other)});
    EXPECT_TRUE(node->getEnableDepthMap(&other));
    // The switch is kept per context, so turning it on for one leaves the other as it was.
    EXPECT_FALSE(node->getEnableDepthMap(&controller));
    ASSERT_TRUE(node->processor().lastRefresh());
    // The same value again: nothing sent, nothing raised.
    const std::size_t copies = node->processor().fullCount();
    node->setEnableDepthMap(&other, true);
    EXPECT_TRUE(node->targets.take().empty());
    EXPECT_EQ(node->processor().fullCount(), copies);
    // The counterpart: the same context that may flip its own switches is refused a setting that
    // affects the whole node.
    expectFailure<UnauthorizedAccessException>([&] { node->setConfidenceThreshold(&other, 70); }, noControl);
}

// What the contexts hear: a node-wide setting every context that listens, a switch its caller alone, the
// two flag-0 settings no one, and a context that stopped listening nothing more.
TEST_F(DepthPropertiesTest, AChangeReachesTheContextsThatListen_ASwitchItsCallerOnly_AFlagZeroOneNoOne)
{
    open();
    // Being registered is not enough to hear changes, so both contexts subscribe first.
    for (NotedContext* context : {&controller, &other})
        context->listenTo(*node);
    // Builds the expected list with exactly one entry, so a change delivered twice would fail as
    // well.
    const auto heard = [](const char* property) {
        return std::vector<std::string>{changeText(DepthNode::type(), property)};
    };

    node->setConfidenceThreshold(&controller, 70);
    // take() also empties the context, so each step below sees only what it caused.
    EXPECT_EQ(heardChanges(controller.take()), heard("confidenceThreshold"));
    EXPECT_EQ(heardChanges(other.take()), heard("confidenceThreshold"));

    node->setEnableDepthMap(&other, true);
    EXPECT_TRUE(heardChanges(controller.take()).empty());
    EXPECT_EQ(heardChanges(other.take()), heard("enableDepthMap"));

    // Drops the targets of the two changes above; the loop compares the whole record.
    node->targets.take();
    for (const DepthSetting quiet : {S::Filter3Parameter2, S::Filter3Parameter3}) {
        const Core::DepthSettingRow& setting = Core::depthSettingRow(quiet);
        SCOPED_TRACE(setting.property);
        // Picks a value that differs from the current one, since an equal value would raise
        // nothing and prove nothing. Both 0.5 and 0.25 are exact in a float, so the comparison
        // after the setter holds.
        const double wanted = node->getSetting(&controller, quiet) == 0.5 ? 0.25 : 0.5;
        // Filter3Parameter3 has a far wider range than 0 to 1, so its value is scaled: 0.5 becomes
        // 4000. Filter3Parameter2 ends at 1 and keeps the fraction.
        const double value = quiet == S::Filter3Parameter3 ? wanted * 8000 : wanted;
        node->setSetting(&controller, quiet, value);
        EXPECT_EQ(node->getSetting(&controller, quiet), value);
        // The node does raise the change, which is why the contexts are checked separately: it is
        // the delivery that is held back.
        EXPECT_EQ(node->targets.take(), std::vector<std::string>{setting.property}) << "raised, to no one";
        EXPECT_TRUE(controller.take().empty());
        EXPECT_TRUE(other.take().empty());
    }

    // Only other unsubscribes. The controller still hears the next change, so the silence of other
    // is not due to a change that was never raised.
    node->enableEvent(InterfaceEvents::PropertyChangedEvent::eventID, &other, false);
    node->setFilter1Parameter1(&controller, 100);
    EXPECT_EQ(heardChanges(controller.take()), heard("filter1Parameter1"));
    EXPECT_TRUE(other.take().empty());
}

TEST_F(DepthPropertiesTest, TwoStreamingContextsUniteTheirMaps)
{
    open();
    node->setEnableDepthMap(&controller, true);
    node->setEnableDepthMap(&other, true);
    node->setDepthMap3Planes(&other, true);
    node->setEnableConfidenceMap(&other, true);
    node->setEnableUvMap(&controller, true);
    node->startStreaming(&controller);
    node->startStreaming(&other);
    // Set after both streams have started: this change makes the node send new settings to the
    // processor, and the union below is read from them.
    node->setEnableVerticesFloatingPoint(&controller, true);
    // Taken by value, so the later refresh cannot alter what is checked here.
    const EnabledOutputMaps maps = node->processor().lastRefresh()->enabledOutputMaps;
    // Both contexts asked for the depth map; the planar vertices and the confidence come from
    // other, the UV map and the floating-point vertices from the controller.
    EXPECT_TRUE(maps.doDepthmap);
    EXPECT_TRUE(maps.doVerticesPlanar);
    EXPECT_TRUE(maps.doConfidence);
    EXPECT_TRUE(maps.doUVMap);
    EXPECT_TRUE(maps.doVerticesFP);
    EXPECT_FALSE(maps.doPhasemap);
    // The three planes set doVerticesPlanar and leave this separate flag alone.
    EXPECT_FALSE(maps.doVertices);
    // A context that stops takes its maps out of the union.
    node->stopStreaming(&other);
    // A new switch brings about another refresh, whose maps can then be compared with those from
    // before the stop.
    node->setEnablePhaseMap(&controller, true);
    const EnabledOutputMaps after = node->processor().lastRefresh()->enabledOutputMaps;
    // The confidence map was wanted by other alone, so it goes with it, as do the planar vertices.
    EXPECT_FALSE(after.doConfidence);
    EXPECT_FALSE(after.doVerticesPlanar);
    EXPECT_TRUE(after.doPhasemap);
    node->stopStreaming(&controller);
}

TEST_F(DepthPropertiesTest, ARemovedNodeRefusesEveryOperationAndIsReadOnly)
{
    open();
    node->close();
    // Getters refuse as well, both for a node-wide setting and for a per-context switch.
    expectFailure<InvalidOperationException>([&] { node->getFilter1Parameter1(&controller); },
                                             "The node no longer exists");
    expectFailure<InvalidOperationException>([&] { node->getEnableDepthMap(&controller); },
                                             "The node no longer exists");
    expectFailure<InvalidOperationException>([&] { node->setEnableDepthMap(&controller, true); },
                                             "The node no longer exists");
    // The read-only tests answer true where the getters throw, so a caller may ask them at any
    // time, even after the removal.
    EXPECT_TRUE(node->filter1Parameter1IsReadOnly(&controller));
    EXPECT_TRUE(node->enableDepthMapIsReadOnly(&controller));
}

// --- Delivery ---

struct SampleNotice
{
    // The array index follows the order on the wire; the QVGA test uses index 2 for the depth map.
    WireReference maps[7]; // confidence, phase, depth, floating-point depth, vertices, fp vertices, UV
    DepthNodeValues::Acceleration acceleration;
    StereoCameraParameters stereo;
    DepthNodeValues::Configuration configuration;
    std::uint64_t timeOfCapture = 0;
    std::uint64_t timeOfArrival = 0;
};

// Decodes the depth sample events among a context's payloads and skips all others, so the result
// may be empty. The reader only moves forward, so the fields have to be read in exactly the order
// in which they were written; one read too few or out of place would shift everything behind it.
std::vector<SampleNotice> depthSamples(const std::vector<std::vector<unsigned char>>& payloads)
{
    std::vector<SampleNotice> samples;
    for (const auto& payload : payloads) {
        Utils::BinaryReader reader = readerOf(payload);
        // Reading the head also moves the reader to the first map reference.
        if (readHead(reader) != DepthNode::NewSampleReceivedEvent::eventID)
            continue;
        SampleNotice sample;
        for (WireReference& map : sample.maps)
            map = WireReference::read(reader);
        sample.acceleration = KVR::readValue<DepthNodeValues::Acceleration>(reader);
        sample.stereo = KVR::readValue<StereoCameraParameters>(reader);
        sample.configuration = KVR::readValue<DepthNodeValues::Configuration>(reader);
        sample.timeOfCapture = reader.readULong();
        sample.timeOfArrival = reader.readULong();
        samples.push_back(sample);
    }
    return samples;
}

TEST_F(DepthPropertiesTest, AQvgaSampleReachesEachContextWithTheMapsItChose)
{
    open();
    // Only the controller chooses a map and the accelerometer; other chooses nothing and serves as
    // the comparison throughout the test.
    node->setEnableDepthMap(&controller, true);
    node->setEnableAccelerometer(&controller, true);
    const ExtrinsicParameters extrinsics(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    for (NotedContext* context : {&controller, &other}) {
        // The kit's plug-in reports QVGA before any configuration reached it.
        EXPECT_EQ(node->configureDataBuffer(context), 3686400);
        // The hold lasts to the end of the loop body and so is over before deliver() is called for
        // this context.
        Core::DataBufferHold<Core::DepthNodeServer::DataBuffer> hold(*node, context);
        Core::DepthNodeServer::DataBuffer& buffer = *hold.buffer();
        buffer.sharedMemoryId = 0x77;
        buffer.bufferIndex = 2;
        buffer.bufferSize = 3686400;
        buffer.notReady = false;
        buffer.acceleration = ROM::AccelerometerData(0.5F, -1.0F, 9.5F);
        buffer.stereoCameraParameters.extrinsics = extrinsics;
        buffer.timeOfCapture = 100;
        buffer.timeOfArrival = 200;
        // Made under the active configuration's size, as the processor notes it.
        buffer.width = 320;
        buffer.height = 240;
        // Both contexts get the same buffer contents, run state and events, so whatever differs in
        // their samples comes from the switches.
        context->setRunning(true);
        for (std::int32_t event :
             {DepthNode::NewSampleReceivedEvent::eventID, DepthNode::NewSampleReceived2Event::eventID})
            node->enableEvent(event, context, true);
    }
    node->deliver(&controller);
    node->deliver(&other);
    const auto chosen = controller.take();
    const auto nothing = other.take();
    EXPECT_EQ(countEvents(chosen, DepthNode::NewSampleReceived2Event::eventID), 1u);
    EXPECT_EQ(countEvents(nothing, DepthNode::NewSampleReceived2Event::eventID), 1u);
    const std::vector<SampleNotice> withDepth = depthSamples(chosen);
    const std::vector<SampleNotice> without = depthSamples(nothing);
    ASSERT_EQ(withDepth.size(), 1u);
    ASSERT_EQ(without.size(), 1u);
    // 76800 pixels. The whole buffer of 3686400 bytes is 48 times that.
    constexpr int n = 320 * 240;
    for (int map = 0; map < 7; ++map) {
        // Only index 2, the depth map, is set for the controller. The other context still gets its
        // sample, but with no map in it.
        EXPECT_EQ(withDepth[0].maps[map].set, map == 2) << map;
        EXPECT_FALSE(without[0].maps[map].set) << map;
    }
    // The depth map starts 34 bytes per pixel into the buffer, at 34 * 76800 = 2611200, and takes
    // two bytes per pixel, 153600 in all.
    EXPECT_EQ(withDepth[0].maps[2].offset, 30 * n + 4 * n);
    EXPECT_EQ(withDepth[0].maps[2].size, 2 * n);
    // The buffer's acceleration is passed on as it is; Y is not negated again on delivery.
    EXPECT_EQ(withDepth[0].acceleration, DepthNodeValues::Acceleration(0.5F, -1.0F, 9.5F));
    // The buffer of other holds the same reading, but this context never enabled the accelerometer
    // and therefore gets zeros.
    EXPECT_EQ(without[0].acceleration, DepthNodeValues::Acceleration(0.0F, 0.0F, 0.0F));
    // The default left-handed system.
    EXPECT_EQ(without[0].stereo.extrinsics, ExtrinsicParameters(1, 2, 3, -4, -5, -6, 7, 8, 9, 10, -11, 12));
    EXPECT_EQ(withDepth[0].configuration, node->getConfiguration(&controller));
    EXPECT_EQ(withDepth[0].timeOfCapture, 100u);
    EXPECT_EQ(withDepth[0].timeOfArrival, 200u);
    // A buffer marked not ready delivers nothing, nor one made under another size than the active
    // configuration's (a frame of the stream before a switch).
    for (const auto& [notReady, width, height] :
         {std::tuple{true, 320, 240}, {false, 240, 160}, {false, 320, 120}}) {
        {
            // The extra block ends the hold before deliver() runs. Each case has one reason to be
            // refused: the first has the right size but is not ready, the last differs from
            // 320x240 in its height alone.
            Core::DataBufferHold<Core::DepthNodeServer::DataBuffer> hold(*node, &other);
            hold.buffer()->notReady = notReady;
            hold.buffer()->width = width;
            hold.buffer()->height = height;
        }
        node->deliver(&other);
        // The context was emptied by take() above, so any event at all would show here.
        EXPECT_EQ(other.count(), 0u) << width << "x" << height;
    }
}

TEST_F(DepthPropertiesTest, AFrameThatHidesAPressRaisesAPressAndARelease_AndTheSameReportNothing)
{
    open();
    other.setRunning(true);
    for (std::int32_t event :
         {DepthNode::ButtonPressedEvent::eventID, DepthNode::ButtonReleasedEvent::eventID})
        node->enableEvent(event, &other, true);
    std::vector<Meta::ButtonData> buttons(5);
    // The count is two ahead of what the node knew while the button's state is the same, which
    // means that a press and a release took place between two frames.
    buttons[3].pressCount = 2;
    node->updateButtons(buttons, 500);
    // The events are waited for, since they need not have arrived when updateButtons() returns.
    ASSERT_TRUE(eventually([&] { return other.count() >= 2; }));
    const auto pair = other.take();
    EXPECT_EQ(countEvents(pair, DepthNode::ButtonPressedEvent::eventID), 1u);
    EXPECT_EQ(countEvents(pair, DepthNode::ButtonReleasedEvent::eventID), 1u);
    // The same counts again are a difference of zero, so no event may follow.
    node->updateButtons(buttons, 600);
    // One more press with the state unchanged raises nothing, but is remembered.
    buttons[3].pressCount = 3;
    node->updateButtons(buttons, 700);
    // Again a single step, from 3 to 4. Had the 3 not been remembered, the node would see two
    // steps, from 2 to 4, and raise another pair.
    buttons[3].pressCount = 4;
    node->updateButtons(buttons, 800);
    EXPECT_EQ(other.count(), 0u);
}

} // namespace
} // namespace Kestravion::Test
