// The data object of one delivered audio sample.
#include "core/nodes/AudioSampleDataServer.h"

namespace Kestravion::Core {

// Takes one sample's record apart into constant members, which the getters then return unchanged
// on every call. The audio bytes stay in the shared buffer, while the capture configuration is
// stored as three integers and put together again when asked for.
AudioSampleDataServer::AudioSampleDataServer(const AudioNodeEvents::NewSampleReceivedData& sample)
    : m_audioData(sample.audioData)
    , m_channels(sample.captureConfiguration.channels)
    , m_bitsPerSample(sample.captureConfiguration.bitsPerSample)
    , m_sampleRate(sample.captureConfiguration.sampleRate)
    , m_timeOfCapture(sample.timeOfCapture)
    , m_timeOfArrival(sample.timeOfArrival)
    , m_droppedSampleCount(sample.droppedSampleCount)
    , m_cumulativeDroppedSampleCount(sample.cumulativeDroppedSampleCount)
{}

AudioSampleDataServer::~AudioSampleDataServer() = default;

Pointer<unsigned char> AudioSampleDataServer::getAudioData(ContextImpl*) const
{
    // Returns by value, so the caller gets its own Pointer and the member stays as constructed.
    return m_audioData;
}

Audio::Configuration AudioSampleDataServer::getCaptureConfiguration(ContextImpl*) const
{
    // Filled by position: the three are all 32-bit integers, so swapping two would still compile.
    return {m_channels, m_bitsPerSample, m_sampleRate};
}

std::uint64_t AudioSampleDataServer::getTimeOfCapture(ContextImpl*) const
{
    return m_timeOfCapture;
}

std::uint64_t AudioSampleDataServer::getTimeOfArrival(ContextImpl*) const
{
    return m_timeOfArrival;
}

std::int32_t AudioSampleDataServer::getDroppedSampleCount(ContextImpl*) const
{
    return m_droppedSampleCount;
}

std::int32_t AudioSampleDataServer::getCumulativeDroppedSampleCount(ContextImpl*) const
{
    return m_cumulativeDroppedSampleCount;
}

} // namespace Kestravion::Core
