// The configuration of an audio stream.
#include "plugin-framework/configurations/AudioConfiguration.h"

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"

namespace Kestravion {

// Delegates to the constructor below, so even a configuration with nothing set gets a generated
// name, "AUCH0BPS0SR0", instead of an empty one.
AudioConfiguration::AudioConfiguration()
    : AudioConfiguration(0, 0, 0)
{}

AudioConfiguration::AudioConfiguration(int channels, int bitsPerSample, int sampleRate)
    : Configuration(CONFIGURATION_TYPE_AUDIO, std::string())
    , m_channels(channels)
    , m_bitsPerSample(bitsPerSample)
    , m_sampleRate(sampleRate)
{
    // The base starts with an empty name because it is constructed before the three members the
    // name is made from.
    updateConfigName();
}

// Does not regenerate the name: the base copies it, so a name put in place with setName survives
// the copy. other is dereferenced unchecked and must not be null.
AudioConfiguration::AudioConfiguration(const AudioConfiguration* other)
    : Configuration(other)
    , m_channels(other->m_channels)
    , m_bitsPerSample(other->m_bitsPerSample)
    , m_sampleRate(other->m_sampleRate)
{}

AudioConfiguration::~AudioConfiguration() = default;

void AudioConfiguration::setChannels(int channels)
{
    m_channels = channels;
    updateConfigName();
}

void AudioConfiguration::setBitsPerSample(int bitsPerSample)
{
    m_bitsPerSample = bitsPerSample;
    updateConfigName();
}

void AudioConfiguration::setSampleRate(int sampleRate)
{
    m_sampleRate = sampleRate;
    updateConfigName();
}

bool AudioConfiguration::isEqual(const AudioConfiguration* other) const
{
    return m_channels == other->m_channels && m_bitsPerSample == other->m_bitsPerSample &&
           m_sampleRate == other->m_sampleRate;
}

AudioConfiguration* AudioConfiguration::clone() const
{
    return Utils::makeCounted<AudioConfiguration>(this).detach();
}

void AudioConfiguration::updateConfigName()
{
    // Each % takes the next value in order: 2 channels, 16 bits and a rate of 48000 give
    // "AUCH2BPS16SR48000".
    setName(Utils::Format("AUCH%BPS%SR%") % m_channels % m_bitsPerSample % m_sampleRate);
}

} // namespace Kestravion
