// The scripted test audio back end: every slot of the audio back-end interface follows the test's script.
#include "device-io/AudioDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "device-io/support/ScriptedDeviceBackend.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/PluginExport.h"

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;

// Answers the audio slots from the script a test has set for each operation. A slot describes its
// request in a line of text and hands that to m_operations or, when there is no answer to fill in,
// to plain. Enabling the stream also starts m_frames.
class ScriptedAudioBackend : public ScriptedDeviceBackend<IO::AudioDeviceInterface>
{
public:
    ScriptedAudioBackend()
        : ScriptedDeviceBackend(scriptedAudioBackendGUID)
    {}

    void getDefaultConfiguration(IO::getAudioDefaultConfigurationsRequest* request) override
    {
        const AudioConfiguration* configuration = request->configuration().get();
        const auto script = m_operations.begin(Op::GetDefaultConfiguration, request,
                                               Utils::Format("configuration %") %
                                                       (configuration ? configuration->getName() : "none"));
        // The script's values go into the configuration object the request already carries.
        // Without one the operation still runs, described as "configuration none", and nothing is
        // filled in.
        if (AudioConfiguration* filled = request->configuration().get()) {
            filled->setChannels(script.audioConfiguration.channels);
            filled->setBitsPerSample(script.audioConfiguration.bitsPerSample);
            filled->setSampleRate(script.audioConfiguration.sampleRate);
        }
        m_operations.finish(Op::GetDefaultConfiguration, script);
    }

    void enableStreaming(IO::enableAudioRequest* request) override
    {
        const AudioConfiguration* configuration = request->configuration().get();
        // Comes before the frames start, so an exception from here leaves them stopped. The rate
        // below follows from the buffer length: 1000 ms / 50 ms = 20 buffers a second.
        plain(Op::EnableAudioStreaming,
              Utils::Format("configuration % level % mute %") %
                      (configuration ? configuration->getName() : "none") % request->level() %
                      request->mute(),
              request);
        // Buffers of 50 ms.
        m_frames.start(20);
    }

    // Level and mute changes are only described and scripted; they leave the running frames alone.
    void setInputMixerLevel(IO::setAudioLevelRequest* request) override
    {
        plain(Op::SetInputMixerLevel, Utils::Format("level %") % request->level(), request);
    }

    void setMute(IO::setAudioMuteRequest* request) override
    {
        plain(Op::SetMute, Utils::Format("mute %") % request->mute(), request);
    }
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::ScriptedAudioBackend, Kestravion::Test::scriptedAudioBackendGUID,
                  Kestravion::IMPL_TYPE_AUDIO_DEVICE)
