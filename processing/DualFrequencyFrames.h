// Calc::DualFrequencyFrames: the word coding, multi-frame accumulation and dealiasing steps of frames that
// carry two I/Q pairs a pixel, measured at two modulation frequencies.
#pragma once

#include "plugin-framework/configurations/DepthProcessorData.h"
#include "processing/RawScratch.h"

#include <array>
#include <cstdint>

namespace Kestravion::Calc {

// A frame comes in groups of four pixels, 16 words a group: words 2k and 2k + 1 the I samples of pixel k at
// the first and the second frequency, words 8 + 2k and 9 + 2k their Q samples (15 bits and a flag). Pixels
// beyond the last whole group (the last whole block of 8 for dealiasing) are left alone.
//
// Threads: the depth data processor's, under its lock.
class DualFrequencyFrames
{
public:
    // The angle and strength limits of the accumulation's outlier test: sin² of the tight and the loose
    // angle, and the strengths between which the limit moves from one to the other.
    using Thresholds = std::array<float, 4>;

    static Thresholds thresholds(const AccumulationUFrameFilterArgs_p& args);

    explicit DualFrequencyFrames(DataProcessor& owner);

    // Accumulators and planes for frames of pixels pixels, zeroed; false, with none, when they cannot be
    // had.
    bool prepare(int pixels);
    // Clears the accumulators: a new run starts.
    void clear();

    // Brings the frame's words in place to the coding that the decoder reads: status codes marked in bit 14,
    // the 15-bit Q samples sign-extended.
    void normalise(std::int16_t* frame) const;
    // Adds the frame's valid pairs to the run; a pixel that fails the outlier test (when filter is on) or
    // carries the flag drops out of the run.
    void accumulate(const std::int16_t* frame, const Thresholds& limits, bool filter);
    // Replaces the frame, the last of a run of runLength (1 ... 127) frames, by the run's result and clears
    // the accumulators.
    void finishRun(std::int16_t* frame, int runLength);
    // The four planes of the frame (I and Q at each frequency) into the scratch.
    void split(const std::int16_t* frame);
    // Writes the combined frame over the planes: confidence and phase words in blocks of 8 (phase in units
    // of the longer unambiguous range / 16384), from the two frequencies' decoded maps in the scratch.
    void combine(float frequency1, float frequency2);

    // Plane 0 ... 3 (I and Q at the first frequency, then at the second), N words each; the combined frame
    // starts at plane 0.
    std::int16_t* plane(int index) const { return words() + index * m_pixels; }
    // The decoded maps of frequency 0 or 1.
    std::int16_t* confidence(int frequency) const { return words() + (4 + frequency) * m_pixels; }
    std::int16_t* phase(int frequency) const { return words() + (6 + frequency) * m_pixels; }

private:
    std::int16_t* words() const { return m_planes.as<std::int16_t>(); }
    // Adds one I/Q pair of pixel to the run.
    void accumulatePair(std::int16_t x, std::int16_t y, std::int8_t& count, std::int32_t& sumI,
                        std::int32_t& sumQ, std::uint8_t& reset, const Thresholds& limits, bool filter) const;

    DataProcessor& m_owner;
    int m_pixels = 0;
    RawScratch m_planes;
    RawScratch m_sums;
    RawScratch m_counts;
    RawScratch m_reset;
};

} // namespace Kestravion::Calc
