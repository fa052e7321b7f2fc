// Calc::PixelBinning: sums the I/Q samples of neighbouring pixels of a raw depth frame before its decoding,
// in fixed 2 x 2 blocks or in ever larger blocks of weak pixels only.
#pragma once

#include "plugin-framework/configurations/DepthProcessorData.h"
#include "processing/RawScratch.h"

#include <cstdint>

namespace Kestravion::Calc {

// The binning step of the depth data processor's raw path. A frame is two streams of 16-bit samples, the I
// and the Q stream (or, for amplitude-and-phase frames, the confidence and the phase stream), either plain
// planes or interleaved in blocks of 8 words; rows are width samples wide.
//
// Threads: the depth data processor's, under its lock; no state is shared between frames except the
// scratch and the angle tables.
class PixelBinning
{
public:
    static constexpr int fixedMode = 1;
    static constexpr int adaptiveMode = 2;
    // Samples that the camera marks saturated; a binned block containing one stays saturated.
    static constexpr std::int16_t saturated = 0x7FFF;

    explicit PixelBinning(DataProcessor& owner);

    // Whether the walks of mode (1 or 2) can take an image of width samples and rows rows: the width a
    // multiple of 4 (as the depth processor takes it) and of every block size, the rows a multiple of every
    // block size.
    static bool fits(const BinningArgs& args, int width, int rows);
    // Scratch for streams of samples words each; false, with no scratch, when it cannot be had. Nothing is
    // allocated when the size has not changed.
    bool prepare(int samples);

    // Bins the frame (first, second) of the given format (whose flag tells interleaved streams apart) in
    // mode 1 or 2 of args; prepare() has been given the streams' length and fits() has accepted the size.
    // On return first and second point at the streams to decode: the frame itself, binned in place, or the
    // planes of the scratch. True when those are plain I and Q planes, which the decoder must read as such
    // whatever the frame's own format.
    bool binFrame(const BinningArgs& args, FourCC format, int width, std::uint16_t*& first,
                  std::uint16_t*& second);

private:
    // Fills the scratch planes from an "M8IQ" frame's 15-bit samples and their range bits.
    void convertRangeCoded(const std::int16_t* frame);
    // Fills the scratch planes from amplitude-and-phase words.
    void convertAmplitudePhase(const std::int16_t* first, const std::int16_t* second, bool interleaved);
    void copyToPlanes(const std::int16_t* first, const std::int16_t* second, bool interleaved);
    void binFixed(std::int16_t* first, std::int16_t* second, int width, bool interleaved) const;
    void binAdaptive(const BinningArgs& args, int width);
    std::int16_t* iPlane() const { return m_planes.as<std::int16_t>(); }
    std::int16_t* qPlane() const { return m_planes.as<std::int16_t>() + m_samples; }

    DataProcessor& m_owner;
    int m_samples = 0;
    RawScratch m_mask;
    RawScratch m_planes;
    RawScratch m_cosTable;
    RawScratch m_sinTable;
};

} // namespace Kestravion::Calc
