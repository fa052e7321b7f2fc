// The kinds of device request and their names.
#pragma once

#include <cstdint>
#include <string>

namespace Kestravion::IO {

// Which back-end operation a device request asks for; NONE is the stop marker of the I/O request thread.
enum RequestType : int32_t
{
    RequestType_NONE = 0,
    RequestType_THREAD_INITIALIZE = 1,
    RequestType_THREAD_UNINITIALIZE = 2,
    RequestType_XUSEND = 3,
    RequestType_XURECV = 4,
    RequestType_OPEN = 5,
    RequestType_CLOSE = 6,
    RequestType_ENABLE_DEPTH = 7,
    RequestType_ENABLE_COLOR = 8,
    RequestType_ENABLE_AUDIO = 9,
    RequestType_DISABLE = 10,
    RequestType_SET_CAMERA_CONTROL = 11,
    RequestType_IS_CAMERA_CONTROL_AVAILABLE = 12,
    RequestType_GET_CAMERA_CONTROL_RANGES = 13,
    RequestType_GET_COLOR_CONFIGURATIONS = 14,
    RequestType_GET_AUDIO_DEFAULT_CONFIGURATION = 15,
    RequestType_XULEN = 16,
    RequestType_SET_AUDIO_LEVEL = 17,
    RequestType_SET_AUDIO_MUTE = 18,
    RequestType_ReadControlTransfer = 19,
    RequestType_WriteControlTransfer = 20,
    RequestType_WriteBulkTransfer = 21,
    RequestType_PauseStreaming = 22,
    RequestType_ResumeStreaming = 23,
    RequestType_RegionOfInterest = 24,
    RequestType_OutputFormat = 25,
};

// The enumerator's own name ("RequestType_XUSEND"), or "RequestType_UNKNOWN" for any other value. Any thread.
std::string RequestType_toString(RequestType type);

} // namespace Kestravion::IO
