// The data objects of a delivered depth sample, its IMU reading and its button events.
#include "core/nodes/DepthSampleDataServer.h"

#include "foundation/counting/MakeCounted.h"

#include <algorithm>
#include <utility>

namespace Kestravion::Core {

IMUDataServer::IMUDataServer(bool valid, std::int32_t dataType, std::int32_t lastError, std::int32_t accuracy,
                             std::vector<float> values)
    : m_values(std::move(values))
    , m_lastError(lastError)
    , m_accuracy(accuracy)
    , m_valid(valid)
    , m_dataType(dataType)
{}

IMUDataServer::~IMUDataServer() = default;

Utils::SmartPtr<IMUDataServer> IMUDataServer::fromMetadata(const Meta::Metadata& metadata)
{
    const Meta::IMUBoardConfig& board = metadata.imuBoardConfig;
    const std::int32_t type = board.dataType;
    const bool known =
            std::find(std::begin(knownDataTypes), std::end(knownDataTypes), type) != std::end(knownDataTypes);
    const float ratio = Meta::IMUData::fixedPointToFloatingPointRatio;
    const Meta::IMUData& imu = metadata.imuData;
    std::vector<float> values{static_cast<float>(imu.data1) * ratio, static_cast<float>(imu.data2) * ratio,
                              static_cast<float>(imu.data3) * ratio, static_cast<float>(imu.data4) * ratio};
    return Utils::makeCounted<IMUDataServer>(metadata.valid, known ? type : -1, board.error, board.accuracy,
                                             std::move(values));
}

bool IMUDataServer::isValid(ContextImpl*) const
{
    return m_valid;
}

std::int32_t IMUDataServer::getDataType(ContextImpl*) const
{
    return m_dataType;
}

std::vector<float> IMUDataServer::_p_getValues(ContextImpl*) const
{
    return m_values;
}

std::int32_t IMUDataServer::getLastError(ContextImpl*) const
{
    return m_lastError;
}

std::int32_t IMUDataServer::getAccuracy(ContextImpl*) const
{
    return m_accuracy;
}

ButtonEventDataServer::ButtonEventDataServer(std::int32_t buttonID, std::uint64_t timeOfArrival)
    : m_buttonID(buttonID)
    , m_timeOfArrival(timeOfArrival)
{}

ButtonEventDataServer::~ButtonEventDataServer() = default;

std::vector<ButtonEventDataServer::Change>
ButtonEventDataServer::changesBetween(const std::vector<Meta::ButtonData>& before,
                                      const std::vector<Meta::ButtonData>& after)
{
    std::vector<Change> changes;
    const std::size_t common = std::min(before.size(), after.size());
    for (std::size_t index = 0; index < common; ++index) {
        const auto id = static_cast<std::int32_t>(index);
        const Meta::ButtonData& old = before[index];
        const Meta::ButtonData& now = after[index];
        if (old.state != now.state) {
            changes.push_back({id, now.state != 0 ? Pressed : Released});
            continue;
        }
        const auto presses = static_cast<std::uint16_t>(now.pressCount - old.pressCount);
        if (presses < 2)
            continue;
        if (now.state != 0) {
            changes.push_back({id, Released});
            changes.push_back({id, Pressed});
        } else {
            changes.push_back({id, Pressed});
            changes.push_back({id, Released});
        }
    }
    return changes;
}

std::int32_t ButtonEventDataServer::getButtonID(ContextImpl*) const
{
    return m_buttonID;
}

std::uint64_t ButtonEventDataServer::getTimeOfArrival(ContextImpl*) const
{
    return m_timeOfArrival;
}

DepthSampleDataServer::DepthSampleDataServer(const DepthNodeEvents::NewSampleReceivedData& sample,
                                             DepthSampleExtras extras)
    : m_confidenceMap(sample.confidenceMap)
    , m_phaseMap(sample.phaseMap)
    , m_depthMap(sample.depthMap)
    , m_depthMapFloatingPoint(sample.depthMapFloatingPoint)
    , m_vertices(sample.vertices)
    , m_verticesFloatingPoint(sample.verticesFloatingPoint)
    , m_uvMap(sample.uvMap)
    , m_acceleration(sample.acceleration)
    , m_stereoCameraParameters(sample.stereoCameraParameters)
    , m_captureConfiguration(sample.captureConfiguration)
    , m_timeOfCapture(sample.timeOfCapture)
    , m_timeOfArrival(sample.timeOfArrival)
    , m_droppedSampleCount(sample.droppedSampleCount)
    , m_cumulativeDroppedSampleCount(sample.cumulativeDroppedSampleCount)
    , m_extras(std::move(extras))
{}

DepthSampleDataServer::~DepthSampleDataServer() = default;

Pointer<short> DepthSampleDataServer::getConfidenceMap(ContextImpl*) const
{
    return m_confidenceMap;
}

Pointer<short> DepthSampleDataServer::getPhaseMap(ContextImpl*) const
{
    return m_phaseMap;
}

Pointer<short> DepthSampleDataServer::getDepthMap(ContextImpl*) const
{
    return m_depthMap;
}

Pointer<float> DepthSampleDataServer::getDepthMapFloatingPoint(ContextImpl*) const
{
    return m_depthMapFloatingPoint;
}

Pointer<Vertex> DepthSampleDataServer::getVertices(ContextImpl*) const
{
    return m_vertices;
}

Pointer<FPVertex> DepthSampleDataServer::getVerticesFloatingPoint(ContextImpl*) const
{
    return m_verticesFloatingPoint;
}

Pointer<UV> DepthSampleDataServer::getUvMap(ContextImpl*) const
{
    return m_uvMap;
}

DepthNodeValues::Acceleration DepthSampleDataServer::getAcceleration(ContextImpl*) const
{
    return m_acceleration;
}

StereoCameraParameters DepthSampleDataServer::getStereoCameraParameters(ContextImpl*) const
{
    return m_stereoCameraParameters;
}

DepthNodeValues::Configuration DepthSampleDataServer::getCaptureConfiguration(ContextImpl*) const
{
    return m_captureConfiguration;
}

std::string DepthSampleDataServer::_p_getCaptureConfigurationName(ContextImpl*) const
{
    return m_extras.captureConfigurationName;
}

std::uint64_t DepthSampleDataServer::getTimeOfCapture(ContextImpl*) const
{
    return m_timeOfCapture;
}

std::uint64_t DepthSampleDataServer::getTimeOfArrival(ContextImpl*) const
{
    return m_timeOfArrival;
}

std::int32_t DepthSampleDataServer::getDroppedSampleCount(ContextImpl*) const
{
    return m_droppedSampleCount;
}

std::int32_t DepthSampleDataServer::getCumulativeDroppedSampleCount(ContextImpl*) const
{
    return m_cumulativeDroppedSampleCount;
}

Utils::SmartPtr<IMUDataServer> DepthSampleDataServer::getIMUDataServer() const
{
    return m_extras.imuData;
}

Utils::SmartPtr<Depth::IMUDataImpl> DepthSampleDataServer::getImuData(ContextImpl*) const
{
    return getIMUDataServer();
}

std::vector<std::uint32_t> DepthSampleDataServer::_p_getExposureHistogram(ContextImpl*) const
{
    return {m_extras.exposureHistogram.begin(), m_extras.exposureHistogram.end()};
}

std::int32_t DepthSampleDataServer::getCoordinateSystemType(ContextImpl*) const
{
    return m_extras.coordinateSystemType;
}

std::uint32_t DepthSampleDataServer::getActiveLasers(ContextImpl*) const
{
    return m_extras.activeLasers;
}

} // namespace Kestravion::Core
