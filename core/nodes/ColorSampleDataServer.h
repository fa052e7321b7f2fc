// Kestravion::Core::ColorSampleDataServer: the data of one colour sample for one context, behind the
// Color::SampleData handle.
#pragma once

#include <Kestravion/ColorNodeEvents.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "remote/SampleDataImpl.h"

#include <cstdint>

namespace Kestravion::Core {

// Made by the colour node's delivery with the same values as the context's NewSampleReceived record; never
// changed afterwards, so any thread may read it. The references share their buffers with the record's.
// The getters ignore the calling context.
class ColorSampleDataServer : public virtual Color::SampleDataImpl
{
public:
    explicit ColorSampleDataServer(const ColorNodeEvents::NewSampleReceivedData& sample);
    ~ColorSampleDataServer() override;

    Pointer<unsigned char> getColorMap(ContextImpl* context) const override;
    Pointer<unsigned char> getCompressedData(ContextImpl* context) const override;
    Color::Configuration getCaptureConfiguration(ContextImpl* context) const override;
    std::uint64_t getTimeOfCapture(ContextImpl* context) const override;
    std::uint64_t getTimeOfArrival(ContextImpl* context) const override;
    std::int32_t getDroppedSampleCount(ContextImpl* context) const override;
    std::int32_t getCumulativeDroppedSampleCount(ContextImpl* context) const override;

private:
    const Pointer<unsigned char> m_colorMap;
    const Pointer<unsigned char> m_compressedData;
    const std::int32_t m_frameFormat;
    const std::int32_t m_frameRate;
    const std::int32_t m_powerLineFrequency;
    const std::int32_t m_compressionType;
    const std::uint64_t m_timeOfCapture;
    const std::uint64_t m_timeOfArrival;
    const std::int32_t m_droppedSampleCount;
    const std::int32_t m_cumulativeDroppedSampleCount;
};

} // namespace Kestravion::Core
