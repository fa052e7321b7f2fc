// The scripted test audio back end: every slot of the audio back-end interface follows the test's script.
#include "device-io/AudioDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "foundation/Format.h"
#include "plugin-framework/NodeEvent.h"
#include "plugin-framework/PluginExport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;

class ScriptedAudioBackend : public IO::AudioDeviceInterface
{
public:
    ScriptedAudioBackend()
        : AudioDeviceInterface(scriptedAudioBackendGUID)
        , m_operations(getImplType())
    {}

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store) override
    {
        const auto script =
                m_operations.begin(Op::Initialize, nullptr,
                                   Utils::Format("path % store %") % (event ? event->devicePath : "") %
                                           (store ? "set" : "null"));
        AudioDeviceInterface::initialize(event, store);
        m_operations.finish(Op::Initialize, script);
    }

    void dispose() override
    {
        const auto script = m_operations.begin(Op::Dispose, nullptr, "");
        AudioDeviceInterface::dispose();
        m_operations.finish(Op::Dispose, script);
    }

    void threadInitialize() override { plain(Op::ThreadInitialize, ""); }
    void threadUninitialize() override { plain(Op::ThreadUninitialize, ""); }
    bool cancelIO() override { return m_operations.cancelIO(); }

    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override
    {
        const auto script = m_operations.begin(Op::ReadBuffer, nullptr, Utils::Format("size %") % size);
        const std::size_t copied = std::min<std::size_t>(script.frame.size(), std::max(size, 0));
        if (buffer && copied != 0)
            std::memcpy(buffer, script.frame.data(), copied);
        if (bytes)
            *bytes = static_cast<int>(copied);
        if (timestamp)
            *timestamp = script.timestamp;
        m_operations.finish(Op::ReadBuffer, script);
        return script.status;
    }

    void open(IO::deviceRequest* request) override { plain(Op::Open, "", request); }
    void close(IO::deviceRequest* request) override { plain(Op::Close, "", request); }

    void disableStreaming(IO::disableRequest* request) override
    {
        plain(Op::DisableStreaming, Utils::Format("keepOpen %") % request->keepOpen(), request);
    }

    void getDefaultConfiguration(IO::getAudioDefaultConfigurationsRequest* request) override
    {
        const AudioConfiguration* configuration = request->configuration().get();
        const auto script = m_operations.begin(Op::GetDefaultConfiguration, request,
                                               Utils::Format("configuration %") %
                                                       (configuration ? configuration->getName() : "none"));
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
        plain(Op::EnableAudioStreaming,
              Utils::Format("configuration % level % mute %") %
                      (configuration ? configuration->getName() : "none") % request->level() %
                      request->mute(),
              request);
    }

    void setInputMixerLevel(IO::setAudioLevelRequest* request) override
    {
        plain(Op::SetInputMixerLevel, Utils::Format("level %") % request->level(), request);
    }

    void setMute(IO::setAudioMuteRequest* request) override
    {
        plain(Op::SetMute, Utils::Format("mute %") % request->mute(), request);
    }

private:
    void plain(Op operation, const std::string& arguments, IO::deviceRequest* request = nullptr)
    {
        m_operations.finish(operation, m_operations.begin(operation, request, arguments));
    }

    ScriptedOperations m_operations;
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::ScriptedAudioBackend, Kestravion::Test::scriptedAudioBackendGUID,
                  Kestravion::IMPL_TYPE_AUDIO_DEVICE)
