// The audio node operations that forward to the audio device proxy.
#include "plugins/common/steps/ForwardingAudioNode.h"

#include "device-io/AudioDeviceProxy.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <functional>

namespace Kestravion::Plugin {
namespace {

// Passes the node's stop and mixer requests to its audio device proxy and takes the default
// configuration from the descriptor store. The mixer setters run through one wrapper that turns a
// plug-in exception into a configuration failure, keeping the message but not the original kind;
// other exceptions pass unchanged.
void asConfigurationFailure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PluginException& failure) {
        throw ConfigurationPluginException(failure.message());
    }
}

} // namespace

ForwardingAudioNode::ForwardingAudioNode(GUID guid)
    : AudioNodeInterface(guid)
{}

ForwardingAudioNode::~ForwardingAudioNode() = default;

void ForwardingAudioNode::stopStreaming()
{
    getAVDeviceProxy()->disableStreaming(false);
}

ForwardingAudioNode::ConfigurationPtr ForwardingAudioNode::getDefaultConfiguration()
{
    ConfigurationPtr configuration;
    getDescriptorStore()->getDefaultConfiguration(configuration);
    return configuration;
}

void ForwardingAudioNode::setInputMixerLevel(float level)
{
    // The proxy is fetched inside the lambda, so a plug-in exception from getAVDeviceProxy is
    // converted too.
    asConfigurationFailure([&] { getAVDeviceProxy()->setInputMixerLevel(level); });
}

void ForwardingAudioNode::setMute(bool mute)
{
    asConfigurationFailure([&] { getAVDeviceProxy()->setMute(mute); });
}

} // namespace Kestravion::Plugin
