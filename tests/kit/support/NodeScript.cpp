// The names of the kit's node operations, their scripts and record, and the running of one scripted node
// operation.
#include "device-io/support/ScriptedFamilyDefinitions.h"
#include "kit/CameraKit.h"

#include <array>
#include <string_view>
#include <thread>
#include <utility>

namespace Kestravion::Test {
namespace {

// Indexed by the numeric value of NodeOperation, so the order of the names must follow the order
// of the enumerators: index 0 gives "Initialize", index 50 gives "SetMute".
constexpr std::array<std::string_view, 51> nodeOperationNames = {
        "Initialize",
        "Dispose",
        "StartStreaming",
        "StopStreaming",
        "ResetDevice",
        "GetDefaultConfiguration",
        "GetConfigurations",
        "GetVersions",
        "ConfigurePeriodicOperations",
        "TryFastConfigurationSwitch",
        "SetIlluminationLevel",
        "SetConfiguration",
        "WriteConfiguration",
        "SetCalibration",
        "GetMaximumRawBytesPerPixel",
        "GetOnTheFlyConfiguration",
        "GetPhaseScaling",
        "GetModeFrameCount",
        "SetEnableLowLatency",
        "SetEnableAutoExposure",
        "Process",
        "SetDiagnosticData",
        "GetPrvNumber",
        "ReadROM",
        "WriteROM",
        "ReadTemperatures",
        "ReadAccelerometer",
        "ReadTemperature",
        "GetRange",
        "GetDVPFrameMode",
        "GetImageRegistrationCalibration",
        "GetTemperatureCalibration",
        "GetTemperatureCompensation",
        "GetDiagnosticData",
        "GetSerialNumber",
        "GetAccelerometerCalibration",
        "ReloadROMLayout",
        "SetEnableVideoSync",
        "GetEnableVideoSync",
        "SetImuLedsColor",
        "SetEnableFastConfigurationSwitchSupport",
        "GetSystemInfo",
        "SetSystemInfo",
        "SetRawPayloadSizePerFrame",
        "GetRawPayloadSizePerFrame",
        "SupportsRawPayloadSizePerFrame",
        "SetCameraControl",
        "GetCameraControlRanges",
        "GetDefaultCameraControls",
        "SetInputMixerLevel",
        "SetMute",
};

// Compares counts alone: SetMute must have the value 50 for the 51 names to fit. Two names in
// swapped places would still compile, so the order has to be kept by hand.
static_assert(nodeOperationNames.size() == static_cast<std::size_t>(NodeOperation::SetMute) + 1);

} // namespace

// Explicit instantiation: the member definitions from the definitions header are compiled here for
// NodeOperation, for other sources to link against.
template class ScriptedFamily<NodeOperation>;

std::string toString(NodeOperation operation)
{
    // A value outside the table makes at() throw std::out_of_range instead of reading past the
    // end.
    return std::string(nodeOperationNames.at(static_cast<std::size_t>(operation)));
}

// Each object takes its serial from born(), and the destructor answers with one died(). The serial
// goes into each recorded call, which tells apart objects of the same kind.
ScriptedNodeOperations::ScriptedNodeOperations(ImplType kind, std::function<void()> beforeEachCall)
    : m_kind(kind)
    , m_serial(NodeScript::born())
    , m_beforeEachCall(std::move(beforeEachCall))
{}

ScriptedNodeOperations::~ScriptedNodeOperations()
{
    NodeScript::died();
}

OperationScript ScriptedNodeOperations::run(NodeOperation operation, std::string arguments) const
{
    // Runs before the script is looked up, so a script set by the hook already applies to this
    // call. An empty std::function must be skipped, since calling it throws.
    if (m_beforeEachCall)
        m_beforeEachCall();
    // An operation without a script gets a default-constructed one.
    OperationScript script = NodeScript::get(m_kind, operation).value_or(OperationScript{});
    // Noted before the sleep and the scripted failure, so a call that ends in an exception is
    // still on record.
    NodeScript::note(m_kind, m_serial, operation, std::move(arguments));
    // Wall time the case asks the operation to take.
    std::this_thread::sleep_for(script.duration);
    // Comes after the sleep, so a failing operation also takes its scripted time first.
    throwScriptedFailure(script);
    return script;
}

} // namespace Kestravion::Test
