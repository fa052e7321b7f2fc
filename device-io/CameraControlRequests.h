// The requests about a video device's camera controls and colour configurations.
#pragma once

#include "device-io/deviceRequest.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <cstdint>
#include <vector>

namespace Kestravion::IO {

// Type 11: sets one control.
class setCameraControlRequest : public deviceRequest
{
public:
    setCameraControlRequest(AVDeviceInterface* device, CameraControlsEnum control, CameraControlValue value);
    ~setCameraControlRequest() override;

    CameraControlsEnum control() const { return m_control; }
    const CameraControlValue& value() const { return m_value; }

private:
    CameraControlsEnum m_control;
    CameraControlValue m_value;
};

// Type 12: asks whether one control exists.
class isCameraControlAvailableRequest : public deviceRequest
{
public:
    isCameraControlAvailableRequest(AVDeviceInterface* device, CameraControlsEnum control);
    ~isCameraControlAvailableRequest() override;

    CameraControlsEnum control() const { return m_control; }
    // Where the back end stores non-zero when the control exists; 0 until it does.
    int32_t* available() { return &m_available; }
    bool isAvailable() const { return m_available != 0; }

private:
    CameraControlsEnum m_control;
    int32_t m_available = 0;
};

// Type 13: the back end reads the requested flags of the request's copy of the caller's record and fills the
// ranges in place; the proxy copies the record back after a completion within the time-out.
class getCameraControlRangesRequest : public deviceRequest
{
public:
    getCameraControlRangesRequest(AVDeviceInterface* device, const CameraControlRanges& ranges);
    ~getCameraControlRangesRequest() override;

    CameraControlRanges& ranges() { return m_ranges; }
    const CameraControlRanges& ranges() const { return m_ranges; }

private:
    CameraControlRanges m_ranges;
};

// Type 14: the back end appends the device's colour configurations to the request's list, empty at first; the
// proxy hands them to the caller after a completion within the time-out.
class getColorConfigurationsRequest : public deviceRequest
{
public:
    using ConfigurationList = std::vector<Utils::SmartPtr<ColorConfiguration>>;

    explicit getColorConfigurationsRequest(AVDeviceInterface* device);
    ~getColorConfigurationsRequest() override;

    ConfigurationList& configurations() { return m_configurations; }
    const ConfigurationList& configurations() const { return m_configurations; }

private:
    ConfigurationList m_configurations;
};

} // namespace Kestravion::IO
