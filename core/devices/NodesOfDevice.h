// Core::DepthNodeOfDevice and Core::ColorNodeOfDevice: what a device server asks of its depth and colour
// node servers for video sync, stereo camera parameters and the colour configuration.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion::Core {

// Implemented by the node servers of kind 1. The device finds it by a cast of its node of that kind; a
// node of kind 1 without it takes part in none of these steps.
//
// Threads: the task threads that start and stop streaming and the "DeviceManager" thread, while the device
// holds its node-list lock (setEnableVideoSync and getConfiguredFrameRate) or holds no lock of its own.
class DepthNodeOfDevice
{
public:
    virtual ~DepthNodeOfDevice();

    // The frame rate of the node's current configuration, in frames per second.
    virtual std::int32_t getConfiguredFrameRate() = 0;
    virtual void setEnableVideoSync(bool enable) = 0;
    // The four fields of the colour node's configuration; used while the depth node streams.
    virtual void pushStereoCameraParameters(FrameFormat frameFormat, std::int32_t framerate,
                                            PowerLineFrequency powerLineFrequency,
                                            CompressionType compression) = 0;
    virtual StereoCameraParameters getStereoCameraParameters(FrameFormat frameFormat, std::int32_t framerate,
                                                             PowerLineFrequency powerLineFrequency,
                                                             CompressionType compression) = 0;
};

// Implemented by the node servers of kind 2.
class ColorNodeOfDevice
{
public:
    virtual ~ColorNodeOfDevice();

    // The node's current configuration in public form, asked without a context.
    virtual Color::Configuration getColorConfiguration() = 0;
};

} // namespace Kestravion::Core
