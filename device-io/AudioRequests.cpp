// The requests about an audio device's default configuration, mixer level and mute state.
#include "device-io/AudioRequests.h"

namespace Kestravion::IO {

getAudioDefaultConfigurationsRequest::getAudioDefaultConfigurationsRequest(
        AVDeviceInterface* device, const Utils::SmartPtr<AudioConfiguration>& configuration)
    : deviceRequest(device, RequestType_GET_AUDIO_DEFAULT_CONFIGURATION)
{
    // The copy is made by the configuration's own class, so it is held with the library of that code.
    if (configuration)
        m_configuration = Utils::SmartPtr<AudioConfiguration>(configuration->clone(), configuration.owner());
}

getAudioDefaultConfigurationsRequest::~getAudioDefaultConfigurationsRequest() = default;

void getAudioDefaultConfigurationsRequest::copyConfigurationTo(AudioConfiguration& destination) const
{
    if (!m_configuration)
        return;
    destination.setChannels(m_configuration->getChannels());
    destination.setBitsPerSample(m_configuration->getBitsPerSample());
    destination.setSampleRate(m_configuration->getSampleRate());
}

setAudioLevelRequest::setAudioLevelRequest(AVDeviceInterface* device, float level)
    : deviceRequest(device, RequestType_SET_AUDIO_LEVEL)
    , m_level(level)
{}

setAudioLevelRequest::~setAudioLevelRequest() = default;

setAudioMuteRequest::setAudioMuteRequest(AVDeviceInterface* device, bool mute)
    : deviceRequest(device, RequestType_SET_AUDIO_MUTE)
    , m_mute(mute)
{}

setAudioMuteRequest::~setAudioMuteRequest() = default;

} // namespace Kestravion::IO
