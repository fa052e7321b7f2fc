// Audio test frames: 50 ms buffers of 16-bit PCM carrying a continuous tone.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Kestravion::Test {

// Buffer index of a stream (0, 1, ...): ⌊sampleRate / 20⌋ sample frames of channels interleaved 16-bit
// little-endian samples, a sine tone of toneHz at amplitude that runs on from one buffer to the next, the
// same on every channel. Throws std::invalid_argument for a rate or channel count of 0 or below, or more
// than 16 channels.
std::vector<uint8_t> pcmFrame(int sampleRate, int channels, int index = 0, double toneHz = 1000.0,
                              int16_t amplitude = 8000);

// The buffers for a paced frame source; the arguments are checked at once.
std::function<std::vector<uint8_t>(int index, long long timestamp)>
pcmStream(int sampleRate, int channels, double toneHz = 1000.0, int16_t amplitude = 8000);

} // namespace Kestravion::Test
