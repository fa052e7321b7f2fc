// The scripts and the record of the kit's node plug-ins, and the running of one scripted node operation.
#include "foundation/Mutex.h"
#include "foundation/ThreadBase.h"
#include "kit/CameraKit.h"

#include <array>
#include <map>
#include <string_view>
#include <thread>
#include <utility>

namespace Kestravion::Test {
namespace {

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

static_assert(nodeOperationNames.size() == static_cast<std::size_t>(NodeOperation::SetMute) + 1);

// Everything the tests and the node plug-ins share; guarded by lock.
struct NodeState
{
    Utils::Threading::Mutex lock;
    std::map<std::pair<ImplType, NodeOperation>, OperationScript> scripts KESTRAVION_GUARDED_BY(lock);
    std::vector<NodeCall> calls KESTRAVION_GUARDED_BY(lock);
    int serials KESTRAVION_GUARDED_BY(lock) = 0;
    int live KESTRAVION_GUARDED_BY(lock) = 0;
};

NodeState& nodeState()
{
    static NodeState state;
    return state;
}

} // namespace

std::string toString(NodeOperation operation)
{
    return std::string(nodeOperationNames.at(static_cast<std::size_t>(operation)));
}

void NodeScript::set(ImplType kind, NodeOperation operation, OperationScript script)
{
    Utils::Threading::AutoLock lock(nodeState().lock);
    nodeState().scripts[{kind, operation}] = std::move(script);
}

std::optional<OperationScript> NodeScript::get(ImplType kind, NodeOperation operation)
{
    Utils::Threading::AutoLock lock(nodeState().lock);
    const auto found = nodeState().scripts.find({kind, operation});
    if (found == nodeState().scripts.end())
        return std::nullopt;
    return found->second;
}

void NodeScript::clear()
{
    Utils::Threading::AutoLock lock(nodeState().lock);
    nodeState().scripts.clear();
}

std::vector<NodeCall> NodeRecord::calls()
{
    Utils::Threading::AutoLock lock(nodeState().lock);
    return nodeState().calls;
}

std::vector<NodeCall> NodeRecord::calls(ImplType kind, NodeOperation operation)
{
    std::vector<NodeCall> selected;
    for (NodeCall& call : calls()) {
        if (call.kind == kind && call.operation == operation)
            selected.push_back(std::move(call));
    }
    return selected;
}

int NodeRecord::liveNodes()
{
    Utils::Threading::AutoLock lock(nodeState().lock);
    return nodeState().live;
}

void NodeRecord::clear()
{
    Utils::Threading::AutoLock lock(nodeState().lock);
    nodeState().calls.clear();
}

ScriptedNodeOperations::ScriptedNodeOperations(ImplType kind)
    : m_kind(kind)
    , m_serial([] {
        Utils::Threading::AutoLock lock(nodeState().lock);
        ++nodeState().live;
        return ++nodeState().serials;
    }())
{}

ScriptedNodeOperations::~ScriptedNodeOperations()
{
    Utils::Threading::AutoLock lock(nodeState().lock);
    --nodeState().live;
}

OperationScript ScriptedNodeOperations::run(NodeOperation operation, std::string arguments) const
{
    OperationScript script = NodeScript::get(m_kind, operation).value_or(OperationScript{});
    {
        Utils::Threading::AutoLock lock(nodeState().lock);
        nodeState().calls.push_back({m_kind, m_serial, operation,
                                     Utils::Threading::ThreadBase::getCurrentThreadId(),
                                     std::move(arguments)});
    }
    std::this_thread::sleep_for(script.duration);
    throwScriptedFailure(script);
    return script;
}

} // namespace Kestravion::Test
