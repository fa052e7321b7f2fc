// The audio node's processing settings record: the gain, mute and mix-down its data processor applies.
#pragma once

namespace Kestravion {

// The audio node server owns one per audio node, hands its address to the node plug-in at initialisation
// and passes copies to the data processor. No lock of its own: its owner serialises writers and readers.
struct AudioProcessorData
{
    // The input mixer level, 0.0 to 1.0.
    float inputMixerLevel = 0.2F;
    bool mute = false;
    // The current configuration has exactly one channel: stereo pairs are mixed down.
    bool mixDown = false;

    // The processor's flags word: the low byte mutes, the second byte mixes down.
    constexpr int settingsFlags() const { return (mute ? 1 : 0) | (mixDown ? 0x100 : 0); }

    friend constexpr bool operator==(const AudioProcessorData&, const AudioProcessorData&) = default;
};

} // namespace Kestravion
