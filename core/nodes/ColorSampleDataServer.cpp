// The data object of one delivered colour sample.
#include "core/nodes/ColorSampleDataServer.h"

namespace Kestravion::Core {

ColorSampleDataServer::ColorSampleDataServer(const ColorNodeEvents::NewSampleReceivedData& sample)
    : m_colorMap(sample.colorMap)
    , m_compressedData(sample.compressedData)
    , m_frameFormat(sample.captureConfiguration.frameFormat)
    , m_frameRate(sample.captureConfiguration.framerate)
    , m_powerLineFrequency(sample.captureConfiguration.powerLineFrequency)
    , m_compressionType(sample.captureConfiguration.compression)
    , m_timeOfCapture(sample.timeOfCapture)
    , m_timeOfArrival(sample.timeOfArrival)
    , m_droppedSampleCount(sample.droppedSampleCount)
    , m_cumulativeDroppedSampleCount(sample.cumulativeDroppedSampleCount)
{}

ColorSampleDataServer::~ColorSampleDataServer() = default;

Pointer<unsigned char> ColorSampleDataServer::getColorMap(ContextImpl*) const
{
    return m_colorMap;
}

Pointer<unsigned char> ColorSampleDataServer::getCompressedData(ContextImpl*) const
{
    return m_compressedData;
}

Color::Configuration ColorSampleDataServer::getCaptureConfiguration(ContextImpl*) const
{
    return {static_cast<FrameFormat>(m_frameFormat), m_frameRate,
            static_cast<PowerLineFrequency>(m_powerLineFrequency),
            static_cast<CompressionType>(m_compressionType)};
}

std::uint64_t ColorSampleDataServer::getTimeOfCapture(ContextImpl*) const
{
    return m_timeOfCapture;
}

std::uint64_t ColorSampleDataServer::getTimeOfArrival(ContextImpl*) const
{
    return m_timeOfArrival;
}

std::int32_t ColorSampleDataServer::getDroppedSampleCount(ContextImpl*) const
{
    return m_droppedSampleCount;
}

std::int32_t ColorSampleDataServer::getCumulativeDroppedSampleCount(ContextImpl*) const
{
    return m_cumulativeDroppedSampleCount;
}

} // namespace Kestravion::Core
