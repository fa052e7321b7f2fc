// The requests about an audio device's default configuration, mixer level and mute state.
#pragma once

#include "device-io/deviceRequest.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/AudioConfiguration.h"

namespace Kestravion::IO {

// Type 15: the back end fills the request's copy of the caller's configuration in place; the proxy copies
// the values into the caller's configuration after a completion within the time-out.
class getAudioDefaultConfigurationsRequest : public deviceRequest
{
public:
    // Holds a copy of configuration (none for null), so the caller's object is never written from the I/O
    // request thread.
    getAudioDefaultConfigurationsRequest(AVDeviceInterface* device,
                                         const Utils::SmartPtr<AudioConfiguration>& configuration);
    ~getAudioDefaultConfigurationsRequest() override;

    const Utils::SmartPtr<AudioConfiguration>& configuration() const { return m_configuration; }
    // Copies the channels, sample size and sample rate of the request's configuration into destination.
    void copyConfigurationTo(AudioConfiguration& destination) const;

private:
    Utils::SmartPtr<AudioConfiguration> m_configuration;
};

// Type 17.
class setAudioLevelRequest : public deviceRequest
{
public:
    setAudioLevelRequest(AVDeviceInterface* device, float level);
    ~setAudioLevelRequest() override;

    float level() const { return m_level; }

private:
    float m_level;
};

// Type 18.
class setAudioMuteRequest : public deviceRequest
{
public:
    setAudioMuteRequest(AVDeviceInterface* device, bool mute);
    ~setAudioMuteRequest() override;

    bool mute() const { return m_mute; }

private:
    bool m_mute;
};

} // namespace Kestravion::IO
