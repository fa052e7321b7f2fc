// Calc::DualFrequencyFrames: normalisation, accumulation with its outlier test, run results, the split into
// planes and the combination of the two frequencies' phases.
#include "processing/DualFrequencyFrames.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace Kestravion::Calc {

namespace {

constexpr int groupWords = 16;

bool isStatusCode(int value)
{
    return value == 0x3FFF || value == 0x3FFC || value == 0x3FFD;
}

// Q words keep a flag in bit 15 above a 15-bit sample.
std::int16_t signExtend15(std::int16_t word)
{
    const int sample = word & 0x7FFF;
    // Bit 14 is the sign: 0x4000 becomes -16384 and 0x7FFF becomes -1, while 0x3FFF stays
    // positive.
    return static_cast<std::int16_t>(sample & 0x4000 ? sample | ~0x7FFF : sample);
}

// Must run once per pair. A status code 0x3FFF in Q becomes 0x7FFF, and a second pass would take
// that for a negative sample and make it -1.
void normalisePair(std::int16_t& x, std::int16_t& y)
{
    int q = y & 0x7FFF;
    if (isStatusCode(q))
        q |= 0x4000;
    else if (q & 0x4000)
        q |= 0x8000;
    y = static_cast<std::int16_t>(q);
    if (isStatusCode(x))
        x = static_cast<std::int16_t>(x | 0x4000);
}

} // namespace

// The limits are squared sines because accumulatePair compares squared sines, which spares it a
// root and an arcsine per sample.
DualFrequencyFrames::Thresholds DualFrequencyFrames::thresholds(const AccumulationUFrameFilterArgs_p& args)
{
    const double tight = std::sin(static_cast<double>(args.minThreshold));
    const double loose = std::sin(static_cast<double>(args.midThreshold));
    const float weak = args.minConfidence == 0.0F ? 0.001F : args.minConfidence;
    // accumulatePair interpolates over strong - weak, so equal settings are parted by 0.001 to
    // keep that divisor from being zero.
    const float strong = args.minConfidence == args.maxConfidence ? weak + 0.001F : args.maxConfidence;
    return {static_cast<float>(tight * tight), static_cast<float>(loose * loose), weak, strong};
}

DualFrequencyFrames::DualFrequencyFrames(DataProcessor& owner)
    : m_owner(owner)
{}

// With an unchanged pixel count the buffers are kept and only the run is cleared. On failure
// everything is released and the pixel count stays 0, so the loops of the other methods do
// nothing.
bool DualFrequencyFrames::prepare(int pixels)
{
    if (pixels == m_pixels && m_planes) {
        clear();
        return true;
    }
    m_pixels = 0;
    const auto count = static_cast<std::size_t>(pixels);
    // Per pixel: four 32-bit sums, two 8-bit counts (all of the first frequency's, then all of the
    // second's) and one reset byte shared by both frequencies. The test for pixels <= 0 comes
    // first, so a negative count converted to a huge size never reaches an allocation.
    if (pixels <= 0 || !m_planes.allocate(m_owner, 16 * count) || !m_sums.allocate(m_owner, 16 * count) ||
        !m_counts.allocate(m_owner, 2 * count) || !m_reset.allocate(m_owner, count)) {
        m_planes.reset();
        m_sums.reset();
        m_counts.reset();
        m_reset.reset();
        return false;
    }
    m_pixels = pixels;
    return true;
}

void DualFrequencyFrames::clear()
{
    m_sums.zero();
    m_counts.zero();
    m_reset.zero();
}

void DualFrequencyFrames::normalise(std::int16_t* frame) const
{
    const int groups = m_pixels / 4;
    for (int g = 0; g < groups; ++g) {
        std::int16_t* group = frame + g * groupWords;
        for (int k = 0; k < 4; ++k) {
            normalisePair(group[2 * k], group[8 + 2 * k]);
            normalisePair(group[2 * k + 1], group[9 + 2 * k]);
        }
    }
}

// Takes words as they arrive, before normalise: there a negative Q gets bit 15 set, which would be
// read here as the flag that resets the pixel.
void DualFrequencyFrames::accumulatePair(std::int16_t x, std::int16_t y, std::int8_t& count,
                                         std::int32_t& sumI, std::int32_t& sumQ, std::uint8_t& reset,
                                         const Thresholds& limits, bool filter) const
{
    if (y & 0x8000) {
        reset = 1;
        return;
    }
    const std::int16_t q = signExtend15(y);
    // A status code is no sample: the pair is left out of sum and count, but the pixel's run goes
    // on.
    if (isStatusCode(x) || isStatusCode(q))
        return;
    const int n = count;
    if (filter && n != 0) {
        const auto fx = static_cast<float>(x);
        const auto fq = static_cast<float>(q);
        const auto si = static_cast<float>(sumI);
        const auto sq = static_cast<float>(sumQ);
        // The stronger of the new sample and the mean of the run decides how strict the test is,
        // so one faint sample in a bright run is still judged strictly.
        const float strength = std::max(std::fabs(fx) + std::fabs(fq), (std::fabs(si) + std::fabs(sq)) / n);
        const auto [t0, t1, t2, t3] = limits;
        float angleLimit = t0;
        float directionLimit = 0.0F;
        if (strength > t3) {
            angleLimit = t0;
        } else if (strength < 50.0F) {
            // Below 50 the angle says little, so these limits in effect switch the test off.
            angleLimit = 1.0F;
            directionLimit = -FLT_MAX;
        } else if (strength < t2) {
            // Falls from 1 at strength 50 to t1 at t2. With t1 = 0.25 and t2 = 150, strength 100
            // gives 1 - 0.75 * 50 / 100 = 0.625. The divisor is positive, as t2 exceeds a strength
            // of at least 50 here.
            angleLimit = 1.0F - (1.0F - t1) * (strength - 50.0F) / (t2 - 50.0F);
            directionLimit = -FLT_MAX;
        } else {
            angleLimit = t1 + (strength - t2) * (t0 - t1) / (t3 - t2);
        }
        const float cross = fq * si - fx * sq;
        // Squared sine of the angle between sample and sum: sum (100, 0) and sample (100, 100)
        // give about 0.5. The 0.001 terms avoid dividing zero by zero. An opposite sample (-100,
        // 0) also gives 0, which is why the dot product is tested as well.
        const float sine2 = cross * cross / ((si * si + sq * sq + 0.001F) * (fx * fx + fq * fq + 0.001F));
        if (sine2 > angleLimit || directionLimit > si * fx + sq * fq) {
            reset = 1;
            return;
        }
    }
    count = static_cast<std::int8_t>(n + 1);
    sumI += x;
    sumQ += q;
}

void DualFrequencyFrames::accumulate(const std::int16_t* frame, const Thresholds& limits, bool filter)
{
    auto* sums = m_sums.as<std::int32_t>();
    auto* counts = m_counts.as<std::int8_t>();
    auto* reset = m_reset.as<std::uint8_t>();
    const int groups = m_pixels / 4;
    for (int g = 0; g < groups; ++g) {
        const std::int16_t* group = frame + g * groupWords;
        std::int32_t* groupSums = sums + g * groupWords;
        for (int k = 0; k < 4; ++k) {
            const int pixel = 4 * g + k;
            // Once either frequency resets a pixel, both are skipped for the rest of the run.
            if (reset[pixel])
                continue;
            accumulatePair(group[2 * k], group[8 + 2 * k], counts[pixel], groupSums[2 * k],
                           groupSums[8 + 2 * k], reset[pixel], limits, filter);
            accumulatePair(group[2 * k + 1], group[9 + 2 * k], counts[m_pixels + pixel], groupSums[2 * k + 1],
                           groupSums[9 + 2 * k], reset[pixel], limits, filter);
        }
    }
}

// Writes the run's result over the given frame and empties the accumulators, so the next run needs
// no clear. Pixels that were reset or gathered no sample keep this frame's own words, normalised
// here, so normalise must not follow.
void DualFrequencyFrames::finishRun(std::int16_t* frame, int runLength)
{
    // The sum keeps the phase of the summed phasor; scaling by 1/√n lets the confidence show the gain in
    // signal-to-noise.
    std::vector<float> scale(static_cast<std::size_t>(std::max(runLength, 1)) + 1, 0.0F);
    for (std::size_t n = 1; n < scale.size(); ++n)
        scale[n] = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
    auto* sums = m_sums.as<std::int32_t>();
    auto* counts = m_counts.as<std::int8_t>();
    auto* reset = m_reset.as<std::uint8_t>();
    const int groups = m_pixels / 4;
    for (int g = 0; g < groups; ++g) {
        std::int16_t* group = frame + g * groupWords;
        std::int32_t* groupSums = sums + g * groupWords;
        for (int k = 0; k < 4; ++k) {
            const int pixel = 4 * g + k;
            // I word, Q word and count of each pair.
            const int pairs[2][3] = {{2 * k, 8 + 2 * k, pixel}, {2 * k + 1, 9 + 2 * k, m_pixels + pixel}};
            for (const auto& pair : pairs) {
                const int n = counts[pair[2]];
                if (reset[pixel] || n <= 0 || static_cast<std::size_t>(n) >= scale.size()) {
                    normalisePair(group[pair[0]], group[pair[1]]);
                } else {
                    const float r = scale[static_cast<std::size_t>(n)];
                    // Four samples summing to 400 give 400 * 0.5 = 200, twice their mean of 100.
                    group[pair[0]] = static_cast<std::int16_t>(static_cast<int>(groupSums[pair[0]] * r));
                    group[pair[1]] = static_cast<std::int16_t>(static_cast<int>(groupSums[pair[1]] * r));
                }
                groupSums[pair[0]] = 0;
                groupSums[pair[1]] = 0;
                counts[pair[2]] = 0;
            }
            // Cleared only after both pairs, since each of them reads it.
            reset[pixel] = 0;
        }
    }
}

void DualFrequencyFrames::split(const std::int16_t* frame)
{
    const int groups = m_pixels / 4;
    for (int g = 0; g < groups; ++g) {
        const std::int16_t* group = frame + g * groupWords;
        for (int k = 0; k < 4; ++k) {
            const int pixel = 4 * g + k;
            plane(0)[pixel] = group[2 * k];
            plane(1)[pixel] = group[2 * k + 1];
            plane(2)[pixel] = group[8 + 2 * k];
            plane(3)[pixel] = group[9 + 2 * k];
        }
    }
}

// Turns both phases into metres, undoes one wrap and averages by frequency. At 100 and 20 MHz the
// ranges are about 1.499 m and 7.495 m: readings of 0.501 m and 2.0 m differ by more than 1 m, so
// the first becomes 2.0 m. In steps of the longer range that is 8744, stored halved as 4372.
void DualFrequencyFrames::combine(float frequency1, float frequency2)
{
    constexpr std::int16_t saturatedPhase = -32766;
    // Half the speed of light in m/s, as single precision holds it.
    const float range1 = 149896224.0F / (frequency1 * 1000000.0F);
    const float range2 = 149896224.0F / (frequency2 * 1000000.0F);
    const float step1 = range1 / 32768.0F;
    const float step2 = range2 / 32768.0F;
    const float unitsPerMetre = step1 > step2 ? 1.0F / step1 : 1.0F / step2;
    const float weights = frequency1 + frequency2;
    const int pixels = m_pixels / 8 * 8;
    // The output overwrites plane 0 and 1 while the decoded maps lie behind the planes: read, then write.
    std::int16_t* out = plane(0);
    for (int i = 0; i < pixels; ++i) {
        const std::int16_t u = phase(0)[i];
        const std::int16_t p = phase(1)[i];
        std::int16_t confidenceWord = 0x2000;
        std::int16_t phaseWord = 0;
        if (u != saturatedPhase && p != saturatedPhase) {
            float first = u * step1;
            float second = p * step2;
            // One unwrapping of the shorter range.
            if (std::fabs(first - second) > 1.0F) {
                if (range2 > range1)
                    first += range1;
                else
                    second += range2;
            }
            if (std::fabs(first - second) > 1.0F) {
                // Still over a metre apart after one unwrapping: the phase word gets this fixed
                // value, while the confidence is averaged as usual.
                phaseWord = static_cast<std::int16_t>(0x8003);
            } else {
                const auto units = static_cast<std::int16_t>(static_cast<int>(
                        (first * frequency1 + second * frequency2) / weights * unitsPerMetre));
                phaseWord = static_cast<std::int16_t>((units >> 1) & 0x3FFF);
            }
            confidenceWord = static_cast<std::int16_t>(static_cast<int>(
                    (confidence(0)[i] * frequency1 + confidence(1)[i] * frequency2) / weights));
        }
        // Each eight pixels take eight confidence words, then eight phase words: pixel 9 goes to
        // words 17 and 25.
        out[i / 8 * 16 + i % 8] = confidenceWord;
        out[i / 8 * 16 + 8 + i % 8] = phaseWord;
    }
}

} // namespace Kestravion::Calc
