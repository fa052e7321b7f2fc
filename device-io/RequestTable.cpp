// The table of device request types: names, back-end slots and failure conversions, one row a type.
#include "device-io/RequestTable.h"

#include "device-io/AudioDeviceInterface.h"
#include "device-io/VideoDeviceInterface.h"
#include "foundation/messages/Format.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kestravion::IO {
namespace {

// Turns a request's type value into behaviour through one constant table, where each row pairs a
// type with its name, a function that runs it and the kinds its failures become. requestTypeRow
// indexes the table by value, and a row's function checks the classes of the request's device and,
// where the back-end slot takes an argument, of the request itself before it calls the slot. A
// mismatch throws with the type's name, which RequestType_toString reads from the same table.
// Lookup has no search, so rows must stand in enumerator order, which a compile-time check
// enforces.
template <typename Device>
Device* targetOf(deviceRequest* request)
{
    auto* device = dynamic_cast<Device*>(request->device());
    // The pointer form of dynamic_cast gives null for a device of another class and for a null
    // device alike, so both end in this exception instead of a call through a bad pointer.
    if (!device)
        throw Plugin::InvalidOperationPluginException(Utils::Format("%: request does not match its device") %
                                                      RequestType_toString(request->type()));
    return device;
}

// The slot is a template argument, so each instantiation is a plain function that fits the row's
// run pointer. Request also selects among overloads: with enableDepthRequest,
// &Video::enableStreaming means the depth overload, with enableColorRequest the colour one.
template <typename Device, typename Request, void (Device::*slot)(Request*)>
void invoke(deviceRequest* request)
{
    // The device is checked before the request, so when both are wrong the message is about the
    // device.
    Device* device = targetOf<Device>(request);
    // Rows that name deviceRequest itself, such as RequestType_OPEN, accept any request class
    // here; for them only the device check can fail.
    auto* typed = dynamic_cast<Request*>(request);
    if (!typed)
        throw Plugin::InvalidOperationPluginException(Utils::Format("%: request does not match its type") %
                                                      RequestType_toString(request->type()));
    (device->*slot)(typed);
}

// For slots that take no request: only the device's class is checked, and the request serves just
// to reach its device.
template <void (AVDeviceInterface::*slot)()>
void invokeWithoutArgument(deviceRequest* request)
{
    (targetOf<AVDeviceInterface>(request)->*slot)();
}

using AV = AVDeviceInterface;
using Video = VideoDeviceInterface;
using Audio = AudioDeviceInterface;

// Short names keep the rows readable. A row's last two columns are what a time-out and then an I/O
// failure become: RequestType_PauseStreaming with STREAMING, IO reports a time-out as a streaming
// failure and leaves an I/O failure unchanged.
constexpr Plugin::PluginExceptionType STREAMING = Plugin::PLUGIN_EXCEPTION_STREAMING;
constexpr Plugin::PluginExceptionType CONFIGURATION = Plugin::PLUGIN_EXCEPTION_CONFIGURATION;
constexpr Plugin::PluginExceptionType TIMEOUT = Plugin::PLUGIN_EXCEPTION_TIMEOUT;
// Inside this unnamed namespace a bare IO means this exception kind and hides the enclosing
// namespace's name.
constexpr Plugin::PluginExceptionType IO = Plugin::PLUGIN_EXCEPTION_IO;
constexpr FailureOutcome Raise = FailureOutcome::Raise;
constexpr FailureOutcome Log = FailureOutcome::Log;

// Indexed by the type's value. Opening, closing and disabling are shared by both proxies and convert alike;
// a row converting TIMEOUT to TIMEOUT and IO to IO raises every failure as it is.
constexpr RequestTypeRow requestTypeRows[] = {
        {RequestType_NONE, "RequestType_NONE", nullptr, Raise, TIMEOUT, IO},
        {RequestType_THREAD_INITIALIZE, "RequestType_THREAD_INITIALIZE",
         &invokeWithoutArgument<&AV::threadInitialize>, Raise, TIMEOUT, IO},
        {RequestType_THREAD_UNINITIALIZE, "RequestType_THREAD_UNINITIALIZE",
         &invokeWithoutArgument<&AV::threadUninitialize>, Raise, TIMEOUT, IO},
        {RequestType_XUSEND, "RequestType_XUSEND", &invoke<Video, xuSendRequest, &Video::send>, Raise, IO,
         IO},
        {RequestType_XURECV, "RequestType_XURECV", &invoke<Video, xuRecvRequest, &Video::recv>, Raise, IO,
         IO},
        {RequestType_OPEN, "RequestType_OPEN", &invoke<AV, deviceRequest, &AV::open>, Raise, STREAMING,
         STREAMING},
        {RequestType_CLOSE, "RequestType_CLOSE", &invoke<AV, deviceRequest, &AV::close>, Log, TIMEOUT, IO},
        {RequestType_ENABLE_DEPTH, "RequestType_ENABLE_DEPTH",
         &invoke<Video, enableDepthRequest, &Video::enableStreaming>, Raise, STREAMING, STREAMING},
        {RequestType_ENABLE_COLOR, "RequestType_ENABLE_COLOR",
         &invoke<Video, enableColorRequest, &Video::enableStreaming>, Raise, STREAMING, STREAMING},
        {RequestType_ENABLE_AUDIO, "RequestType_ENABLE_AUDIO",
         &invoke<Audio, enableAudioRequest, &Audio::enableStreaming>, Raise, STREAMING, STREAMING},
        {RequestType_DISABLE, "RequestType_DISABLE", &invoke<AV, disableRequest, &AV::disableStreaming>, Log,
         TIMEOUT, IO},
        {RequestType_SET_CAMERA_CONTROL, "RequestType_SET_CAMERA_CONTROL",
         &invoke<Video, setCameraControlRequest, &Video::setCameraControl>, Raise, CONFIGURATION,
         CONFIGURATION},
        {RequestType_IS_CAMERA_CONTROL_AVAILABLE, "RequestType_IS_CAMERA_CONTROL_AVAILABLE",
         &invoke<Video, isCameraControlAvailableRequest, &Video::isCameraControlAvailable>, Raise, IO, IO},
        {RequestType_GET_CAMERA_CONTROL_RANGES, "RequestType_GET_CAMERA_CONTROL_RANGES",
         &invoke<Video, getCameraControlRangesRequest, &Video::getCameraControlRanges>, Raise, CONFIGURATION,
         CONFIGURATION},
        {RequestType_GET_COLOR_CONFIGURATIONS, "RequestType_GET_COLOR_CONFIGURATIONS",
         &invoke<Video, getColorConfigurationsRequest, &Video::getConfigurations>, Raise, CONFIGURATION,
         CONFIGURATION},
        {RequestType_GET_AUDIO_DEFAULT_CONFIGURATION, "RequestType_GET_AUDIO_DEFAULT_CONFIGURATION",
         &invoke<Audio, getAudioDefaultConfigurationsRequest, &Audio::getDefaultConfiguration>, Raise,
         CONFIGURATION, CONFIGURATION},
        {RequestType_XULEN, "RequestType_XULEN", &invoke<Video, xuLenRequest, &Video::len>, Raise, IO, IO},
        {RequestType_SET_AUDIO_LEVEL, "RequestType_SET_AUDIO_LEVEL",
         &invoke<Audio, setAudioLevelRequest, &Audio::setInputMixerLevel>, Raise, CONFIGURATION,
         CONFIGURATION},
        {RequestType_SET_AUDIO_MUTE, "RequestType_SET_AUDIO_MUTE",
         &invoke<Audio, setAudioMuteRequest, &Audio::setMute>, Raise, CONFIGURATION, CONFIGURATION},
        {RequestType_ReadControlTransfer, "RequestType_ReadControlTransfer",
         &invoke<Video, readControlTransferRequest, &Video::read>, Raise, IO, IO},
        {RequestType_WriteControlTransfer, "RequestType_WriteControlTransfer",
         &invoke<Video, writeControlTransferRequest, &Video::write>, Raise, IO, IO},
        {RequestType_WriteBulkTransfer, "RequestType_WriteBulkTransfer",
         &invoke<Video, writeBulkTransferRequest, &Video::write>, Raise, IO, IO},
        {RequestType_PauseStreaming, "RequestType_PauseStreaming",
         &invoke<Video, pauseStreamingRequest, &Video::pauseStreaming>, Raise, STREAMING, IO},
        {RequestType_ResumeStreaming, "RequestType_ResumeStreaming",
         &invoke<Video, resumeStreamingRequest, &Video::resumeStreaming>, Raise, STREAMING, IO},
        {RequestType_RegionOfInterest, "RequestType_RegionOfInterest",
         &invoke<Video, setDeviceRegionOfInterestRequest, &Video::setRegionOfInterest>, Raise, STREAMING, IO},
        {RequestType_OutputFormat, "RequestType_OutputFormat",
         &invoke<Video, setOutputFormatRequest, &Video::setOutputFormat>, Raise, STREAMING, IO},
};

// Compares each row's type with its position, because requestTypeRow trusts the position alone. If
// the rows for 22 and 23 were swapped, index 22 would hold type 23 and the result would be false.
constexpr bool rowsFollowTheirValues()
{
    for (std::size_t index = 0; index < std::size(requestTypeRows); ++index) {
        if (static_cast<std::size_t>(requestTypeRows[index].type) != index)
            return false;
    }
    // The loop cannot notice rows missing at the end, so the count is checked too: 25 + 1 = 26
    // rows. An enumerator added after RequestType_OutputFormat needs its row and this line changed
    // together.
    return std::size(requestTypeRows) == RequestType_OutputFormat + 1;
}
// A misplaced or missing row stops the build rather than running another type's slot.
static_assert(rowsFollowTheirValues());

} // namespace

// The returned pointer refers to a constant with static storage, so it stays valid for the whole
// run and needs no lock or release.
const RequestTypeRow* requestTypeRow(RequestType type)
{
    // Widening to a signed 64-bit number keeps a negative value negative, so -1 fails the first
    // test and 26 the second.
    const auto index = static_cast<int64_t>(type);
    if (index < 0 || index >= static_cast<int64_t>(std::size(requestTypeRows)))
        return nullptr;
    return &requestTypeRows[static_cast<std::size_t>(index)];
}

std::string RequestType_toString(RequestType type)
{
    const RequestTypeRow* row = requestTypeRow(type);
    // The fallback lets the exceptions above name a request even when its type has no row.
    return row ? std::string(row->name) : std::string("RequestType_UNKNOWN");
}

} // namespace Kestravion::IO
