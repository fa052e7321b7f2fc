// The requests about a video device's camera controls and colour configurations.
#include "device-io/CameraControlRequests.h"

namespace Kestravion::IO {

setCameraControlRequest::setCameraControlRequest(AVDeviceInterface* device, CameraControlsEnum control,
                                                 CameraControlValue value)
    : deviceRequest(device, RequestType_SET_CAMERA_CONTROL)
    , m_control(control)
    , m_value(value)
{}

setCameraControlRequest::~setCameraControlRequest() = default;

isCameraControlAvailableRequest::isCameraControlAvailableRequest(AVDeviceInterface* device,
                                                                 CameraControlsEnum control)
    : deviceRequest(device, RequestType_IS_CAMERA_CONTROL_AVAILABLE)
    , m_control(control)
{}

isCameraControlAvailableRequest::~isCameraControlAvailableRequest() = default;

getCameraControlRangesRequest::getCameraControlRangesRequest(AVDeviceInterface* device,
                                                             const CameraControlRanges& ranges)
    : deviceRequest(device, RequestType_GET_CAMERA_CONTROL_RANGES)
    , m_ranges(ranges)
{}

getCameraControlRangesRequest::~getCameraControlRangesRequest() = default;

getColorConfigurationsRequest::getColorConfigurationsRequest(AVDeviceInterface* device)
    : deviceRequest(device, RequestType_GET_COLOR_CONFIGURATIONS)
{}

getColorConfigurationsRequest::~getColorConfigurationsRequest() = default;

} // namespace Kestravion::IO
