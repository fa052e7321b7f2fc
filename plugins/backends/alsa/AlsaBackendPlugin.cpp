// The exports of libAlsaBackend, the ALSA audio back end ("ALSAAUDIO_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/backends/alsa/AlsaImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::AlsaImpl, Kestravion::Plugin::alsaBackendGUID,
                  Kestravion::IMPL_TYPE_AUDIO_DEVICE)
