// An alsa-lib of the ALSA back end's fuzz target's own: the sound card behind it answers every call from a
// fuzz input, and what the back end leaves open is counted.
#pragma once

#include "FuzzAnswers.h"

#include <cstddef>
#include <cstdint>

// The target links this in place of alsa-lib. Each answer is read from the input when the call comes, in
// call order (Fuzz::Answers):
//   snd_pcm_open, snd_mixer_open, attach, selem_register, load, snd_pcm_start, snd_pcm_drop, snd_pcm_recover,
//     snd_pcm_resume and every hw_params setter and snd_pcm_hw_params: a byte, one in 16 fails (EINVAL,
//     EIO, EBUSY, ENODEV, EAGAIN or EPIPE from the next byte; snd_pcm_resume ENOSYS for EAGAIN);
//   snd_pcm_state: a byte: a state 0 to 8, or (one in 16) a value no state has;
//   the mixer's elements: a byte for their count (0 to 3), then for each its name (a choice among "Mic",
//     "Mic Boost", "Capture", or any text of up to 8 bytes), whether it has a capture volume and a switch;
//   get_capture_volume_range: a failure byte, then the minimum and maximum (64-bit, any values);
//   set_capture_volume_all, set_capture_switch_all: a failure byte;
//   snd_pcm_avail_update: a failure byte, then a 32-bit count of frames;
//   snd_pcm_readi: a failure byte (the error, EPIPE and ENODEV among them), then a 16-bit count cut to the
//     frames asked, and a fill byte for them;
//   snd_pcm_wait: a byte: ready, not ready yet, or (one in 16) a failure.
// Once the input is used up the card is gone: every call fails with ENODEV and the PCM's state is
// DISCONNECTED.
namespace Kestravion::Fuzz::FakeAlsa {

// Starts a card answering from answers, which must outlive it.
void begin(Answers& answers);
void end();

// PCMs and mixers opened and not closed.
int openPcms();
int openMixers();
// The most frames one snd_pcm_readi was asked for since the last call of this (or begin).
std::size_t takeLargestRead();

} // namespace Kestravion::Fuzz::FakeAlsa
