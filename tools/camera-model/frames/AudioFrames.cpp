// The audio test frames: a tone cut into 50 ms PCM buffers.
#include "camera-model/frames/AudioFrames.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Kestravion::Test {
namespace {

// Synthesises each buffer from its index alone, with no state between calls, so buffers can be
// made in any order or repeated. Both entry points run this check first, since the format sizes
// the buffer and divides the time.
void checkFormat(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0 || channels > 16)
        throw std::invalid_argument("no PCM of " + std::to_string(channels) + " channels at " +
                                    std::to_string(sampleRate) + " Hz");
}

} // namespace

std::vector<uint8_t> pcmFrame(int sampleRate, int channels, int index, double toneHz, int16_t amplitude)
{
    checkFormat(sampleRate, channels);
    // Whole sample frames only: 48000 Hz gives 2400, 11025 Hz gives 551, and a rate below 20 gives
    // an empty buffer.
    const std::size_t frames = static_cast<std::size_t>(sampleRate) / 20;
    const std::size_t width = static_cast<std::size_t>(channels);
    std::vector<uint8_t> buffer(frames * width * 2);
    for (std::size_t n = 0; n < frames; ++n) {
        // Counted from the start of the stream, so that buffers join without a step.
        const double time = static_cast<double>(static_cast<std::size_t>(index) * frames + n) / sampleRate;
        const auto sample = static_cast<int16_t>(
                std::lround(amplitude * std::sin(2.0 * std::numbers::pi * toneHz * time)));
        for (std::size_t c = 0; c < width; ++c) {
            buffer[(n * width + c) * 2] = static_cast<uint8_t>(sample & 0xFF);
            // The mask keeps the sign bits of a negative sample: -2 is stored as FE FF.
            buffer[(n * width + c) * 2 + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
        }
    }
    return buffer;
}

std::function<std::vector<uint8_t>(int index, long long timestamp)>
pcmStream(int sampleRate, int channels, double toneHz, int16_t amplitude)
{
    checkFormat(sampleRate, channels);
    // Captures by value, so the callable may outlive this call. The timestamp is ignored; the
    // index alone sets the tone's phase.
    return [=](int index, long long) { return pcmFrame(sampleRate, channels, index, toneHz, amplitude); };
}

} // namespace Kestravion::Test
