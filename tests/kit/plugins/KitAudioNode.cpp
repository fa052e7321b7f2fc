// The kit's fake audio node plug-in: every operation follows its node script, and answers by default as a
// simple microphone would, from its descriptor and through its audio device proxy.
#include "device-io/AudioDeviceProxy.h"
#include "foundation/messages/Format.h"
#include "kit/CameraKit.h"
#include "kit/plugins/KitNode.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/nodes/AudioNodeInterface.h"

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;

class KitAudioNode : public KitNode<Core::AudioNodeInterface, AudioProcessorData>
{
public:
    KitAudioNode()
        : KitNode(kitAudioNodeGUID)
    {}

    void startStreaming(ConfigurationPtr configuration, float inputMixerLevel, bool mute) override
    {
        m_ops.act(Op::StartStreaming,
                  Utils::Format("configuration % level % mute %") % nameOf(configuration) % inputMixerLevel %
                          mute,
                  [&] {
                      proxy().open();
                      proxy().enableStreaming(configuration, inputMixerLevel, mute);
                  });
    }

    void stopStreaming() override { stopOnDevice("", false); }

    void setInputMixerLevel(float level) override
    {
        m_ops.act(Op::SetInputMixerLevel, Utils::Format("level %") % level,
                  [&] { proxy().setInputMixerLevel(level); });
    }

    void setMute(bool mute) override
    {
        m_ops.act(Op::SetMute, Utils::Format("mute %") % mute, [&] { proxy().setMute(mute); });
    }
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::KitAudioNode, Kestravion::Test::kitAudioNodeGUID, 3)
