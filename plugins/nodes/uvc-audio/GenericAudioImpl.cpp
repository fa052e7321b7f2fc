// The generic audio node plug-in, libUvcAudio.
#include "plugins/nodes/uvc-audio/GenericAudioImpl.h"

#include "device-io/AudioDeviceProxy.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginExport.h"

namespace Kestravion::Plugin {
namespace {

// Registers an audio node that adds only the start call to its forwarding base, handing
// configuration, level and mute straight to the device proxy.
constexpr GUID genericAudioGUID = findImplTypeRegistryEntry("GENERICAUDIO_IMPL").guid;

} // namespace

GenericAudioImpl::GenericAudioImpl()
    : ForwardingAudioNode(genericAudioGUID)
{}

GenericAudioImpl::~GenericAudioImpl() = default;

void GenericAudioImpl::startStreaming(ConfigurationPtr configuration, float level, bool mute)
{
    getAVDeviceProxy()->enableStreaming(configuration, level, mute);
}

} // namespace Kestravion::Plugin

// The GUID's unnamed namespace is still reachable here, in the same source file.
KESTRAVION_PLUGIN(Kestravion::Plugin::GenericAudioImpl, Kestravion::Plugin::genericAudioGUID, 3)
