// The configuration of an audio stream: channels, sample size and sample rate.
#pragma once

#include "plugin-framework/configurations/Configuration.h"

namespace Kestravion {

// Named "AUCH<channels>BPS<bits per sample>SR<sample rate>"; every setter renames it.
class AudioConfiguration : public Configuration
{
public:
    AudioConfiguration();
    AudioConfiguration(int channels, int bitsPerSample, int sampleRate);
    // Copies every field, the name included.
    explicit AudioConfiguration(const AudioConfiguration* other);
    ~AudioConfiguration() override;

    int getChannels() const { return m_channels; }
    int getBitsPerSample() const { return m_bitsPerSample; }
    int getSampleRate() const { return m_sampleRate; }
    void setChannels(int channels);
    void setBitsPerSample(int bitsPerSample);
    void setSampleRate(int sampleRate);

    // Compares the three values; the names play no part.
    bool isEqual(const AudioConfiguration* other) const;
    // A new configuration (count 1, the caller's) copied from this one.
    virtual AudioConfiguration* clone() const;

private:
    void updateConfigName();

    int m_channels = 0;
    int m_bitsPerSample = 0;
    int m_sampleRate = 0;
};

} // namespace Kestravion
