// The requests that start, stop, pause and shape a stream.
#pragma once

#include "device-io/deviceRequest.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <cstdint>

namespace Kestravion::IO {

// Type 7: starts a depth stream. The request holds a reference on the configuration.
class enableDepthRequest : public deviceRequest
{
public:
    enableDepthRequest(AVDeviceInterface* device, Utils::SmartPtr<DepthBaseConfiguration> configuration);
    ~enableDepthRequest() override;

    const Utils::SmartPtr<DepthBaseConfiguration>& configuration() const { return m_configuration; }

private:
    Utils::SmartPtr<DepthBaseConfiguration> m_configuration;
};

// Type 8: starts a colour stream with the given control values.
class enableColorRequest : public deviceRequest
{
public:
    enableColorRequest(AVDeviceInterface* device, Utils::SmartPtr<ColorConfiguration> configuration,
                       CameraControls controls);
    ~enableColorRequest() override;

    const Utils::SmartPtr<ColorConfiguration>& configuration() const { return m_configuration; }
    const CameraControls& controls() const { return m_controls; }

private:
    Utils::SmartPtr<ColorConfiguration> m_configuration;
    CameraControls m_controls;
};

// Type 9: starts an audio stream with the input mixer level and mute state.
class enableAudioRequest : public deviceRequest
{
public:
    enableAudioRequest(AVDeviceInterface* device, Utils::SmartPtr<AudioConfiguration> configuration,
                       float level, bool mute);
    ~enableAudioRequest() override;

    const Utils::SmartPtr<AudioConfiguration>& configuration() const { return m_configuration; }
    float level() const { return m_level; }
    bool mute() const { return m_mute; }

private:
    Utils::SmartPtr<AudioConfiguration> m_configuration;
    float m_level;
    bool m_mute;
};

// Type 10: stops the stream; with keepOpen clear the back end also closes the device.
class disableRequest : public deviceRequest
{
public:
    disableRequest(AVDeviceInterface* device, bool keepOpen);
    ~disableRequest() override;

    bool keepOpen() const { return m_keepOpen; }

private:
    bool m_keepOpen;
};

// Type 22.
class pauseStreamingRequest : public deviceRequest
{
public:
    explicit pauseStreamingRequest(AVDeviceInterface* device);
    ~pauseStreamingRequest() override;
};

// Type 23.
class resumeStreamingRequest : public deviceRequest
{
public:
    explicit resumeStreamingRequest(AVDeviceInterface* device);
    ~resumeStreamingRequest() override;
};

// Type 24.
class setDeviceRegionOfInterestRequest : public deviceRequest
{
public:
    setDeviceRegionOfInterestRequest(AVDeviceInterface* device, RegionOfInterestInternal regionOfInterest);
    ~setDeviceRegionOfInterestRequest() override;

    const RegionOfInterestInternal& regionOfInterest() const { return m_regionOfInterest; }

private:
    RegionOfInterestInternal m_regionOfInterest;
};

// Type 25.
class setOutputFormatRequest : public deviceRequest
{
public:
    // Agreed between the node plug-ins and the back ends; the back end reads the low byte of flag.
    struct OutputFormat
    {
        int32_t value = 0;
        int32_t flag = 0;

        friend constexpr bool operator==(const OutputFormat&, const OutputFormat&) = default;
    };

    setOutputFormatRequest(AVDeviceInterface* device, OutputFormat format);
    ~setOutputFormatRequest() override;

    const OutputFormat& format() const { return m_format; }

private:
    OutputFormat m_format;
};

} // namespace Kestravion::IO
