// The emulated card's "Mic" capture volume: the gain of its microphone's preamplifier, as a USB microphone's
// volume control sets it.
#pragma once

#include <cmath>

namespace Kestravion::Emulation {

// Steps 0-127 of 0.25 dB each, from -25 dB at step 0 to +6.75 dB at step 127, with 0 dB at step 100, where
// the card powers up (its dB scale, as ALSA's TLV data gives it, in hundredths of a dB). The card's samples
// are the microphone's signal (the described tone) at the step's gain, and silence while the capture switch
// is off.
struct MicCaptureVolume
{
    static constexpr long minimum = 0;
    static constexpr long maximum = 127;
    static constexpr long powerOn = 100;
    static constexpr int minimumCentiDb = -2500;
    static constexpr int stepCentiDb = 25;

    static constexpr int centiDb(long step) { return minimumCentiDb + static_cast<int>(step) * stepCentiDb; }
    // The factor a step scales the microphone's signal by: exactly 1 at powerOn.
    static double gain(long step) { return std::pow(10.0, centiDb(step) / 2000.0); }
};

} // namespace Kestravion::Emulation
