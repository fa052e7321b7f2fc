// The kit's fake audio node plug-in: every operation follows its node script, and answers by default as a
// simple microphone would, from its descriptor and through its audio device proxy.
#include "device-io/AudioDeviceProxy.h"
#include "foundation/Format.h"
#include "kit/CameraKit.h"
#include "kit/plugins/KitNodeCommon.h"
#include "plugin-framework/DescriptorStore.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/nodes/AudioNodeInterface.h"

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;

class KitAudioNode : public Core::AudioNodeInterface
{
public:
    KitAudioNode()
        : AudioNodeInterface(kitAudioNodeGUID)
    {}

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, AudioProcessorData* data) override
    {
        m_ops.act(Op::Initialize, initializeText(event, store),
                  [&] { AudioNodeInterface::initialize(event, store, data); });
    }

    void dispose() override
    {
        m_ops.act(Op::Dispose, "", [this] { AudioNodeInterface::dispose(); });
    }

    void startStreaming(ConfigurationPtr configuration, float inputMixerLevel, bool mute) override
    {
        m_ops.act(Op::StartStreaming,
                  Utils::Format("configuration % level % mute %") % nameOf(configuration) % inputMixerLevel %
                          mute,
                  [&] {
                      IO::AudioDeviceProxy& proxy = requireProxy(getAVDeviceProxy());
                      proxy.open();
                      proxy.enableStreaming(configuration, inputMixerLevel, mute);
                  });
    }

    void stopStreaming() override
    {
        m_ops.act(Op::StopStreaming, "",
                  [this] { requireProxy(getAVDeviceProxy()).disableStreaming(false); });
    }

    void resetDevice() override
    {
        m_ops.act(Op::ResetDevice, "", [] {});
    }

    ConfigurationPtr getDefaultConfiguration() override
    {
        return m_ops.answer<ConfigurationPtr>(Op::GetDefaultConfiguration, "", [this] {
            ConfigurationPtr configuration;
            if (const Core::DescriptorStore* store = getDescriptorStore())
                store->getDefaultConfiguration(configuration);
            return configuration;
        });
    }

    void setInputMixerLevel(float level) override
    {
        m_ops.act(Op::SetInputMixerLevel, Utils::Format("level %") % level,
                  [&] { requireProxy(getAVDeviceProxy()).setInputMixerLevel(level); });
    }

    void setMute(bool mute) override
    {
        m_ops.act(Op::SetMute, Utils::Format("mute %") % mute,
                  [&] { requireProxy(getAVDeviceProxy()).setMute(mute); });
    }

private:
    const ScriptedNodeOperations m_ops{IMPL_TYPE_AUDIO_NODE};
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::KitAudioNode, Kestravion::Test::kitAudioNodeGUID, 3)
