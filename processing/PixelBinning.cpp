// Calc::PixelBinning: fixed 2 x 2 and adaptive binning, and the conversions that bring a frame to I/Q planes.
#include "processing/PixelBinning.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace Kestravion::Calc {

namespace {

// Steps in a full turn, and the length of both angle tables. The 14-bit phase mask 0x3FFF yields 0
// to 16383, so a masked phase always falls inside them.
constexpr int angleSteps = 16384;

// Where sample index lies in its stream: streams interleaved in blocks of 8 words skip the other stream's 8.
std::size_t streamOffset(std::size_t index, bool interleaved)
{
    // Interleaved, sample 10 is the third word of the second block: 10 / 8 * 16 + 2 = 18.
    return interleaved ? index / 8 * 16 + index % 8 : index;
}

// The largest block size of the adaptive walk: 2, doubled while the double stays within maxBlockSize; 0 when
// it would outgrow any frame.
std::int64_t largestBlock(const BinningArgs& args)
{
    // With maxBlockSize 10 the walk goes 2, 4, 8 and stops, as 16 exceeds it; a limit below 4
    // still gives 2. The 64-bit type keeps the doubling from overflowing for limits near the top
    // of int.
    std::int64_t block = 2;
    while (2 * block <= args.maxBlockSize) {
        block *= 2;
        if (block > 32768)
            return 0;
    }
    return block;
}

// The four samples of a 2 x 2 block, summed and halved; a saturated sample or a sum beyond 16 bits
// saturates the block.
void binBlock(std::int16_t* stream, const std::size_t (&at)[4])
{
    int sum = 0;
    bool saturatedBlock = false;
    for (std::size_t offset : at) {
        saturatedBlock = saturatedBlock || stream[offset] == PixelBinning::saturated;
        sum += stream[offset];
    }
    // Samples 100, 102, 98 and 101 sum to 401 and give 200, while four of 20000 give 40000, which
    // is out of range and saturates.
    const int binned = sum >> 1;
    const std::int16_t value = saturatedBlock || binned < -32768 || binned > 32767
                                       ? PixelBinning::saturated
                                       : static_cast<std::int16_t>(binned);
    // The result goes to all four places, so the frame keeps its dimensions and the decoder sees
    // four equal pixels.
    for (std::size_t offset : at)
        stream[offset] = value;
}

} // namespace

PixelBinning::PixelBinning(DataProcessor& owner)
    : m_owner(owner)
{}

bool PixelBinning::fits(const BinningArgs& args, int width, int rows)
{
    if (width <= 0 || rows <= 0 || width % 4 != 0)
        return false;
    // Only the rows need testing for 2 x 2 blocks, because a width that is a multiple of 4 is
    // already even.
    if (args.mode == fixedMode)
        return rows % 2 == 0;
    const std::int64_t block = largestBlock(args);
    // The test against 0 has to come first, since it guards the two divisions. A 512 x 424 image
    // passes with blocks up to 8 but not 16, as 424 / 16 leaves 8.
    return block != 0 && width % block == 0 && rows % block == 0;
}

bool PixelBinning::prepare(int samples)
{
    if (samples == m_samples && m_planes)
        return true;
    // Zeroed until everything is in place, so that a failed attempt is not taken for a finished
    // one by the next call.
    m_samples = 0;
    const auto count = static_cast<std::size_t>(samples);
    if (samples <= 0 || !m_mask.allocate(m_owner, count) || !m_planes.allocate(m_owner, 4 * count) ||
        !m_cosTable.allocate(m_owner, angleSteps * sizeof(float)) ||
        !m_sinTable.allocate(m_owner, angleSteps * sizeof(float))) {
        m_mask.reset();
        m_planes.reset();
        m_cosTable.reset();
        m_sinTable.reset();
        return false;
    }
    // Normalised so that |cos| + |sin| = 1: an amplitude placed on them gives a pair whose |I| + |Q| is that
    // amplitude, the strength the decoder reads.
    auto* cosTable = m_cosTable.as<float>();
    auto* sinTable = m_sinTable.as<float>();
    for (int j = 0; j < angleSteps; ++j) {
        const double angle = j * (2.0 * std::numbers::pi / angleSteps);
        const double norm = std::fabs(std::sin(angle)) + std::fabs(std::cos(angle));
        cosTable[j] = static_cast<float>(std::cos(angle) / norm);
        // The minus sign makes Q negative for phases in the first half turn. Step 2048, an eighth
        // of a turn, holds 0.5 and -0.5, so amplitude 1000 becomes the pair (500, -500).
        sinTable[j] = static_cast<float>(-std::sin(angle) / norm);
    }
    // qPlane() starts m_samples words into the planes, so this must be set before any conversion
    // runs.
    m_samples = samples;
    return true;
}

// First brings the frame to scratch planes if its words cannot be summed directly, then bins, then
// decides which streams the caller decodes. Fixed binning can work on the frame itself; adaptive
// binning needs the planes, so every frame is converted or copied there.
bool PixelBinning::binFrame(const BinningArgs& args, FourCC format, int width, std::uint16_t*& first,
                            std::uint16_t*& second)
{
    auto* i = reinterpret_cast<std::int16_t*>(first);
    // Interleaved streams: the second stream's 8 words follow the first's in every block.
    auto* q = format.flag ? i + 8 : reinterpret_cast<std::int16_t*>(second);
    bool interleaved = false;
    bool inPlanes = false;
    switch (format.code) {
    case Core::FOURCC_M8IQ:
        if (format.flag) {
            convertRangeCoded(i);
            inPlanes = true;
        }
        break;
    case Core::FOURCC_D8IQ:
    case Core::FOURCC_PIQ:
        break;
    case Core::FOURCC_I8IQ:
        interleaved = format.flag;
        break;
    default:
        convertAmplitudePhase(i, q, format.flag);
        inPlanes = true;
        break;
    }
    const bool planesForDecoder = inPlanes || format.code == Core::FOURCC_D8IQ;
    if (args.mode == fixedMode) {
        if (inPlanes) {
            binFixed(iPlane(), qPlane(), width, false);
            first = reinterpret_cast<std::uint16_t*>(iPlane());
            second = reinterpret_cast<std::uint16_t*>(qPlane());
        } else {
            binFixed(i, q, width, interleaved);
        }
        return planesForDecoder;
    }
    if (!inPlanes)
        copyToPlanes(i, q, interleaved);
    binAdaptive(args, width);
    // Interleaved I8IQ samples return to their places in the frame, whose pointers stay as they
    // were; false then lets the decoder read them in the frame's own format.
    if (interleaved) {
        for (std::size_t index = 0; index < static_cast<std::size_t>(m_samples); ++index) {
            i[streamOffset(index, true)] = iPlane()[index];
            q[streamOffset(index, true)] = qPlane()[index];
        }
        return false;
    }
    first = reinterpret_cast<std::uint16_t*>(iPlane());
    second = reinterpret_cast<std::uint16_t*>(qPlane());
    return true;
}

void PixelBinning::convertRangeCoded(const std::int16_t* frame)
{
    for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(m_samples); ++pixel) {
        // Each block of 16 words holds eight first words, then eight second words: pixel 10 reads
        // words 18 and 26.
        const std::size_t block = pixel / 8 * 16;
        const std::int16_t a = frame[block + pixel % 8];
        const std::int16_t b = frame[block + 8 + pixel % 8];
        // Bit 15 of the second word says whether bit 14 of both words carries a second range step.
        if (b >= 0) {
            // Doubling pushes bit 15 out and moves bit 14 into the sign, which turns a 15-bit
            // sample into a full-scale 16-bit one.
            iPlane()[pixel] = static_cast<std::int16_t>(a * 2);
            qPlane()[pixel] = static_cast<std::int16_t>(b * 2);
            continue;
        }
        const int steps = 2 * ((b >> 14) & 1) + ((a >> 14) & 1);
        // Only step 1, bit 14 set in a and clear in b, leaves a usable pair. Multiplying by 4
        // drops both top bits: a = 0x4003 gives 12 and b = 0x8005 gives 20. Other steps saturate
        // both samples.
        iPlane()[pixel] = steps == 1 ? static_cast<std::int16_t>(a * 4) : saturated;
        qPlane()[pixel] = steps == 1 ? static_cast<std::int16_t>(b * 4) : saturated;
    }
}

void PixelBinning::convertAmplitudePhase(const std::int16_t* first, const std::int16_t* second,
                                         bool interleaved)
{
    const float* cosTable = m_cosTable.as<float>();
    const float* sinTable = m_sinTable.as<float>();
    for (std::size_t index = 0; index < static_cast<std::size_t>(m_samples); ++index) {
        const int amplitudeWord = first[streamOffset(index, interleaved)];
        const int phaseWord = second[streamOffset(index, interleaved)];
        // Bit 13 of the amplitude word marks saturation; it is tested before the mask below
        // removes it.
        if (amplitudeWord & 0x2000) {
            iPlane()[index] = saturated;
            qPlane()[index] = saturated;
            continue;
        }
        const auto amplitude = static_cast<float>(amplitudeWord & 0x1FFF);
        const int angle = phaseWord & 0x3FFF;
        // The table entries lie within -1 to 1 and the amplitude is at most 8191, so the products
        // fit 16 bits; the cast cuts them toward zero.
        iPlane()[index] = static_cast<std::int16_t>(cosTable[angle] * amplitude);
        qPlane()[index] = static_cast<std::int16_t>(sinTable[angle] * amplitude);
    }
}

// Undoes any interleaving, so that binAdaptive can address rows and columns directly; the frame
// itself is left unchanged.
void PixelBinning::copyToPlanes(const std::int16_t* first, const std::int16_t* second, bool interleaved)
{
    for (std::size_t index = 0; index < static_cast<std::size_t>(m_samples); ++index) {
        iPlane()[index] = first[streamOffset(index, interleaved)];
        qPlane()[index] = second[streamOffset(index, interleaved)];
    }
}

void PixelBinning::binFixed(std::int16_t* first, std::int16_t* second, int width, bool interleaved) const
{
    const auto columns = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(m_samples) / columns;
    for (std::size_t row = 0; row + 1 < rows; row += 2)
        for (std::size_t column = 0; column + 1 < columns; column += 2) {
            const std::size_t top = row * columns + column;
            // Positions are worked out in plain image order and only then mapped to the stream. At
            // width 512, the block at row 0, column 2 covers samples 2, 3, 514 and 515;
            // interleaved, 514 lies at word 1026.
            const std::size_t at[4] = {streamOffset(top, interleaved), streamOffset(top + 1, interleaved),
                                       streamOffset(top + columns, interleaved),
                                       streamOffset(top + columns + 1, interleaved)};
            binBlock(first, at);
            binBlock(second, at);
        }
}

// Grows blocks from 2 upward and merges only pixels still weak, so detail survives where the
// signal is strong and weak areas are averaged over the smallest block that suffices.
void PixelBinning::binAdaptive(const BinningArgs& args, int width)
{
    const auto columns = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(m_samples) / columns;
    std::int16_t* i = iPlane();
    std::int16_t* q = qPlane();
    // A 1 in the mask means settled: the pixel keeps its value and is left out of later sums.
    // Pixels at or above the threshold start out settled.
    auto* strong = m_mask.as<std::uint8_t>();
    for (std::size_t index = 0; index < static_cast<std::size_t>(m_samples); ++index)
        strong[index] = std::abs(i[index]) + std::abs(q[index]) >= args.threshold ? 1 : 0;
    const std::int64_t largest = largestBlock(args);
    for (std::size_t block = 2; static_cast<std::int64_t>(block) <= largest; block *= 2)
        for (std::size_t top = 0; top + block <= rows; top += block)
            for (std::size_t left = 0; left + block <= columns; left += block) {
                // 64 bits, because a 512 x 512 block of full-scale samples can reach 2^33.
                std::int64_t sumI = 0;
                std::int64_t sumQ = 0;
                int weak = 0;
                for (std::size_t row = top; row < top + block; ++row)
                    for (std::size_t at = row * columns + left; at < row * columns + left + block; ++at)
                        if (!strong[at]) {
                            sumI += i[at];
                            sumQ += q[at];
                            ++weak;
                        }
                // A lone weak pixel has no partner here, so it waits for a larger block.
                if (weak < 2)
                    continue;
                // Dividing by the square root keeps the noise of the binned value at one sample's while
                // the signal adds up.
                const float root = std::sqrt(static_cast<float>(weak));
                const float binnedI = std::trunc(static_cast<float>(sumI) / root);
                const float binnedQ = std::trunc(static_cast<float>(sumQ) / root);
                // Tested before the casts, as converting an out-of-range float to a 16-bit integer
                // is undefined; the block's pixels stay weak with their values unchanged.
                if (binnedI < -32768.0F || binnedI > 32767.0F || binnedQ < -32768.0F || binnedQ > 32767.0F)
                    continue;
                const auto valueI = static_cast<std::int16_t>(binnedI);
                const auto valueQ = static_cast<std::int16_t>(binnedQ);
                // A result that is still weak is dropped while larger blocks may follow, so these
                // sum the unbinned samples. With threshold 30, four weak pairs of (10, 0) give 40
                // / 2 = 20 and wait; sixteen give 160 / 4 = 40 and are written. At maxBlockSize
                // the result is written however weak it is.
                if (std::abs(valueI) + std::abs(valueQ) < args.threshold &&
                    static_cast<std::int64_t>(block) < args.maxBlockSize)
                    continue;
                for (std::size_t row = top; row < top + block; ++row)
                    for (std::size_t at = row * columns + left; at < row * columns + left + block; ++at)
                        if (!strong[at]) {
                            i[at] = valueI;
                            q[at] = valueQ;
                            // Settling the pixel keeps an already binned value from being summed
                            // again in the next block size.
                            strong[at] = 1;
                        }
            }
}

} // namespace Kestravion::Calc
