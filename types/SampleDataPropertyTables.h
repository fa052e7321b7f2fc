// The property tables of the sample classes: depth, colour and audio samples, IMU records and button events.
#pragma once

#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthSampleData.h>

#include "types/PropertyTables.h"

#include <tuple>

namespace Kestravion {

template <>
struct PropertyTable<Depth::SampleData>
{
    using C = Depth::SampleData;
    static constexpr auto rows = std::tuple{
            readOnly("confidenceMap", &C::getConfidenceMap),
            readOnly("phaseMap", &C::getPhaseMap),
            readOnly("depthMap", &C::getDepthMap),
            readOnly("depthMapFloatingPoint", &C::getDepthMapFloatingPoint),
            readOnly("vertices", &C::getVertices),
            readOnly("verticesFloatingPoint", &C::getVerticesFloatingPoint),
            readOnly("uvMap", &C::getUvMap),
            readOnly("acceleration", &C::getAcceleration),
            readOnly("stereoCameraParameters", &C::getStereoCameraParameters),
            readOnly("captureConfiguration", &C::getCaptureConfiguration),
            readOnly("captureConfigurationName", &C::getCaptureConfigurationName),
            readOnly("timeOfCapture", &C::getTimeOfCapture),
            readOnly("timeOfArrival", &C::getTimeOfArrival),
            readOnly("droppedSampleCount", &C::getDroppedSampleCount),
            readOnly("cumulativeDroppedSampleCount", &C::getCumulativeDroppedSampleCount),
            readOnly("imuData", &C::getImuData),
            readOnly("exposureHistogram", &C::getExposureHistogram),
            readOnly("coordinateSystemType", &C::getCoordinateSystemType),
            readOnly("activeLasers", &C::getActiveLasers),
    };
};

template <>
struct PropertyTable<Depth::IMUData>
{
    using C = Depth::IMUData;
    static constexpr auto rows = std::tuple{
            readOnly("dataType", &C::getDataType),
            readOnly("values", &C::getValues),
            readOnly("lastError", &C::getLastError),
            readOnly("accuracy", &C::getAccuracy),
    };
};

template <>
struct PropertyTable<Depth::ButtonEventData>
{
    using C = Depth::ButtonEventData;
    static constexpr auto rows = std::tuple{
            readOnly("buttonID", &C::getButtonID),
            readOnly("timeOfArrival", &C::getTimeOfArrival),
    };
};

template <>
struct PropertyTable<Color::SampleData>
{
    using C = Color::SampleData;
    static constexpr auto rows = std::tuple{
            readOnly("colorMap", &C::getColorMap),
            readOnly("compressedData", &C::getCompressedData),
            readOnly("captureConfiguration", &C::getCaptureConfiguration),
            readOnly("timeOfCapture", &C::getTimeOfCapture),
            readOnly("timeOfArrival", &C::getTimeOfArrival),
            readOnly("droppedSampleCount", &C::getDroppedSampleCount),
            readOnly("cumulativeDroppedSampleCount", &C::getCumulativeDroppedSampleCount),
    };
};

template <>
struct PropertyTable<Audio::SampleData>
{
    using C = Audio::SampleData;
    static constexpr auto rows = std::tuple{
            readOnly("audioData", &C::getAudioData),
            readOnly("captureConfiguration", &C::getCaptureConfiguration),
            readOnly("timeOfCapture", &C::getTimeOfCapture),
            readOnly("timeOfArrival", &C::getTimeOfArrival),
            readOnly("droppedSampleCount", &C::getDroppedSampleCount),
            readOnly("cumulativeDroppedSampleCount", &C::getCumulativeDroppedSampleCount),
    };
};

} // namespace Kestravion
