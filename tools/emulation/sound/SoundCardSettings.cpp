// Reading a sound card's settings from the ALSA configuration.
#include "emulation/sound/SoundCardSettings.h"

#include <cstdlib>
#include <cstring>

namespace Kestravion::Emulation {
namespace {

// The text of a string or integer node.
std::optional<std::string> text(snd_config_t* node)
{
    const char* string = nullptr;
    long integer = 0;
    // An integer node refuses the string call and is turned into decimal text below, so card 1 and
    // card "1" compare alike in findSoundCard.
    if (snd_config_get_string(node, &string) == 0 && string)
        return std::string(string);
    if (snd_config_get_integer(node, &integer) == 0)
        return std::to_string(integer);
    return std::nullopt;
}

// A missing key and a node that isn't an integer both give otherwise, as value is only overwritten
// on success.
long integerOf(snd_config_t* card, const char* key, long otherwise)
{
    snd_config_t* node = nullptr;
    long value = otherwise;
    if (snd_config_search(card, key, &node) == 0)
        snd_config_get_integer(node, &value);
    return value;
}

} // namespace

// Returns the first card, in the configuration's order, whose number or id equals the argument as
// text. "1" finds card 1, but "01" doesn't.
std::optional<SoundCardSettings> findSoundCard(snd_config_t* root, snd_config_t* pluginConfig)
{
    snd_config_t* argument = nullptr;
    if (snd_config_search(pluginConfig, "card", &argument) != 0)
        return std::nullopt;
    const std::optional<std::string> wanted = text(argument);
    snd_config_t* cards = nullptr;
    if (!wanted || snd_config_search(root, soundCardsKey, &cards) != 0)
        return std::nullopt;
    snd_config_iterator_t next;
    snd_config_iterator_t position;
    snd_config_for_each(position, next, cards)
    {
        snd_config_t* card = snd_config_iterator_entry(position);
        SoundCardSettings settings;
        // Without a number the card gets 4294967295, -1 as a uint32_t, so in practice only its id
        // reaches it.
        settings.card = static_cast<uint32_t>(integerOf(card, "number", -1));
        snd_config_t* node = nullptr;
        if (snd_config_search(card, "id", &node) == 0)
            settings.id = text(node).value_or("");
        if (*wanted != std::to_string(settings.card) && *wanted != settings.id)
            continue;
        const char* mixer = "mic";
        if (snd_config_search(card, "mixer", &node) == 0)
            snd_config_get_string(node, &mixer);
        // These words must match the ones mixerWord writes. A missing or unknown word means Mic.
        settings.mixer = std::strcmp(mixer, "mic-boost") == 0  ? MixerElements::MicBoostOnly
                         : std::strcmp(mixer, "playback") == 0 ? MixerElements::PlaybackOnly
                                                               : MixerElements::Mic;
        // The fallbacks repeat the initial values in SoundCardSettings; keep the two in step.
        settings.toneHz = static_cast<uint32_t>(integerOf(card, "tone", 1000));
        settings.amplitude = static_cast<int16_t>(integerOf(card, "amplitude", 8000));
        return settings;
    }
    return std::nullopt;
}

} // namespace Kestravion::Emulation
