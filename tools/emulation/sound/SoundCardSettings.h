// What the emulated sound cards' ALSA plug-ins read of a card from the configuration SoundConfiguration
// writes.
#pragma once

#include "emulation/CameraDescription.h"
#include "emulation/sound/SoundConfiguration.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Kestravion::Emulation {

struct SoundCardSettings
{
    uint32_t card = 0;
    std::string id;
    MixerElements mixer = MixerElements::Mic;
    uint32_t toneHz = 1000;
    int16_t amplitude = 8000;
};

// The card a plug-in's "card" argument names, by number or by id, from root; none when the argument is
// missing or names no described card.
std::optional<SoundCardSettings> findSoundCard(snd_config_t* root, snd_config_t* pluginConfig);

} // namespace Kestravion::Emulation
