// The scripted test back ends: how a test tells them what each operation does, and the record of what they
// were asked.
#pragma once

#include "device-io/support/ScriptedFamily.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include "include/Kestravion/EnumerationValues.h"

#include <any>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Kestravion::IO {
class deviceRequest;
} // namespace Kestravion::IO

// Two test plug-ins, "ScriptedVideoBackend" (kind 5, scriptedVideoBackendGUID) and "ScriptedAudioBackend"
// (kind 4, scriptedAudioBackendGUID), implement every slot of the video and audio back-end interfaces. A
// sandboxed suite names them in its PLUGINS and links KestravionDeviceTestSupport; the plug-in manager then
// creates them by GUID, directly (Core::PluginImplPtr) or inside a device proxy.
//
// Script format. Before (or while) a back end runs, a test gives BackendScript an OperationScript for one
// operation of one kind of back end; every back end of that kind, already made or made later, follows it
// until it is replaced or the scripts are cleared. An operation without a script takes no time, writes the
// empty outputs described below and succeeds, except the video slots 23 to 32 (transfers, pause and resume,
// region of interest, output format, payload size), which then run the base class's default. A scripted
// operation:
//   1. follows the cancellation protocol when cancellation is Refuses or Accepts: it throws
//      Plugin::IOPluginException "I/O has been cancelled" for a request cancelled before it started,
//      otherwise marks the request's I/O pending;
//   2. takes duration; with Accepts, a cancelIO() cuts it short and the operation then takes
//   finishAfterCancel
//      more before it throws "I/O has been cancelled";
//   3. writes its outputs into the request (see OperationScript), so late writes of a timed-out request are
//      visible in the request;
//   4. throws failure (a plug-in exception of that kind, any value, with message), or with foreignFailure a
//      std::runtime_error(message), or returns.
// cancelIO() answers true only while an operation scripted with Accepts runs, false otherwise.
//
// Threads: scripts are set by the test thread and read by the back ends on any thread; the record is
// appended to from any thread. Everything lives in this support library, shared by the tests and the
// plug-ins.
namespace Kestravion::Test {

inline constexpr GUID scriptedVideoBackendGUID = findImplTypeRegistryEntry("MOCKVIDEODEVICE_IMPL").guid;
inline constexpr GUID scriptedAudioBackendGUID = findImplTypeRegistryEntry("MOCKAUDIODEVICE_IMPL").guid;

// Every operation of the scripted back ends; CancelIO appears only in the record.
enum class BackendOperation
{
    Initialize,
    Dispose,
    ThreadInitialize,
    ThreadUninitialize,
    CancelIO,
    ReadBuffer,
    Open,
    Close,
    DisableStreaming,
    // Video
    GetCameraControlRanges,
    GetConfigurations,
    EnableDepthStreaming,
    EnableColorStreaming,
    SetCameraControl,
    IsCameraControlAvailable,
    Send,
    Recv,
    Len,
    ReadControlTransfer,
    WriteControlTransfer,
    WriteBulkTransfer,
    PauseStreaming,
    ResumeStreaming,
    SetRegionOfInterest,
    SetOutputFormat,
    SetRawPayloadSizePerFrame,
    GetRawPayloadSizePerFrame,
    SupportsRawPayloadSizePerFrame,
    // Audio
    GetDefaultConfiguration,
    EnableAudioStreaming,
    SetInputMixerLevel,
    SetMute,
};

// "Send", "GetCameraControlRanges", ...
std::string toString(BackendOperation operation);

enum class Cancellation
{
    // The operation marks no I/O pending, so cancelIO() is never asked.
    None,
    // I/O pending; cancelIO() answers false and the operation runs to its end.
    Refuses,
    // I/O pending; cancelIO() answers true, cuts the operation short and it finishes after finishAfterCancel.
    Accepts,
};

struct ColorConfigurationValues
{
    FrameFormat frameFormat = FRAME_FORMAT_VGA;
    int framerate = 30;
    PowerLineFrequency powerLineFrequency = POWER_LINE_FREQUENCY_50HZ;
    CompressionType compressionType = COMPRESSION_TYPE_YUY2;
};

struct AudioConfigurationValues
{
    int channels = 2;
    int bitsPerSample = 16;
    int sampleRate = 44100;
};

// Fields may be set one by one or through the chaining setters:
//   OperationScript().takes(3s).cancel(Cancellation::Refuses).fails(Plugin::PLUGIN_EXCEPTION_IO, "gone")
struct OperationScript
{
    OperationScript& takes(std::chrono::milliseconds time)
    {
        duration = time;
        return *this;
    }
    OperationScript& cancel(Cancellation answer, std::chrono::milliseconds finishing = {})
    {
        cancellation = answer;
        finishAfterCancel = finishing;
        return *this;
    }
    OperationScript& fails(Plugin::PluginExceptionType kind, std::string text)
    {
        failure = kind;
        message = std::move(text);
        return *this;
    }
    OperationScript& failsForeign(std::string text)
    {
        foreignFailure = true;
        message = std::move(text);
        return *this;
    }
    // The script of the next call: the nth call of the operation after the first (counted in the record
    // since it was last cleared) follows the nth script given here, and every later call the last one.
    OperationScript& then(OperationScript next)
    {
        following.push_back(std::move(next));
        return *this;
    }
    // The value a node operation returns (the test camera kit's node plug-ins, tests/kit/CameraKit.h).
    template <typename Value>
    OperationScript& answers(Value value)
    {
        answer = std::move(value);
        return *this;
    }

    // The scripted answer, or fallback() when there is none. An answer of another type than the operation
    // returns is a fault of the test, reported as std::logic_error naming both types.
    template <typename Value, typename Fallback>
    Value answerOr(Fallback fallback) const
    {
        if (!answer.has_value())
            return fallback();
        if (const Value* value = std::any_cast<Value>(&answer))
            return *value;
        throw std::logic_error(std::string("scripted answer of type ") + answer.type().name() +
                               " where the operation returns " + typeid(Value).name());
    }

    std::chrono::milliseconds duration{0};
    Cancellation cancellation = Cancellation::None;
    std::chrono::milliseconds finishAfterCancel{0};

    // Thrown after the outputs are written.
    std::optional<Plugin::PluginExceptionType> failure;
    bool foreignFailure = false;
    std::string message;

    // Outputs.
    // Len: the length stored.
    int32_t length = 0;
    // IsCameraControlAvailable: the value stored in the available output.
    int32_t available = 0;
    // Recv, ReadControlTransfer: written from the start of the request's buffer, as many as fit.
    std::vector<unsigned char> bytes;
    // GetCameraControlRanges: written into every requested record, keeping its requested flags; with
    // everyRecord also into the records not requested, as a device that reports more than it is asked.
    CameraControlRange range;
    bool everyRecord = false;
    // GetConfigurations: appended, in this order, each made by the plug-in.
    std::vector<ColorConfigurationValues> configurations;
    // GetDefaultConfiguration: set on the request's configuration.
    AudioConfigurationValues audioConfiguration;
    // ReadBuffer: its result, the frame copied (as much as fits) and the time stamp.
    int status = 1;
    std::vector<unsigned char> frame;
    long long timestamp = 0;
    // GetRawPayloadSizePerFrame and SupportsRawPayloadSizePerFrame.
    int payloadSize = 0;
    bool supportsPayloadSize = true;
    // A node operation's result (see answers); empty for its default answer.
    std::any answer;
    // The scripts of the later calls (see then).
    std::vector<OperationScript> following;
};

// Step 4 alone: throws the scripted failure, if any.
void throwScriptedFailure(const OperationScript& script);

// Instantiated in this support library, which keeps the family's state.
extern template class ScriptedFamily<BackendOperation>;

class BackendScript
{
public:
    // kind: IMPL_TYPE_VIDEO_DEVICE or IMPL_TYPE_AUDIO_DEVICE.
    static void set(ImplType kind, BackendOperation operation, OperationScript script);
    static std::optional<OperationScript> get(ImplType kind, BackendOperation operation);
    // Forgets every script.
    static void clear();
};

// One call of a back-end operation, noted when it began; its serial is the back end's: 1 for the first one
// made in the process, and so on.
using BackendCall = ScriptedCall<BackendOperation>;

class BackendRecord
{
public:
    static std::vector<BackendCall> calls();
    static std::vector<BackendCall> calls(BackendOperation operation);
    // How many operations of that name have finished (outputs written, just before returning or throwing).
    static int completions(BackendOperation operation);
    // How many scripted operations began their timed work (after the cancellation check).
    static int transfersStarted(BackendOperation operation);
    // Back ends made and not yet destroyed.
    static int liveBackends();
    // True once at least count operations of that name have finished; false after 20 s.
    static bool waitForCompletions(BackendOperation operation, int count);
    static bool waitForTransfers(BackendOperation operation, int count);
    // Forgets the calls and counts (not the live back ends).
    static void clear();
};

// What a scripted back end runs each operation through; one per back end, used by the plug-ins' code.
class ScriptedOperations
{
public:
    explicit ScriptedOperations(ImplType kind);
    ~ScriptedOperations();
    ScriptedOperations(const ScriptedOperations&) = delete;
    ScriptedOperations& operator=(const ScriptedOperations&) = delete;

    // Whether the operation has a script (the video slots 23 to 32 otherwise run the base default).
    bool scripted(BackendOperation operation) const;
    // Notes the call and runs steps 1 and 2 of the script for request (null for slots without one); the
    // caller then writes the outputs and calls finish.
    OperationScript begin(BackendOperation operation, IO::deviceRequest* request, std::string arguments);
    // Step 4: counts the completion, then throws the scripted failure, if any.
    void finish(BackendOperation operation, const OperationScript& script);
    // The back end's cancelIO.
    bool cancelIO();

private:
    const ImplType m_kind;
    const int m_serial;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_acceptsCancel{false};
};

// Bytes as lower-case hexadecimal without separators.
std::string hexBytes(const void* data, std::size_t size);

} // namespace Kestravion::Test
