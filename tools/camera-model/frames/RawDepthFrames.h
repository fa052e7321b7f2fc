// Raw depth frames of every FourCC, laid out as the depth pipeline reads them, showing a DepthScene.
#pragma once

#include "camera-model/frames/DepthScene.h"
#include "camera-model/frames/FrameMetadata.h"
#include "plugin-framework/configurations/FourCC.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Every frame is width × height × the FourCC's bytes per pixel, 16-bit words little-endian, N = width ×
// height pixels (a multiple of 16), φ the pixel's measured phase at the first frequency (its distance's phase
// plus the scene's phase offset of that frequency), A the strength of the pixel's echo
// (DepthScene::amplitudeAt):
//   PIQ   N I words, then N Q words; I = A cos φ, Q = −A sin φ, so that the pass's −atan2(Q, I) gives φ.
//   I8IQ  the same pairs interleaved: for every 8 pixels 8 I words, then 8 Q words.
//   M8IQ  interleaved like I8IQ, I/2 and Q/2 as 15-bit samples (bit 15 of the Q word clear: no status), and
//   the
//         metadata block in bit 15 of the I words (FrameMetadata.h).
//   I8CP  interleaved confidence words (A, at most 0x1FFF) and phase words (φ / 2, 14 bits).
//   I8CD  interleaved confidence words and depth words (the fraction of the unambiguous range × the scene's
//         maxRawDepthValue, 14 bits).
//   TI32  interleaved confidence words (at most 0x0FFF) and phase words (φ / 8, 12 bits).
//   STLR  one byte a pixel, the code whose depth in the pass's table is nearest the pixel's depth (Z).
//   ABAB  a sub-frame: four planes of N words, the 12-bit phase steps s_k = A/16 cos(φ + k·90°); inside each
//         16-word block of a plane, word 2j is pixel j of the block and word 2j + 1 pixel 8 + j, which is
//         what the phase-step integration turns back into pixel order. Four such sub-frames give I ≈ A cos φ.
//   D8IQ  groups of 4 pixels, 16 words: words 2k and 2k + 1 the I samples of pixel k at the first and the
//         second frequency, words 8 + 2k and 9 + 2k their Q samples (15 bits, flag bit 15 clear); bit 0 of
//         the first word is the scene's mode bit.
//   DPIQ, STSR  zeros, at their size: no pass decodes them.
namespace Kestravion::Test {

// width × height × bytes per pixel. Throws std::invalid_argument for a code outside the FourCC table or
// UNKNOWN, a size of 0 or below, or a pixel count that is not a multiple of 16.
std::size_t rawDepthFrameSize(Core::FourCCs code, int width, int height);

// Pixels of a group: every layout above keeps the samples of pixels 16·g ... 16·g + 15 together.
inline constexpr std::size_t rawDepthGroupPixels = 16;

// Where a frame's bytes hold the samples of each group of pixels: in each of planes planes of planeBytes
// from the frame's start, groupBytes running bytes at g × groupBytes of the plane for group g. Bytes outside
// them (the metadata bits and the mode bit excepted, which lie inside) hold no sample. Two frames of a
// scene that differ only pixel by pixel (their noise) can so be mixed group by group. planes is 0 for the
// formats written as zeros.
struct RawDepthLayout
{
    int planes = 0;
    std::size_t planeBytes = 0;
    std::size_t groupBytes = 0;
};

// Throws as rawDepthFrameSize.
RawDepthLayout rawDepthFrameLayout(Core::FourCCs code, int width, int height);

// The frame; metadata is used by M8IQ only. Throws as rawDepthFrameSize, and for an M8IQ frame too small to
// hold the metadata block (below 30,912 bytes).
std::vector<uint8_t> rawDepthFrame(Core::FourCCs code, int width, int height, const DepthScene& scene,
                                   const FrameMetadata& metadata = {});

// The metadata of frame index of a stream, which has time stamp timestamp (µs).
using FrameMetadataSource = std::function<FrameMetadata(int index, long long timestamp)>;

// Frames for a paced frame source: the scene's frame, and for M8IQ the metadata metadataOf gives for each
// frame. The arguments are checked at once, and the samples are written once for the whole stream.
std::function<std::vector<uint8_t>(int index, long long timestamp)>
rawDepthStream(Core::FourCCs code, int width, int height, const DepthScene& scene,
               FrameMetadataSource metadataOf);

// The same with first's metadata, the frame stamp first.frameStamp + index and the time stamp (the low 32
// bits of) the frame's time stamp.
std::function<std::vector<uint8_t>(int index, long long timestamp)>
rawDepthStream(Core::FourCCs code, int width, int height, const DepthScene& scene, FrameMetadata first = {});

} // namespace Kestravion::Test
