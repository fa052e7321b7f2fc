// Kestravion::Core::DepthSampleDataServer, IMUDataServer and ButtonEventDataServer: the objects behind the
// Depth::SampleData, Depth::IMUData and Depth::ButtonEventData handles of a depth node's events.
#pragma once

#include <Kestravion/DepthNodeEvents.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/counting/SmartPtr.h"
#include "remote/SampleDataImpl.h"
#include "rom/metadata/Metadata.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Core {

// Each object is filled once, on the thread that delivers the sample or compares the buttons, and only read
// afterwards, so any thread may read it. The getters ignore the calling context.

// The IMU reading of one frame.
class IMUDataServer : public virtual Depth::IMUDataImpl
{
public:
    // The data types a frame may name; any other byte reads as unknown (-1).
    static constexpr std::int32_t knownDataTypes[] = {65, 67, 71, 75, 81};

    IMUDataServer(bool valid, std::int32_t dataType, std::int32_t lastError, std::int32_t accuracy,
                  std::vector<float> values);
    // From a frame's metadata: the four fixed-point values scaled by 2^-30 in single precision.
    static Utils::SmartPtr<IMUDataServer> fromMetadata(const Meta::Metadata& metadata);
    ~IMUDataServer() override;

    bool isValid(ContextImpl* context) const override;
    std::int32_t getDataType(ContextImpl* context) const override;
    std::vector<float> _p_getValues(ContextImpl* context) const override;
    std::int32_t getLastError(ContextImpl* context) const override;
    std::int32_t getAccuracy(ContextImpl* context) const override;

private:
    const std::vector<float> m_values;
    const std::int32_t m_lastError;
    const std::int32_t m_accuracy;
    const bool m_valid;
    const std::int32_t m_dataType;
};

// One button's press or release (or a missed pair of them).
class ButtonEventDataServer : public virtual Depth::ButtonEventDataImpl
{
public:
    enum Edge
    {
        Pressed,
        Released
    };
    struct Change
    {
        std::int32_t buttonID;
        Edge edge;
    };

    ButtonEventDataServer(std::int32_t buttonID, std::uint64_t timeOfArrival);
    ~ButtonEventDataServer() override;

    // The events between two reports of the buttons, in the order they are raised: a changed state is a
    // press (pressed now) or a release; an unchanged state whose 16-bit press count moved by two or more
    // hides a press and a release, raised ending in the present state. Buttons beyond either list raise
    // nothing.
    static std::vector<Change> changesBetween(const std::vector<Meta::ButtonData>& before,
                                              const std::vector<Meta::ButtonData>& after);

    std::int32_t getButtonID(ContextImpl* context) const override;
    std::uint64_t getTimeOfArrival(ContextImpl* context) const override;

private:
    const std::int32_t m_buttonID;
    const std::uint64_t m_timeOfArrival;
};

// What a depth sample carries besides the values of its NewSampleReceived record.
struct DepthSampleExtras
{
    Utils::SmartPtr<IMUDataServer> imuData;
    std::vector<std::uint16_t> exposureHistogram;
    std::int32_t coordinateSystemType = 0;
    std::uint32_t activeLasers = 0;
    std::string captureConfigurationName;
};

// One depth sample for one context, made by delivery after the NewSampleReceived record of the same
// delivery and from the same values; its references share their buffers with the record's.
class DepthSampleDataServer : public virtual Depth::SampleDataImpl
{
public:
    DepthSampleDataServer(const DepthNodeEvents::NewSampleReceivedData& sample, DepthSampleExtras extras);
    ~DepthSampleDataServer() override;

    Pointer<short> getConfidenceMap(ContextImpl* context) const override;
    Pointer<short> getPhaseMap(ContextImpl* context) const override;
    Pointer<short> getDepthMap(ContextImpl* context) const override;
    Pointer<float> getDepthMapFloatingPoint(ContextImpl* context) const override;
    Pointer<Vertex> getVertices(ContextImpl* context) const override;
    Pointer<FPVertex> getVerticesFloatingPoint(ContextImpl* context) const override;
    Pointer<UV> getUvMap(ContextImpl* context) const override;
    DepthNodeValues::Acceleration getAcceleration(ContextImpl* context) const override;
    StereoCameraParameters getStereoCameraParameters(ContextImpl* context) const override;
    DepthNodeValues::Configuration getCaptureConfiguration(ContextImpl* context) const override;
    std::string _p_getCaptureConfigurationName(ContextImpl* context) const override;
    std::uint64_t getTimeOfCapture(ContextImpl* context) const override;
    std::uint64_t getTimeOfArrival(ContextImpl* context) const override;
    std::int32_t getDroppedSampleCount(ContextImpl* context) const override;
    std::int32_t getCumulativeDroppedSampleCount(ContextImpl* context) const override;
    // The same object on every call, with a reference for the caller; null when the sample has none.
    Utils::SmartPtr<Depth::IMUDataImpl> getImuData(ContextImpl* context) const override;
    // Each 16-bit bin widened to 32 bits.
    std::vector<std::uint32_t> _p_getExposureHistogram(ContextImpl* context) const override;
    std::int32_t getCoordinateSystemType(ContextImpl* context) const override;
    std::uint32_t getActiveLasers(ContextImpl* context) const override;

    Utils::SmartPtr<IMUDataServer> getIMUDataServer() const;

private:
    const Pointer<short> m_confidenceMap;
    const Pointer<short> m_phaseMap;
    const Pointer<short> m_depthMap;
    const Pointer<float> m_depthMapFloatingPoint;
    const Pointer<Vertex> m_vertices;
    const Pointer<FPVertex> m_verticesFloatingPoint;
    const Pointer<UV> m_uvMap;
    const DepthNodeValues::Acceleration m_acceleration;
    const StereoCameraParameters m_stereoCameraParameters;
    const DepthNodeValues::Configuration m_captureConfiguration;
    const std::uint64_t m_timeOfCapture;
    const std::uint64_t m_timeOfArrival;
    const std::int32_t m_droppedSampleCount;
    const std::int32_t m_cumulativeDroppedSampleCount;
    const DepthSampleExtras m_extras;
};

} // namespace Kestravion::Core
