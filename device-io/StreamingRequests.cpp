// The requests that start, stop, pause and shape a stream.
#include "device-io/StreamingRequests.h"

#include <utility>

namespace Kestravion::IO {

// Builds the request objects that carry a stream operation's arguments to the back end. Each
// constructor passes the device and a fixed type to deviceRequest and stores its arguments in the
// request, where the back end reads them through const accessors. The type has to fit the class,
// since the request table casts to the class listed for that type and throws on a mismatch.
enableDepthRequest::enableDepthRequest(AVDeviceInterface* device,
                                       Utils::SmartPtr<DepthBaseConfiguration> configuration)
    : deviceRequest(device, RequestType_ENABLE_DEPTH)
    , m_configuration(std::move(configuration))
{}

enableDepthRequest::~enableDepthRequest() = default;

// The configuration reference is moved in, while the control values are copied, so later changes
// to the caller's controls do not reach the request.
enableColorRequest::enableColorRequest(AVDeviceInterface* device,
                                       Utils::SmartPtr<ColorConfiguration> configuration,
                                       CameraControls controls)
    : deviceRequest(device, RequestType_ENABLE_COLOR)
    , m_configuration(std::move(configuration))
    , m_controls(controls)
{}

enableColorRequest::~enableColorRequest() = default;

// Level and mute are stored as given; no range is checked here.
enableAudioRequest::enableAudioRequest(AVDeviceInterface* device,
                                       Utils::SmartPtr<AudioConfiguration> configuration, float level,
                                       bool mute)
    : deviceRequest(device, RequestType_ENABLE_AUDIO)
    , m_configuration(std::move(configuration))
    , m_level(level)
    , m_mute(mute)
{}

enableAudioRequest::~enableAudioRequest() = default;

// The flag travels with the request because stopping and closing are then one operation for the
// back end, not two queued ones.
disableRequest::disableRequest(AVDeviceInterface* device, bool keepOpen)
    : deviceRequest(device, RequestType_DISABLE)
    , m_keepOpen(keepOpen)
{}

disableRequest::~disableRequest() = default;

pauseStreamingRequest::pauseStreamingRequest(AVDeviceInterface* device)
    : deviceRequest(device, RequestType_PauseStreaming)
{}

pauseStreamingRequest::~pauseStreamingRequest() = default;

resumeStreamingRequest::resumeStreamingRequest(AVDeviceInterface* device)
    : deviceRequest(device, RequestType_ResumeStreaming)
{}

resumeStreamingRequest::~resumeStreamingRequest() = default;

// The region is held by value, so the caller's own copy need not outlive this call.
setDeviceRegionOfInterestRequest::setDeviceRegionOfInterestRequest(AVDeviceInterface* device,
                                                                   RegionOfInterestInternal regionOfInterest)
    : deviceRequest(device, RequestType_RegionOfInterest)
    , m_regionOfInterest(regionOfInterest)
{}

setDeviceRegionOfInterestRequest::~setDeviceRegionOfInterestRequest() = default;

// Both numbers of the format are kept unchanged, including the bits of flag above its low byte.
setOutputFormatRequest::setOutputFormatRequest(AVDeviceInterface* device, OutputFormat format)
    : deviceRequest(device, RequestType_OutputFormat)
    , m_format(format)
{}

setOutputFormatRequest::~setOutputFormatRequest() = default;

} // namespace Kestravion::IO
