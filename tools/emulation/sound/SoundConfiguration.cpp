// Writing the emulated sound cards' ALSA configuration.
#include "emulation/sound/SoundConfiguration.h"

#include <fstream>
#include <stdexcept>

namespace Kestravion::Emulation {
namespace {

// Turns described sound cards into text in ALSA's configuration syntax, which findSoundCard later
// searches. soundConfiguration joins the plug-in types, the cards' compound and the hw
// definitions, and writeSoundConfiguration saves the result. The mixer words given here are the
// ones findSoundCard compares with, so both must change together.
const char* mixerWord(MixerElements mixer)
{
    switch (mixer) {
    case MixerElements::MicBoostOnly:
        return "mic-boost";
    case MixerElements::PlaybackOnly:
        return "playback";
    case MixerElements::Mic:
        break;
    }
    return "mic";
}

} // namespace

std::string captureNodePath(const SoundFunction& card)
{
    return "/dev/snd/pcmC" + std::to_string(card.card) + "D0c";
}

// Card 1 becomes an entry "card1 { number 1 ... }". The number is in the key to keep entries
// apart, and again as a field because findSoundCard reads only the field.
std::string soundCardsConfiguration(std::span<const SoundFunction> cards)
{
    std::string text = std::string(soundCardsKey) + " {\n";
    for (const SoundFunction& card : cards)
        text += "    card" + std::to_string(card.card) + " { number " + std::to_string(card.card) + " id \"" +
                std::string(card.cardId) + "\" mixer \"" + mixerWord(card.mixer) + "\" tone " +
                std::to_string(card.toneHz) + " amplitude " + std::to_string(card.amplitude) + " }\n";
    return text + "}\n";
}

std::string soundConfiguration(std::span<const SoundFunction> cards, const std::string& pluginFolder)
{
    std::string text = "# The emulated sound cards.\n";
    text += "pcm_type.kestravion_capture { lib \"" + pluginFolder + "/" + capturePcmLibrary + "\" }\n";
    text += "ctl_type.kestravion_mixer { lib \"" + pluginFolder + "/" + mixerControlLibrary + "\" }\n";
    text += soundCardsConfiguration(cards);
    // The "!" replaces the system's definition instead of merging with it. CARD is a string so
    // that it can carry an id as well as a number.
    text += "pcm.!hw {\n"
            "    @args [ CARD DEV ]\n"
            "    @args.CARD { type string default \"0\" }\n"
            "    @args.DEV { type integer default 0 }\n"
            "    type kestravion_capture\n"
            "    card $CARD\n"
            "    device $DEV\n"
            "}\n"
            "ctl.!hw {\n"
            "    @args [ CARD ]\n"
            "    @args.CARD { type string default \"0\" }\n"
            "    type kestravion_mixer\n"
            "    card $CARD\n"
            "}\n";
    return text;
}

void writeSoundConfiguration(const std::string& path, std::span<const SoundFunction> cards,
                             const std::string& pluginFolder)
{
    std::ofstream file(path, std::ios::trunc);
    file << soundConfiguration(cards, pluginFolder);
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // covers opening, writing and flushing.
    if (!file.flush())
        throw std::runtime_error("cannot write the sound configuration " + path);
}

} // namespace Kestravion::Emulation
