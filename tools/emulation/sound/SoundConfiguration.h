// The ALSA configuration of the emulated sound cards, written from camera descriptions.
#pragma once

#include "emulation/CameraDescription.h"

#include <span>
#include <string>

namespace Kestravion::Emulation {

// The plug-ins' file names, in the rig's folder.
inline constexpr const char* capturePcmLibrary = "libasound_module_pcm_kestravion_capture.so";
inline constexpr const char* mixerControlLibrary = "libasound_module_ctl_kestravion_mixer.so";
// The compound of the configuration that holds the cards, one "card<number>" each.
inline constexpr const char* soundCardsKey = "kestravion_sound_cards";

// The capture node of a card, as the udev testbed lists it and an audio node's event names it
// ("/dev/snd/pcmC1D0c"): the path to give the ALSA back end for that card.
std::string captureNodePath(const SoundFunction& card);

// A configuration to read after the system's (ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:FILE): it overrides
// pcm.!hw (CARD, DEV) and ctl.!hw (CARD) with the emulated capture PCM and control plug-ins of pluginFolder,
// and describes cards, so that "hw:1,0" and "hw:1" (or the card's id) reach card 1 unchanged.
std::string soundConfiguration(std::span<const SoundFunction> cards, const std::string& pluginFolder);

// The cards' part alone, for a file read after that one: more cards beside the camera's.
std::string soundCardsConfiguration(std::span<const SoundFunction> cards);

// Writes the configuration of camera's cards to path; throws std::runtime_error.
void writeSoundConfiguration(const std::string& path, std::span<const SoundFunction> cards,
                             const std::string& pluginFolder);

} // namespace Kestravion::Emulation
