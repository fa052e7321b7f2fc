// The depth node server's configurations over the kit's depth plug-in: the default at open, switches by
// values and by name with their announcements, the system-state parameters that change the range, fast and
// restarting switches while streaming, roll-back of failed writes (also while streaming, with the
// write-back), and configurations the frames report.
#include "core/DepthNodes.h"
#include "core/SharedMemoryScope.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/UnsupportedNode.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;
using ConfigurationPtr = Core::DepthNodeServer::ConfigurationPtr;

// The kit's default for streaming is its configuration 0; configuration 4 repeats it.
constexpr std::size_t kitDefault = 0;

// A configuration of the test's own with the system-state parameters given (none: no system-state
// command at all); the rate tells configurations apart.
struct SystemState
{
    // An unset member leaves its parameter out of the command, which is not the same as sending
    // false or zero.
    std::optional<float> modulationFrequency;
    std::optional<bool> dealiasing;
    std::optional<float> dealiasingFrequency;
};

// The two levels of optional give two different cases: no state at all adds no system-state
// command, while a state with its members unset adds a command without parameters. Apart from rate
// and state the configurations are equal (QVGA, close mode, no saturation), so tests that select
// by value repeat these and vary the rate.
ConfigurationPtr configurationWith(int framerate, std::optional<SystemState> state)
{
    ConfigurationPtr configuration(new DepthConfiguration(
            FRAME_FORMAT_QVGA, framerate, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false,
            Core::createFourCC(Core::FOURCC_M8IQ), 7, 0));
    if (state) {
        auto* request = new IO::setSystemStateRequest();
        if (state->modulationFrequency)
            request->parameters[PARAMETER_TYPE_MODULATION_FREQUENCY] =
                    Utils::SmartPtr<IO::xuRequest>(new IO::setFloatParameterRequest(
                            PARAMETER_TYPE_MODULATION_FREQUENCY, *state->modulationFrequency));
        if (state->dealiasing)
            request->parameters[PARAMETER_TYPE_DEALIASING_ON] = Utils::SmartPtr<IO::xuRequest>(
                    new IO::setBoolParameterRequest(PARAMETER_TYPE_DEALIASING_ON, *state->dealiasing));
        if (state->dealiasingFrequency)
            request->parameters[PARAMETER_TYPE_DEALIASING_FREQUENCY] =
                    Utils::SmartPtr<IO::xuRequest>(new IO::setFloatParameterRequest(
                            PARAMETER_TYPE_DEALIASING_FREQUENCY, *state->dealiasingFrequency));
        // From here the configuration's command list holds the request through the smart pointer;
        // the raw pointer is not used afterwards.
        configuration->getCommands().push_back(Utils::SmartPtr<IO::xuRequest>(request));
    }
    return configuration;
}

class DepthConfigurationTest : public DepthNodeTest
{
protected:
    // Opens with the given configurations, the first of them the default.
    void openWith(const std::vector<ConfigurationPtr>& configurations)
    {
        // Both answers are scripted before the open, because the open is what reads the list and
        // applies the default. The list must not be empty, as its first entry is taken as the
        // default.
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetConfigurations,
                        OperationScript().answers(configurations));
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetDefaultConfiguration,
                        OperationScript().answers(configurations.front()));
        open();
    }

    std::string activeName() { return node->_p_getConfigurationName(&controller); }

    SharedMemoryScope sharedMemory;
};

TEST_F(DepthConfigurationTest, OpenAppliesTheDefaultAndSkipsTheRepeatedConfiguration)
{
    open();
    const std::vector<std::string> names = node->_p_getConfigurationList(&controller);
    // The kit's configuration 4 has the same values as configuration 0, so the node lists the pair
    // once. As the repeated one comes after 0 to 3, those keep their kit indices in the list of
    // names, which other tests here rely on.
    ASSERT_EQ(names.size(), kitDepthConfigurations.size() - 1);
    EXPECT_EQ(node->_p_getConfigurations(&controller).size(), names.size());
    EXPECT_EQ(node->getConfiguration(&controller), kitValues(kitDefault));
    EXPECT_EQ(activeName(), names[kitDefault]);
    // The period is in whole microseconds, with the fraction dropped: 30 frames a second give
    // 33333.
    EXPECT_EQ(node->getFramePeriod(), 1000000 / kitDepthConfigurations[kitDefault].framerate);
    const DepthProcessorData data = node->getProcessorData();
    EXPECT_EQ(data.width, 320);
    EXPECT_EQ(data.sectionUID, kitDepthConfigurations[kitDefault].sectionUID);
    EXPECT_FLOAT_EQ(data.pixelSize, kitProcessingFactor);
    ASSERT_EQ(data.laserPositions.size(), kitProcessingPoints.size());
    EXPECT_FLOAT_EQ(data.laserPositions[0].x, kitProcessingPoints[0][0]);
    EXPECT_EQ(data.activeLaser, 1);
    EXPECT_EQ(data.deviceSerialId, "KIT0");
}

// A plug-in that cannot initialise fails the open with the public failure of its kind, and one that cannot
// list its configurations with an initialisation failure; so the device opens a node whose configuration
// failed once only, any other three times, before an unsupported node with the message takes its place.
TEST_F(DepthConfigurationTest, AFailedInitialisationPassesOnByItsKindAndDecidesTheRetries)
{
    // The third case fails in the plug-in with the same kind as the first, yet expects three
    // attempts: the retries follow the exception that leaves the node's open, here an
    // initialisation failure, and not the kind the plug-in raised.
    const struct
    {
        const char* name;
        Op operation;
        Plugin::PluginExceptionType kind;
        const std::type_info& expected;
        std::size_t attempts;
    } cases[] = {
            {"configuration", Op::Initialize, Plugin::PLUGIN_EXCEPTION_CONFIGURATION,
             typeid(ConfigurationException), 1},
            {"input or output", Op::Initialize, Plugin::PLUGIN_EXCEPTION_IO, typeid(IOException), 3},
            {"configuration list", Op::GetConfigurations, Plugin::PLUGIN_EXCEPTION_CONFIGURATION,
             typeid(InitializationException), 3},
    };
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the script of the case before, which would otherwise still fail its own operation
        // in this one.
        CameraKit::reset();
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, c.operation, OperationScript().fails(c.kind, "no camera"));
        // A node opened without a device lets the exception itself be seen; the device further
        // down turns it into an unsupported node.
        const auto lone = Utils::makeCounted<TestDepthNode>();
        try {
            lone->open();
            ADD_FAILURE() << "the open threw nothing";
        } catch (const Exception& failure) {
            // typeid of a reference to a polymorphic object gives its dynamic type, so a class
            // derived from the expected one does not pass.
            EXPECT_EQ(typeid(failure), c.expected);
            EXPECT_EQ(failure.getMessage(), "no camera");
        }
        lone->close();

        // Drops the calls of the lone node's open, so that the count at the end holds the device's
        // attempts alone.
        NodeScript::clearCalls();
        const auto device = Utils::makeCounted<Core::DeviceServer>();
        Core::NodeEvent event = kitDepthNodeEvent();
        device->addNode(event);
        const auto nodes = device->getNodeServers();
        ASSERT_EQ(nodes.size(), 1u);
        auto* unsupported = dynamic_cast<Core::UnsupportedNode*>(nodes[0].get());
        ASSERT_NE(unsupported, nullptr);
        // The plug-in's message has to survive the retries and the replacement, since this is
        // where a client can still read why the node is missing.
        EXPECT_EQ(unsupported->_p_getReason(nullptr), "no camera");
        EXPECT_EQ(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, c.operation).size(), c.attempts);
        device->dispose();
    }
}

// Depth intrinsics of the active frame format, colour ones of the format asked (zeros for one the camera
// does not list), and the extrinsics in left-handed coordinates unless right-handed ones are chosen.
TEST_F(DepthConfigurationTest, StereoParametersFollowTheFormatsAndTheCoordinateSystem)
{
    open();
    // The active depth format is QVGA, so the depth side stays 320 wide although VGA is asked; the
    // format passed in selects the colour side, 640 wide.
    const StereoCameraParameters vga = node->getStereoCameraParameters(
            FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2);
    EXPECT_EQ(vga.depthIntrinsics.width, 320);
    EXPECT_FLOAT_EQ(vga.depthIntrinsics.fx, kitDepthIntrinsics[1].parameters.fx);
    EXPECT_EQ(vga.colorIntrinsics.width, 640);
    // Turning the y axis round negates the second row of the rotation and the second part of the
    // translation. The first row is unchanged, which r11 and t1 check.
    EXPECT_FLOAT_EQ(vga.extrinsics.r21, -kitExtrinsics.R21);
    EXPECT_FLOAT_EQ(vga.extrinsics.r22, -kitExtrinsics.R22);
    EXPECT_FLOAT_EQ(vga.extrinsics.t2, -kitExtrinsics.T2);
    EXPECT_FLOAT_EQ(vga.extrinsics.r11, kitExtrinsics.R11);
    EXPECT_FLOAT_EQ(vga.extrinsics.t1, kitExtrinsics.T1);

    const StereoCameraParameters unlisted = node->getStereoCameraParameters(
            FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2);
    // A format the camera does not list is no error: its colour intrinsics compare equal to a
    // default-constructed record.
    EXPECT_EQ(unlisted.colorIntrinsics, IntrinsicParameters());

    node->changeProcessorData([](DepthProcessorData& data) {
        data.coordinateSystemType = COORDINATE_SYSTEM_TYPE_RIGHT_HANDED;
        return true;
    });
    const StereoCameraParameters right = node->getStereoCameraParameters(
            FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2);
    // The same request as the first one now gives the camera's own signs, so the coordinate system
    // is looked up at each call and not fixed at open.
    EXPECT_FLOAT_EQ(right.extrinsics.r21, kitExtrinsics.R21);
    EXPECT_FLOAT_EQ(right.extrinsics.t2, kitExtrinsics.T2);
}

TEST_F(DepthConfigurationTest, VideoSyncIsTriedThreeTimesBeforeItsFailureLeaves)
{
    open();
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::SetEnableVideoSync,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "no answer"));
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    EXPECT_THROW(node->setEnableVideoSync(true), IOException);
    // The script fails each call, so the count shows where the node gives up; the exception that
    // leaves is the one for an input or output failure.
    EXPECT_EQ(callCount(Op::SetEnableVideoSync), Core::DepthNodeServer::videoSyncAttempts);
    std::vector<std::string> lines;
    for (const LogEntry& entry : log.entries()) {
        if (entry.text.find("video sync") != std::string::npos)
            lines.push_back(entry.text);
    }
    // The last line lacks the word retrying because no attempt follows it. The list is written out
    // for three attempts and has to change together with videoSyncAttempts.
    EXPECT_EQ(lines, (std::vector<std::string>{"(dis)enabling video sync failed: no answer - retrying...",
                                               "(dis)enabling video sync failed: no answer - retrying...",
                                               "(dis)enabling video sync failed: no answer"}));
}

TEST_F(DepthConfigurationTest, SwitchesByValueAndByNameWithTheirAnnouncementsInOrder)
{
    auto device = Utils::makeCounted<Core::DeviceServer>();
    // The node is opened with a device so that the device's own announcement is recorded too,
    // under the prefix "device:", and its place after the node's three can be checked.
    open(mainCamera, device.get());
    const std::vector<std::string> names = node->_p_getConfigurationList(&controller);
    // Default (QVGA, dealiasing on) to VGA without dealiasing: range, configuration, name, and the device's
    // stereo parameters for the new frame format.
    node->setConfiguration(&controller, kitValues(3));
    EXPECT_EQ(activeName(), names[3]);
    // take also empties the record: the same comparison after the second switch sees that switch's
    // announcements alone.
    EXPECT_EQ(node->changes.take(), (std::vector<std::string>{"range", "configuration", "configurationName",
                                                              "device:stereoCameraParameters"}));
    EXPECT_EQ(node->getFramePeriod(), 1000000 / 30);

    // Back by name: dealiasing on again, VGA to QVGA.
    node->setConfigurationByName(&controller, names[kitDefault]);
    EXPECT_EQ(node->getConfiguration(&controller), kitValues(kitDefault));
    EXPECT_EQ(node->changes.take(), (std::vector<std::string>{"range", "configuration", "configurationName",
                                                              "device:stereoCameraParameters"}));

    // The write order the camera sees.
    std::vector<Op> writes;
    // A SetConfiguration counts only once a write has been seen, which leaves out calls made
    // before the first switch. The other two operations count from the start, so the expected list
    // also shows that the open made neither of them.
    for (const NodeCall& call : NodeScript::calls()) {
        if (call.kind == IMPL_TYPE_DEPTH_NODE &&
            (call.operation == Op::WriteConfiguration || call.operation == Op::SetCalibration ||
             (call.operation == Op::SetConfiguration && !writes.empty())))
            writes.push_back(call.operation);
    }
    // Each switch writes the configuration to the camera, then sets it, then sets the calibration;
    // the two switches give the sequence twice.
    EXPECT_EQ(writes, (std::vector<Op>{Op::WriteConfiguration, Op::SetConfiguration, Op::SetCalibration,
                                       Op::WriteConfiguration, Op::SetConfiguration, Op::SetCalibration}));
    // The node was given a plain pointer to the device, so it is closed while the device still
    // exists.
    node->close();
    device->dispose();
}

TEST_F(DepthConfigurationTest, TheSameValuesOrAnUnknownOneChangeNothing)
{
    open();
    const int writes = callCount(Op::WriteConfiguration);
    // The kit's configurations carry system-state commands; equal parameters change no range, but the
    // switch still runs.
    DepthNodeValues::Configuration unknown = kitValues(0);
    // The other three values stay those of a listed configuration, so the rate alone makes it
    // unknown: a configuration has to match in all its values.
    unknown.framerate = 7;
    expectFailure<ArgumentException>(
            [&] { node->setConfiguration(&controller, unknown); },
            "argument \"Configuration\": [QVGA, 7 fps, LongRange, saturation disabled] is not a valid "
            "configuration",
            "Configuration");
    expectFailure<ArgumentException>([&] { node->setConfigurationByName(&controller, "nothing"); },
                                     "argument \"name\": \"nothing\" doesn't match any known configuration",
                                     "name");
    // Both refusals come before anything is written to the camera or announced.
    EXPECT_EQ(callCount(Op::WriteConfiguration), writes);
    EXPECT_TRUE(node->changes.take().empty());
    EXPECT_TRUE(node->configurationIsReadOnly(&other));
    // The context without control is refused for its lack of rights, even though the values it
    // passes are valid.
    EXPECT_THROW(node->setConfiguration(&other, kitValues(0)), UnauthorizedAccessException);
}

TEST_F(DepthConfigurationTest, WithoutSystemStateTheSameValuesAreNoSwitch)
{
    openWith({configurationWith(30, std::nullopt), configurationWith(15, std::nullopt)});
    // Passes back exactly what the node reports. Without system-state commands on either side
    // nothing differs, so the node returns before the write. The count of zero also shows that the
    // open does not use this operation.
    node->setConfiguration(&controller, node->getConfiguration(&controller));
    EXPECT_EQ(callCount(Op::WriteConfiguration), 0);
    EXPECT_TRUE(node->changes.take().empty());
}

// One switch between two system states: from belongs to the default applied at open, to belongs to
// the target, and range tells whether the switch must announce a changed range.
struct SystemStateCase
{
    const char* what;
    SystemState from;
    SystemState to;
    bool range;
};

class SystemStateRange : public DepthConfigurationTest, public testing::WithParamInterface<SystemStateCase>
{};

TEST_P(SystemStateRange, ParametersSixSevenAndEightDecideTheRange)
{
    // The rates differ in each case, so the switch has something to announce even where the system
    // states are equal.
    openWith({configurationWith(30, GetParam().from), configurationWith(15, GetParam().to)});
    node->setConfiguration(
            &controller, {FRAME_FORMAT_QVGA, 15, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false});
    const std::vector<std::string> changes = node->changes.take();
    // Stops the test here when nothing was announced, since front of an empty vector is undefined.
    ASSERT_FALSE(changes.empty());
    // The range is announced before the rest when it changes, so looking at the first entry
    // decides both outcomes.
    EXPECT_EQ(changes.front() == "range", GetParam().range);
}

// A parameter counts when the target sets it to something other than the active configuration has,
// including when the active one lacks it; one that the target lacks is not compared. The
// dealiasing frequency matters only while dealiasing is on: 60 to 30 changes the range with it on
// and leaves the range alone with it off.
const SystemStateCase systemStateCases[] = {
        {"allEqual", {80.0F, true, 60.0F}, {80.0F, true, 60.0F}, false},
        {"modulationFrequency", {80.0F, true, 60.0F}, {100.0F, true, 60.0F}, true},
        {"dealiasingSwitched", {80.0F, true, 60.0F}, {80.0F, false, 60.0F}, true},
        {"dealiasingFrequencyWithDealiasingOn", {80.0F, true, 60.0F}, {80.0F, true, 30.0F}, true},
        {"dealiasingFrequencyWithDealiasingOff", {80.0F, false, 60.0F}, {80.0F, false, 30.0F}, false},
        {"parametersTheTargetLacks", {80.0F, true, 60.0F}, {std::nullopt, std::nullopt, std::nullopt}, false},
        {"aParameterTheTargetAdds", {std::nullopt, false, std::nullopt}, {80.0F, false, std::nullopt}, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, SystemStateRange, testing::ValuesIn(systemStateCases),
                         [](const testing::TestParamInfo<SystemStateCase>& info) {
                             // The texts become part of the test names, so they must be unique and
                             // contain nothing but letters, digits and underscores.
                             return std::string(info.param.what);
                         });

TEST_F(DepthConfigurationTest, ATargetWithoutSystemStateIsRefusedWhenTheActiveHasOne)
{
    // The target here has no system-state command at all. That differs from a target whose command
    // merely lacks the parameters, which the range cases accept.
    openWith({configurationWith(30, SystemState{80.0F, true, 60.0F}), configurationWith(15, std::nullopt)});
    const std::string before = activeName();
    expectFailure<ArgumentException>(
            [&] {
                node->setConfiguration(
                        &controller,
                        {FRAME_FORMAT_QVGA, 15, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false});
            },
            "argument \"SystemStateValue\": Couldn't find SystemStateValue parameter in the current active "
            "configuration",
            "SystemStateValue");
    // The refusal comes before the switch has touched the active configuration or announced
    // anything.
    EXPECT_EQ(activeName(), before);
    EXPECT_TRUE(node->changes.take().empty());
}

TEST_F(DepthConfigurationTest, AFrameRateOfZeroGivesNoPeriodInsteadOfADivision)
{
    openWith({configurationWith(30, std::nullopt), configurationWith(0, std::nullopt)});
    node->setConfiguration(&controller,
                           {FRAME_FORMAT_QVGA, 0, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false});
    // The period is 1000000 divided by the rate, and an integer division by zero is undefined, so
    // a rate of 0 has to be caught first and gives a period of 0.
    EXPECT_EQ(node->getFramePeriod(), 0);
    EXPECT_EQ(node->getConfiguredFrameRate(), 0);
}

// The parameter is the operation that fails. The later it comes in a switch, the more has already
// been done by then and must be undone.
class FailedWrite : public DepthConfigurationTest, public testing::WithParamInterface<Op>
{};

TEST_P(FailedWrite, RestoresEverythingAndAnnouncesNothing)
{
    open();
    const std::string before = activeName();
    const std::int64_t period = node->getFramePeriod();
    // Scripted after the open, so that the open itself succeeds and leaves a state to go back to.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, GetParam(),
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "the camera did not answer"));
    // The plug-in reports an input or output failure, but the switch passes it on as a
    // configuration failure with the text kept.
    expectFailure<ConfigurationException>([&] { node->setConfiguration(&controller, kitValues(3)); },
                                          "the camera did not answer");
    EXPECT_EQ(activeName(), before);
    EXPECT_EQ(node->getConfiguration(&controller), kitValues(kitDefault));
    EXPECT_EQ(node->getFramePeriod(), period);
    EXPECT_TRUE(node->changes.take().empty());
}

INSTANTIATE_TEST_SUITE_P(Writes, FailedWrite,
                         testing::Values(Op::WriteConfiguration, Op::SetConfiguration, Op::SetCalibration),
                         [](const testing::TestParamInfo<Op>& info) { return toString(info.param); });

// A write the camera refuses while two contexts stream. The write takes a while, so a reader asks in the
// middle of it and must be answered with what the camera runs; the write-back of the previous configuration
// succeeds or fails in turn.
class FailedWriteWhileStreaming : public DepthConfigurationTest, public testing::WithParamInterface<bool>
{};

TEST_P(FailedWriteWhileStreaming, WritesThePreviousBackAnnouncesNothingAndKeepsStreaming)
{
    using namespace std::chrono_literals;
    const bool writeBackFails = GetParam();
    open();
    stream(controller);
    stream(other);
    const std::string before = activeName();
    const std::int64_t period = node->getFramePeriod();
    const auto writes = [] { return NodeScript::calls(IMPL_TYPE_DEPTH_NODE, Op::WriteConfiguration); };
    // The checks below count from here, so writes made earlier do not matter.
    const std::size_t writesBefore = writes().size();
    // The script stays in force for later writes too, so unless the reader replaces it the
    // write-back also takes a second and fails.
    NodeScript::set(
            IMPL_TYPE_DEPTH_NODE, Op::WriteConfiguration,
            OperationScript().takes(1s).fails(Plugin::PLUGIN_EXCEPTION_IO, "the camera did not answer"));
    WarningLog log;
    std::optional<DepthNodeValues::Configuration> seenDuringTheWrite;
    std::thread reader([&] {
        // Waits until the refused write is recorded, which puts the reader inside its one second.
        // If none comes, the value stays unset and the comparison after the join fails.
        if (!eventually([&] { return writes().size() > writesBefore; }))
            return;
        // An empty script lets the write-back succeed. The write already under way must still
        // fail, as the main thread expects.
        if (!writeBackFails)
            NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::WriteConfiguration, OperationScript());
        seenDuringTheWrite = node->getConfiguration(&other);
    });
    expectFailure<ConfigurationException>([&] { node->setConfiguration(&controller, kitValues(3)); },
                                          "the camera did not answer");
    // The join also orders the two threads: the value the reader stored may be read only after it.
    reader.join();

    EXPECT_EQ(seenDuringTheWrite, kitValues(kitDefault)) << "reported while the camera did not run it";
    const std::vector<NodeCall> written = writes();
    // Exactly two writes are expected: the refused one, then the previous configuration, which the
    // argument of the last write names.
    ASSERT_EQ(written.size(), writesBefore + 2);
    EXPECT_EQ(written.back().arguments, "configuration " + before);
    // The failed write-back is only logged. The caller gets the failure of the first write in both
    // cases, and the error line must be absent when the write-back succeeded.
    EXPECT_EQ(log.contains("ERROR:", "DepthNodeServer: writing the previous configuration back failed: the "
                                     "camera did not answer"),
              writeBackFails);
    // These hold whether or not the write-back worked: the node goes on reporting the previous
    // configuration, and both contexts keep streaming.
    EXPECT_EQ(activeName(), before);
    EXPECT_EQ(node->getConfiguration(&other), kitValues(kitDefault));
    EXPECT_EQ(node->getFramePeriod(), period);
    EXPECT_TRUE(node->changes.take().empty());
    EXPECT_TRUE(node->isStreamingFor(&controller));
    EXPECT_TRUE(node->isStreamingFor(&other));
    node->stopStreaming(nullptr);
}

INSTANTIATE_TEST_SUITE_P(WriteBack, FailedWriteWhileStreaming, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Fails" : "Succeeds";
                         });

class SwitchWhileStreaming : public DepthConfigurationTest, public testing::WithParamInterface<bool>
{};

TEST_P(SwitchWhileStreaming, AFastSwitchKeepsTheStreamAndARefusedOneRestartsIt)
{
    const bool fast = GetParam();
    open();
    stream(controller);
    stream(other);
    // Sets the flag as a mark on the current record, to see later whether the record was replaced.
    // The function returns true if the flag was off before, that is, if it changed something.
    node->changeProcessorData([](DepthProcessorData& data) { return !std::exchange(data._noFan, true); });
    // The plug-in's answer decides the path: true lets the node switch in the running stream,
    // false makes it stop and start again.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::TryFastConfigurationSwitch, OperationScript().answers(fast));
    const int starts = callCount(Op::StartStreaming);
    node->setConfiguration(&controller, kitValues(1));
    // A restart shows as exactly one further start of the plug-in's stream, although two contexts
    // are streaming.
    EXPECT_EQ(callCount(Op::StartStreaming), fast ? starts : starts + 1);
    EXPECT_TRUE(node->isStreamingFor(&controller));
    EXPECT_TRUE(node->isStreamingFor(&other));
    // The record follows a restart at once (the fan switch back to its default), a fast switch with the
    // frames.
    EXPECT_EQ(node->getProcessorData()._noFan, fast);
    // No frame has reported the new configuration yet, so after a fast switch the record still has
    // the section of configuration 0; after a restart it has that of configuration 1.
    EXPECT_EQ(node->getProcessorData().sectionUID, kitDepthConfigurations[fast ? kitDefault : 1].sectionUID);
    // Both paths announce the same changes in the same order, so a client cannot tell from them
    // whether the stream was restarted.
    EXPECT_EQ(node->changes.take(),
              (std::vector<std::string>{"range", "configuration", "configurationName"}));
    node->stopStreaming(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Plugin, SwitchWhileStreaming, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Accepted" : "Refused";
                         });

class SectionReport : public DepthConfigurationTest, public testing::WithParamInterface<std::size_t>
{};

// The section-UID path only on cameras whose descriptor asks for it.
TEST_P(SectionReport, AppliesTheReportedSectionOnlyWhereTheDescriptorAsks)
{
    const KitCamera& camera = kitCameras.at(GetParam());
    open(camera);
    {
        // The report is applied under a hold on the node's data processor. The inner block ends
        // the hold before the checks read the record.
        Core::DataProcessorHold hold(*node);
        node->selectConfigurationBySectionUID(kitDepthConfigurations[2].sectionUID);
    }
    const bool applies = (camera.depthFlags & Core::DepthNodeServer::sectionUIDConfigurationFlag) != 0;
    // Configuration 2 is 160 wide and the default 320, so the width tells whether the reported
    // section reached the processor's record.
    EXPECT_EQ(node->getProcessorData().width, applies ? 160 : 320);
    // Even where the section is applied, only the record follows it; the configuration reported to
    // contexts stays the default.
    EXPECT_EQ(node->getConfiguration(&controller), kitValues(kitDefault));
}

// The main camera and the one with depth flag 0x1000.
INSTANTIATE_TEST_SUITE_P(Cameras, SectionReport, testing::Values(std::size_t{0}, std::size_t{5}),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(kitCameras.at(info.param).name);
                         });

TEST_F(DepthConfigurationTest, AFailingOnTheFlyLookupIsLoggedOncePerIdAndNeverEscapes)
{
    open();
    stream(controller);
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetOnTheFlyConfiguration,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_CONFIGURATION, "unknown id"));
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    {
        Core::DataProcessorHold hold(*node);
        // Five lookups fail for two different ids, so two lines are expected. The 7 after the 8
        // matters: remembering just the last failed id would log it again and give four lines.
        for (const std::uint8_t id : {7, 7, 8, 7, 8})
            EXPECT_NO_THROW(node->applyOnTheFlyConfiguration(id));
    }
    int lines = 0;
    for (const LogEntry& entry : log.entries())
        lines += entry.text.find("on-the-fly configuration") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 2);
    node->stopStreaming(nullptr);
}

TEST_F(DepthConfigurationTest, TwoStreamingContextsUniteTheirOutputMaps)
{
    open();
    // Each context has its own settings, reached by reference. The two ask for different maps, so
    // neither one's settings alone would pass the checks below.
    Core::DepthNodeServer::ContextSettings& planes = node->getContextSettings(&controller);
    planes.enableDepthMap = true;
    planes.depthMap3Planes = true;
    Core::DepthNodeServer::ContextSettings& single = node->getContextSettings(&other);
    single.enableDepthMap = true;
    single.enableUvMap = true;
    stream(controller);
    stream(other);
    node->pushProcessorData(nullptr);
    const EnabledOutputMaps maps = node->getProcessorData().enabledOutputMaps;
    // The planar vertices come from the first context's three planes, the UV map from the second.
    // The phase map, which neither asked for, must stay off.
    EXPECT_TRUE(maps.doVerticesPlanar);
    EXPECT_TRUE(maps.doDepthmap);
    EXPECT_TRUE(maps.doUVMap);
    EXPECT_FALSE(maps.doPhasemap);
    // Checked first because the next line dereferences it. It shows that the union reached the
    // processor and not just the node's own record.
    ASSERT_TRUE(node->processor().lastRefresh());
    EXPECT_TRUE(node->processor().lastRefresh()->enabledOutputMaps.doVerticesPlanar);
    node->stopStreaming(nullptr);
}

} // namespace
} // namespace Kestravion::Test
