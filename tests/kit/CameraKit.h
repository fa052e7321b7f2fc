// The test camera kit: its plug-ins, its cameras, and every knob a test turns to drive them.
#pragma once

#include "device-io/support/ScriptedBackend.h"
#include "kit/support/KitCameras.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/descriptors/HardwareIDs.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The kit is five test plug-ins over the scripted back ends of tests/device-io/support/ScriptedBackend.h,
// and the support library KestravionCameraKit that the tests and the plug-ins share (its state lives there,
// so a test steers the plug-ins the plug-in manager loaded into its process). A suite names the plug-ins in
// `SANDBOX PLUGINS` and links KestravionCameraKit:
//
//   KitEnumerator        kind 6  kitEnumeratorGUID       the fake enumerator (FakeEnumerator below)
//   KitDescriptorStore   kind 8  kitDescriptorStoreGUID  the kit cameras of kit/support/KitCameras.h
//   KitDepthNode         kind 1  kitDepthNodeGUID        fake node plug-ins (NodeScript below) over
//   KitColorNode         kind 2  kitColorNodeGUID          ScriptedVideoBackend
//   KitAudioNode         kind 3  kitAudioNodeGUID          ScriptedAudioBackend
//
// Node descriptors name the kit's node plug-ins and the scripted back ends (scriptedVideoBackendGUID,
// scriptedAudioBackendGUID); a suite that opens nodes also names ScriptedVideoBackend and
// ScriptedAudioBackend in its PLUGINS.
//
// Frames: while a test has set a ScriptedFrameSource (device-io/support/ScriptedFrameSource.h) for a kind of
// back end, the back ends' reads deliver paced frames at the rate the node started with; the frame
// generators of camera-model/frames/ (RawDepthFrames.h, ColorFrames.h, AudioFrames.h) give their content,
// for example ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {.content = rawDepthStream(...)}) before the
// depth node's StartStreaming; kitDepthScene (KitCameras.h) is the scene a kit camera decodes at its
// distance.
//
// A process no test steers: the server program that a client-mode test's library starts loads the kit's
// plug-ins into a process of its own, where no test can set a frame source. When the environment variable
// streamFramesPerSecondVariable holds a rate above 0 there (the server inherits its starter's environment),
// the first StartStreaming of a kit depth node in that process sets the video frame source itself: raw
// frames of the configuration started with (rawDepthStream of kitDepthScene, a plane at 1 m) at that rate,
// the time stamp of read k being streamFirstTimestampUs + k × 1,000,000 / rate. A client tells each sample's
// frame index from its time of capture (the rate restarts at index 0 when the node starts streaming again).
//
// Threads: knobs may be turned from any thread; the plug-ins read them on theirs. Every knob keeps its
// setting until CameraKit::reset() (or the end of the process: in the sandbox each test
// case runs in a process of its own). CameraKitTest (kit/support/CameraKitTest.h) resets before each case.
namespace Kestravion::Test {

inline constexpr GUID kitEnumeratorGUID = findImplTypeRegistryEntry("MOCK_ENUMERATOR_IMPL").guid;
inline constexpr GUID kitDescriptorStoreGUID = parseGUID("7e570060-0000-4000-8000-000000000008");
inline constexpr GUID kitDepthNodeGUID = parseGUID("7e570060-0000-4000-8000-000000000001");
inline constexpr GUID kitColorNodeGUID = parseGUID("7e570060-0000-4000-8000-000000000002");
inline constexpr GUID kitAudioNodeGUID = parseGUID("7e570060-0000-4000-8000-000000000003");

// The environment of a process the test does not steer (above).
inline constexpr const char* streamFramesPerSecondVariable = "KESTRAVION_KIT_DEPTH_FRAMES_PER_SECOND";
inline constexpr long long streamFirstTimestampUs = 1'000'000;

// One function of a camera as the system shows it: what an enumerator reads before it asks the descriptors.
struct CameraFunction
{
    HardwareIDs ids;
    // The function's device node ("/dev/video10", "hw:3,0").
    std::string devicePath;
    // The USB device the function belongs to: the camera's identity for the device manager.
    std::string parentPath;
    // Empty makes the core ask the depth plug-in for the serial number.
    std::string serialNumber;
};

// A function whose hardware ids only the placeholder descriptor knows: the device manager makes a device of
// its own for it, with one node the system cannot drive.
inline const CameraFunction kitUnsupportedFunction{
        {kitVendor, kitUnsupportedProduct, 7, 0}, "/dev/video98", "/dev/bus/usb/002/8", ""};

// The depth, colour and audio functions of a kit camera, at device paths of its own and with parent
// "/dev/bus/usb/001/<index + 2>"; serial "KIT<index>" or empty.
std::vector<CameraFunction> cameraFunctions(const KitCamera& camera, bool withSerial = true);

// The main camera's functions and kitUnsupportedFunction after them.
inline std::vector<CameraFunction> mainCameraAndUnsupportedFunction()
{
    std::vector<CameraFunction> present = cameraFunctions(mainCamera);
    present.push_back(kitUnsupportedFunction);
    return present;
}

// The fake enumerator (KitEnumerator), one at a time per process.
//
// Present functions: enumerateDevices reports, in order, those of the present list that some descriptor
// knows (selected with the discovery profile and filled), as real enumerators skip the rest. The list starts
// as the main camera's three functions.
//
// Posting: add, remove, suspend and resume queue an event that the enumerator's "DeviceEnumerator" thread
// (its monitorDevices loop, started by execute) pushes into the core's queue in the order asked. An added
// function whose ids no descriptor knows is posted anyway, with node type 0, as an enumerator that does not
// check would. Removal events carry the removed function's identifiers and, when a descriptor knows them, its
// node type. With a deadline, the event carries a completion condition (NodeEvent::completion) and the call
// waits until the device manager signals it: true when it did, false when the deadline passed first (the
// condition then stays allocated until the process ends, since the core may still signal it). Without a
// deadline the call returns at once (true) and the event carries no condition. The condition carries no
// predicate of its own (the device manager only notifies it), so a spurious wake-up, which the platform's
// condition variables do not give in practice, would read as done. A request made while no
// enumerator monitors waits in the queue for the next execute.
class FakeEnumerator
{
public:
    static void setPresent(std::vector<CameraFunction> functions);
    // The next initialize throws InitializationPluginException(message) (after recording its queue and store
    // as the base does, so that dispose still deletes the store); nullopt initialises normally again.
    static void failInitialize(std::optional<std::string> message);
    // enumerateDevices reports after the present functions a removal of each of these, as an enumerator
    // that saw them leave while it listed; releaseNodeEvent then throws IOPluginException(releaseFailure) for
    // each of those events, when one is given. The core owns these events: the enumerator keeps none.
    static void reportGone(std::vector<CameraFunction> functions,
                           std::optional<std::string> releaseFailure = std::nullopt);

    static bool add(const CameraFunction& function, std::chrono::milliseconds deadline = {});
    static bool remove(const CameraFunction& function, std::chrono::milliseconds deadline = {});
    static void suspend();
    static void resume();

    // What the running (or last) enumerator did. The kernel id of its monitoring thread, 0 before it began.
    static unsigned long monitoringThread();
    static bool monitoringEnded();
    static int interruptCount();
    // Events of enumerateDevices not yet released.
    static std::size_t reportedCount();
    // Events pushed by the monitoring loop so far.
    static int postedCount();
};

// Every operation of the node plug-in interfaces. The kind of the node (IMPL_TYPE_DEPTH_NODE,
// IMPL_TYPE_COLOR_NODE, IMPL_TYPE_AUDIO_NODE) tells the shared names apart.
enum class NodeOperation
{
    // Every kind.
    Initialize,
    Dispose,
    StartStreaming,
    StopStreaming,
    ResetDevice,
    GetDefaultConfiguration,
    // Depth and colour.
    GetConfigurations,
    // Depth.
    GetVersions,
    ConfigurePeriodicOperations,
    TryFastConfigurationSwitch,
    SetIlluminationLevel,
    SetConfiguration,
    WriteConfiguration,
    SetCalibration,
    GetMaximumRawBytesPerPixel,
    GetOnTheFlyConfiguration,
    GetPhaseScaling,
    GetModeFrameCount,
    SetEnableLowLatency,
    SetEnableAutoExposure,
    Process,
    SetDiagnosticData,
    GetPrvNumber,
    ReadROM,
    WriteROM,
    ReadTemperatures,
    ReadAccelerometer,
    ReadTemperature,
    GetRange,
    GetDVPFrameMode,
    GetImageRegistrationCalibration,
    GetTemperatureCalibration,
    GetTemperatureCompensation,
    GetDiagnosticData,
    GetSerialNumber,
    GetAccelerometerCalibration,
    ReloadROMLayout,
    SetEnableVideoSync,
    GetEnableVideoSync,
    SetImuLedsColor,
    SetEnableFastConfigurationSwitchSupport,
    GetSystemInfo,
    SetSystemInfo,
    SetRawPayloadSizePerFrame,
    GetRawPayloadSizePerFrame,
    SupportsRawPayloadSizePerFrame,
    // Colour.
    SetCameraControl,
    GetCameraControlRanges,
    GetDefaultCameraControls,
    // Audio.
    SetInputMixerLevel,
    SetMute,
};

// "StartStreaming", "GetDVPFrameMode", ...
std::string toString(NodeOperation operation);

// How each node operation runs. Every kit node of that kind, made before or after, follows the script of an
// operation until it is replaced or the scripts are cleared. A call
//   1. is recorded (NodeScript::calls) with its arguments as text and the calling thread;
//   2. takes the script's duration (OperationScript::takes);
//   3. throws the script's failure: any plug-in failure kind, the nine known ones or one outside them, with
//      its message (OperationScript::fails), or std::runtime_error(message) (failsForeign);
//   4. otherwise returns the script's answer (OperationScript::answers) or, without one, its default answer.
// An answer has exactly the type the operation returns: int32_t, float, bool, std::string, the records of
// the interface, DepthNodeInterface::ConfigurationPtr and std::vector of them, ColorNodeInterface's and
// AudioNodeInterface's ConfigurationPtr, std::vector<ColorNodeInterface::ConfigurationPtr>, and for
//   GetVersions             std::pair<int, int> (controller, back end)
//   ReadROM                 std::vector<uint8_t>, copied into the caller's buffer as far as it fits
//   ConfigurePeriodicOperations  DepthNodeInterface::PeriodicOperationList, appended to the core's list
// Operations that return nothing ignore an answer. A configuration the test makes for an answer is made by
// the test (not by a plug-in); it stays valid while the test holds it.
//
// Default answers, those of a simple camera driven through its descriptor and its device proxy:
//   Initialize, Dispose     the base class's (the proxy over the scripted back end)
//   StartStreaming          depth: opens the proxy and enables depth streaming with the configuration;
//                           colour: the same with the configuration and the controls; audio: opens the
//                           proxy and enables streaming with configuration, level and mute
//   StopStreaming           disables streaming on the proxy and closes it (depth flag 2 keeps it open)
//   GetConfigurations, GetDefaultConfiguration   the descriptor store's (the node's selected descriptor,
//                           profile as selected)
//   GetDVPFrameMode         the frame format of the last configuration given to SetConfiguration,
//                           WriteConfiguration or StartStreaming; QVGA before any
//   GetMaximumRawBytesPerPixel   the bytes per pixel of that configuration's FourCC; 8 before any
//   GetImageRegistrationCalibration   the descriptor's intrinsics and extrinsics
//   GetTemperatureCompensation        built from the descriptor's drift compensation
//   ReadTemperatures, ReadTemperature the descriptor's sensors, each at 40.0 degrees
//   GetSerialNumber "KITSERIAL", GetPrvNumber 0x2101, GetVersions {0x1A, 0x2B}, GetRange kitRange,
//   GetPhaseScaling 1.0, GetModeFrameCount 1, TryFastConfigurationSwitch false, GetEnableVideoSync the
//   last value set (false at first), ReadAccelerometer and GetAccelerometerCalibration (0, 0, 1000),
//   ConfigurePeriodicOperations an accelerometer and a temperature operation of 10 ms each
//   GetCameraControlRanges  the camera row's controlRange for every control (kitControlRange unless the
//                           row says otherwise: every control available, -10 to 100 step 5, default 50,
//                           auto available and on)
//   GetDefaultCameraControls  the descriptor's
//   SetInputMixerLevel, SetMute   passed on to the audio proxy
//   GetOnTheFlyConfiguration the active configuration it is given
//   everything else         the base class's behaviour where it has one that succeeds, else nothing (the
//                           operations the base refuses as not supported succeed and do nothing)
// Streaming operations on a node that was not initialised throw InvalidOperationPluginException.
//
// The scripts and the record of every kit node (kind IMPL_TYPE_DEPTH_NODE, IMPL_TYPE_COLOR_NODE or
// IMPL_TYPE_AUDIO_NODE): NodeScript::set(kind, operation, script), get, clearScripts; calls() in call order,
// calls(kind, operation), clearCalls(); live(), the kit nodes made and not yet destroyed. A call's serial is
// its node's: 1 for the first kit node made in the process, and so on; its arguments read, for example,
// "configuration DEFF4FR30CM1S0D0A1" or "control 3 value 20 mode 0".
using NodeScript = ScriptedFamily<NodeOperation>;
using NodeCall = ScriptedCall<NodeOperation>;
// Instantiated in KestravionCameraKit, which keeps the state.
extern template class ScriptedFamily<NodeOperation>;

// What a kit node runs each operation through (steps 1 to 3 above); one per node, used by the plug-ins.
class ScriptedNodeOperations
{
public:
    // beforeEachCall runs at the start of every operation, before step 1: the depth node reads its whole
    // settings record there, as a camera plug-in may in any call.
    explicit ScriptedNodeOperations(ImplType kind, std::function<void()> beforeEachCall = {});
    ~ScriptedNodeOperations();
    ScriptedNodeOperations(const ScriptedNodeOperations&) = delete;
    ScriptedNodeOperations& operator=(const ScriptedNodeOperations&) = delete;

    // Steps 1 to 3; returns the script (empty when there is none) for its answer.
    OperationScript run(NodeOperation operation, std::string arguments) const;

    // Step 4 for an operation with a result: the answer, or fallback().
    template <typename Value, typename Fallback>
    Value answer(NodeOperation operation, std::string arguments, Fallback fallback) const
    {
        return run(operation, std::move(arguments)).template answerOr<Value>(fallback);
    }

    // For an operation without a result: action() runs only when the script lets the call succeed.
    template <typename Action>
    void act(NodeOperation operation, std::string arguments, Action action) const
    {
        run(operation, std::move(arguments));
        action();
    }

private:
    const ImplType m_kind;
    const int m_serial;
    const std::function<void()> m_beforeEachCall;
};

class CameraKit
{
public:
    // Forgets every knob: the node and back-end scripts and records, the frame source's scripts, the fake
    // enumerator's present list (back to the main camera), its failure and queued posts, and its counters.
    static void reset();
};

} // namespace Kestravion::Test
