// Kestravion::Core::AudioSampleDataServer: the data of one audio sample for one context, behind the
// Audio::SampleData handle.
#pragma once

#include <Kestravion/AudioNodeEvents.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "remote/SampleDataImpl.h"

#include <cstdint>

namespace Kestravion::Core {

// Made by the audio node's delivery with the same values as the context's NewSampleReceived record; never
// changed afterwards, so any thread may read it. The reference shares its buffer with the record's. The
// getters ignore the calling context.
class AudioSampleDataServer : public virtual Audio::SampleDataImpl
{
public:
    explicit AudioSampleDataServer(const AudioNodeEvents::NewSampleReceivedData& sample);
    ~AudioSampleDataServer() override;

    Pointer<unsigned char> getAudioData(ContextImpl* context) const override;
    Audio::Configuration getCaptureConfiguration(ContextImpl* context) const override;
    std::uint64_t getTimeOfCapture(ContextImpl* context) const override;
    std::uint64_t getTimeOfArrival(ContextImpl* context) const override;
    std::int32_t getDroppedSampleCount(ContextImpl* context) const override;
    std::int32_t getCumulativeDroppedSampleCount(ContextImpl* context) const override;

private:
    const Pointer<unsigned char> m_audioData;
    const std::int32_t m_channels;
    const std::int32_t m_bitsPerSample;
    const std::int32_t m_sampleRate;
    const std::uint64_t m_timeOfCapture;
    const std::uint64_t m_timeOfArrival;
    const std::int32_t m_droppedSampleCount;
    const std::int32_t m_cumulativeDroppedSampleCount;
};

} // namespace Kestravion::Core
