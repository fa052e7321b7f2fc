// The base class of audio back ends (implementation type 4) and their request slots.
#pragma once

#include "device-io/AVDeviceInterface.h"
#include "device-io/AudioRequests.h"
#include "device-io/StreamingRequests.h"

namespace Kestravion::IO {

// Slots 14 to 17, all pure. Threads: as AVDeviceInterface.
class AudioDeviceInterface : public AVDeviceInterface
{
public:
    explicit AudioDeviceInterface(GUID guid);
    ~AudioDeviceInterface() override;

    static ImplType getImplType() { return IMPL_TYPE_AUDIO_DEVICE; }

    virtual void getDefaultConfiguration(getAudioDefaultConfigurationsRequest* request) = 0;
    virtual void enableStreaming(enableAudioRequest* request) = 0;
    virtual void setInputMixerLevel(setAudioLevelRequest* request) = 0;
    virtual void setMute(setAudioMuteRequest* request) = 0;
};

} // namespace Kestravion::IO
