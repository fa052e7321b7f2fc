// The names of the device request kinds.
#include "device-io/RequestType.h"

#include <array>
#include <string_view>

namespace Kestravion::IO {
namespace {

// Indexed by the request type's value.
constexpr std::array<std::string_view, 26> requestTypeNames = {
        "RequestType_NONE",
        "RequestType_THREAD_INITIALIZE",
        "RequestType_THREAD_UNINITIALIZE",
        "RequestType_XUSEND",
        "RequestType_XURECV",
        "RequestType_OPEN",
        "RequestType_CLOSE",
        "RequestType_ENABLE_DEPTH",
        "RequestType_ENABLE_COLOR",
        "RequestType_ENABLE_AUDIO",
        "RequestType_DISABLE",
        "RequestType_SET_CAMERA_CONTROL",
        "RequestType_IS_CAMERA_CONTROL_AVAILABLE",
        "RequestType_GET_CAMERA_CONTROL_RANGES",
        "RequestType_GET_COLOR_CONFIGURATIONS",
        "RequestType_GET_AUDIO_DEFAULT_CONFIGURATION",
        "RequestType_XULEN",
        "RequestType_SET_AUDIO_LEVEL",
        "RequestType_SET_AUDIO_MUTE",
        "RequestType_ReadControlTransfer",
        "RequestType_WriteControlTransfer",
        "RequestType_WriteBulkTransfer",
        "RequestType_PauseStreaming",
        "RequestType_ResumeStreaming",
        "RequestType_RegionOfInterest",
        "RequestType_OutputFormat",
};

} // namespace

// Uses the value directly as an index into requestTypeNames, so the order of the names must match
// the enumerators: 3 gives "RequestType_XUSEND".
std::string RequestType_toString(RequestType type)
{
    const auto index = static_cast<int64_t>(type);
    // Both ends are tested before the index is used: -1 and 26 return the fallback, 25 is the last
    // value with a name. The array's size is fixed at 26, so a name left out would still compile,
    // shifting later names and leaving the last one empty.
    if (index < 0 || index >= static_cast<int64_t>(requestTypeNames.size()))
        return "RequestType_UNKNOWN";
    return std::string(requestTypeNames[static_cast<std::size_t>(index)]);
}

} // namespace Kestravion::IO
