// The QVGA-A conversions of its own: the PLL search of the modulation frequency, the dealiasing divider and
// factors, and the mode fields.
#include "plugins/cdk/interp-a/QVGAAParameters.h"

#include "foundation/messages/StringUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Kestravion {
namespace {

// Field numbers of the QVGA-A table used only here.
constexpr uint32_t s_preDivider = 100;
constexpr uint32_t s_updateStrobe = 104;
constexpr uint32_t s_multiplier = 290;
// Divides the PLL output for the modulation frequency. The dealiasing frequency shares M and P and
// has s_secondDivider in place of this one.
constexpr uint32_t s_divider = 268;
constexpr uint32_t s_secondDivider = 498;
constexpr uint32_t s_inverseFactor = 292;
constexpr uint32_t s_illuminationMode = 313;
constexpr uint32_t s_rawOutputMask = 241;
constexpr uint32_t s_rawSubMode = 411;

// Top value of the nine-bit multiplier field; the search passes over a candidate M above it.
constexpr uint32_t s_largestMultiplier = 511;
constexpr uint32_t s_largestDivider = 31;

// The three one-bit select fields of a mixing-signals mode, written in this order.
constexpr std::array<uint32_t, 3> s_mixingSelects{222, 109, 102};
// The row number is the mode. Mode 2 is {0, 1, 0}, which sets field 109 and clears 222 and 102.
constexpr std::array<std::array<uint32_t, 3>, 4> s_mixingModes{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Raw output modes 1 to 4 as (sub-mode, selector, mask).
struct RawOutputRow
{
    uint32_t subMode;
    uint32_t selector;
    uint32_t mask;
};
// Row 0 is mode 1, so the index is the mode less one. Modes 2 to 4 differ in the sub-mode alone,
// which is why read compares all three fields.
constexpr std::array<RawOutputRow, 4> s_rawOutputModes{{
        {0, 0, 0},
        {0, s_doublingSelector, 0x7FFF},
        {1, s_doublingSelector, 0x7FFF},
        {2, s_doublingSelector, 0x7FFF},
}};

// M × C / (3 × P × D) for the PLL fields; 0.0 while P or D is 0.
ErrorCode readPllFrequency(RegisterAccess* access, uint32_t dividerField, float* megahertz)
{
    uint32_t clock = 0;
    uint32_t multiplier = 0;
    uint32_t pre = 0;
    uint32_t divider = 0;
    // With the register table's defaults, C 48, M 18, P 1 and D 16 give 864 / 48 = 18 MHz, and D2
    // of 24 gives 864 / 72 = 12 MHz.
    if (const ErrorCode result = readFields(access, {{s_qvgaAFields.clock, &clock},
                                                     {s_multiplier, &multiplier},
                                                     {s_preDivider, &pre},
                                                     {dividerField, &divider}});
        result != ERROR_CODE_OK)
        return result;
    *megahertz = pre == 0 || divider == 0 ? 0.0f : fieldQuotient(multiplier * clock, 3 * pre * divider);
    return ERROR_CODE_OK;
}

} // namespace

// Tries pairs of P and D, works out an M for each and keeps the pair whose resulting frequency is
// nearest to the request. When no pair qualifies, M, P and D keep their starting 0 and are written
// so, after which read reports 0.0.
ErrorCode ModulationFrequency_QVGA_A::write(RegisterAccess* access, float megahertz)
{
    if (megahertz < 0.0f)
        return ERROR_CODE_OUT_OF_RANGE;
    uint32_t clockField = 0;
    if (const ErrorCode result = access->interpreter->readRegisterField(s_qvgaAFields.clock, &clockField);
        result != ERROR_CODE_OK)
        return result;
    const auto clock = static_cast<float>(clockField);
    // Exclusive upper bound of the P loop, which grows with the clock: 512 × 48 / 600 = 40.96
    // before conversion. A bound of 0 or 1 leaves no P to try, so the search is skipped and zeros
    // are written.
    uint32_t preDividers = 0;
    if (toUnsigned(512.0f * clock / 600.0f, &preDividers) != ERROR_CODE_OK)
        return ERROR_CODE_OUT_OF_RANGE;
    uint32_t multiplier = 0;
    uint32_t pre = 0;
    uint32_t divider = 0;
    if (preDividers > 1) {
        uint32_t first = 0;
        uint32_t end = 0;
        // D is kept to the band where 3 × D × megahertz lies between about 600 and 1300. At 20 MHz
        // first comes from 600 / 60 + 1 = 11 and the exclusive end from 1300 / 60 = 21.67.
        if (toUnsigned(600.0f / (3.0f * megahertz) + 1.0f, &first) != ERROR_CODE_OK ||
            toUnsigned(1300.0f / (3.0f * megahertz), &end) != ERROR_CODE_OK)
            return ERROR_CODE_OUT_OF_RANGE;
        // Keeps D inside its five-bit field: at 10 MHz 1300 / 30 = 43.3 would run past it. At 5
        // MHz first is 41, beyond this cap, so the inner loop has nothing to try and zeros are
        // written.
        end = std::min(end, s_largestDivider);
        float best = 100.0f;
        // The first of equally close candidates stays: the smallest P, then the smallest D.
        for (uint32_t p = 1; p < preDividers; ++p) {
            for (uint32_t d = first; d < end; ++d) {
                // The M needed for each unit of P. At 20 MHz with clock 48 and D 12 it is 60 × 12
                // / 48 = 15, so P 1 and M 15 meet the request exactly.
                const float exact = (3.0f * megahertz) * static_cast<float>(d) / clock;
                // An M below 1 would stand for an output of 0 MHz, so such pairs are passed over.
                if (exact * clock < 1.0f || exact * static_cast<float>(p) < 1.0f)
                    continue;
                uint32_t m = 0;
                if (toUnsigned(exact * static_cast<float>(p), &m) != ERROR_CODE_OK || m > s_largestMultiplier)
                    continue;
                // Measured in MHz on the whole-number M, so it compares what the fields will
                // really produce with the request.
                const float error = std::fabs(static_cast<float>(m) * clock /
                                                      (static_cast<float>(p) * 3.0f * static_cast<float>(d)) -
                                              megahertz);
                if (error < best) {
                    best = error;
                    multiplier = m;
                    pre = p;
                    divider = d;
                }
            }
        }
    }
    // The order of this list matters: M, P and D are in place before the strobe goes to 1, and it
    // ends at 0 so that the next write can raise it again.
    return writeFields(access, {{s_multiplier, multiplier},
                                {s_preDivider, pre},
                                {s_divider, divider},
                                {s_updateStrobe, 1},
                                {s_updateStrobe, 0}});
}

// Works the frequency out from the fields, so it gives what the PLL settings amount to, which can
// differ from the value last asked for.
ErrorCode ModulationFrequency_QVGA_A::read(RegisterAccess* access, float* megahertz)
{
    return readPllFrequency(access, s_divider, megahertz);
}

// The range is fixed and takes no account of the clock. A frequency inside it can still have no
// divider pair, as 5 MHz shows in write.
ErrorCode ModulationFrequency_QVGA_A::getRange(RegisterAccess*,
                                               Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeFloatRange(0.0f, 50.0f, 1.0f);
    return ERROR_CODE_OK;
}

// Leaves the modulation PLL's M and P alone and derives a second divider from them, so the
// modulation frequency has to be written first. A later modulation write changes M and P under
// this frequency and leaves a', b' and k as they were, so this one must then be written again.
ErrorCode DealiasingFrequency_QVGA_A::write(RegisterAccess* access, float megahertz)
{
    // The negated comparison turns away NaN along with 0 and negative values.
    if (!(megahertz > 0.0f))
        return ERROR_CODE_OUT_OF_RANGE;
    uint32_t clock = 0;
    uint32_t largestFactor = 0;
    uint32_t multiplier = 0;
    uint32_t pre = 0;
    uint32_t divider = 0;
    if (const ErrorCode result = readFields(access, {{s_qvgaAFields.clock, &clock}}); result != ERROR_CODE_OK)
        return result;
    // Bounds the search for k below, so that the factor written fits its field.
    if (const ErrorCode result = access->interpreter->getRegisterFieldMax(s_inverseFactor, &largestFactor);
        result != ERROR_CODE_OK)
        return result;
    if (const ErrorCode result = readFields(
                access, {{s_multiplier, &multiplier}, {s_preDivider, &pre}, {s_divider, &divider}});
        result != ERROR_CODE_OK)
        return result;
    const auto vco = static_cast<float>(multiplier * clock);
    uint32_t secondDivider = 0;
    // With M 15, C 48 and P 1, a request of 15 MHz gives 720 / (3 × 15) = 16. A divider of 0 has
    // no frequency and is refused.
    if (toUnsigned(vco / (static_cast<float>(3 * pre) * megahertz), &secondDivider) != ERROR_CODE_OK ||
        secondDivider == 0)
        return ERROR_CODE_OUT_OF_RANGE;
    // The two frequencies in whole MHz; without a positive pair there is no common divisor.
    int32_t modulation = 0;
    int32_t dealiasing = 0;
    // The dealiasing frequency is worked out again from the whole-number divider, since the
    // factors must suit what the sensor will produce and not the request.
    if (toSigned(fieldQuotient(multiplier * clock, 3 * pre * divider), &modulation) != ERROR_CODE_OK ||
        toSigned(fieldQuotient(multiplier * clock, 3 * pre * secondDivider), &dealiasing) != ERROR_CODE_OK ||
        modulation <= 0 || dealiasing <= 0)
        return ERROR_CODE_OUT_OF_RANGE;
    // Dividing by the common divisor makes the two terms coprime, which the inverse below depends
    // on: 20 and 15 MHz share 5, giving a' 4 and b' 3.
    const int32_t divisor = Utils::gcd(modulation, dealiasing);
    const auto modulationTerm = static_cast<uint32_t>(modulation / divisor);
    const auto dealiasingTerm = static_cast<uint32_t>(dealiasing / divisor);
    // k, the inverse of b' modulo a': none exists for a' of 1.
    uint32_t factor = 1;
    // For a' 4 and b' 3 the remainders of 3, 6 and 9 by 4 are 3, 2 and 1, so k is 3. With a' 1 the
    // remainder is always 0 and the loop runs past the limit.
    while (factor <= largestFactor && (factor * dealiasingTerm) % modulationTerm != 1)
        ++factor;
    // The last refusal before the first write, so a frequency turned down by these checks leaves
    // the registers as they were.
    if (factor > largestFactor)
        return ERROR_CODE_OUT_OF_RANGE;
    return writeFields(access, {{s_secondDivider, secondDivider},
                                {s_inverseFactor, factor},
                                {s_qvgaAFields.scalingShift, 0},
                                {s_qvgaAFields.modulationTerm, modulationTerm},
                                {s_qvgaAFields.dealiasingTerm, dealiasingTerm},
                                {s_updateStrobe, 1},
                                {s_updateStrobe, 0}});
}

ErrorCode DealiasingFrequency_QVGA_A::read(RegisterAccess* access, float* megahertz)
{
    // The same M and P as the modulation frequency, with D2 in place of D.
    return readPllFrequency(access, s_secondDivider, megahertz);
}

ErrorCode DealiasingFrequency_QVGA_A::getRange(RegisterAccess*,
                                               Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeFloatRange(0.0f, 50.0f, 1.0f);
    return ERROR_CODE_OK;
}

ErrorCode MixingSignalsMode_QVGA_A::write(RegisterAccess* access, int mode)
{
    // Keeps the table index below within the four rows.
    if (mode < 0 || mode >= static_cast<int>(s_mixingModes.size()))
        return ERROR_CODE_INVALID_ARGUMENT;
    const auto& selects = s_mixingModes[static_cast<std::size_t>(mode)];
    return writeFields(access, {{s_mixingSelects[0], selects[0]},
                                {s_mixingSelects[1], selects[1]},
                                {s_mixingSelects[2], selects[2]}});
}

ErrorCode MixingSignalsMode_QVGA_A::read(RegisterAccess* access, int* mode)
{
    std::array<uint32_t, 3> selects{};
    if (const ErrorCode result = readFields(access, {{s_mixingSelects[0], &selects[0]},
                                                     {s_mixingSelects[1], &selects[1]},
                                                     {s_mixingSelects[2], &selects[2]}});
        result != ERROR_CODE_OK)
        return result;
    // The first select wins over the others; a combination of no mode reads as -1.
    *mode = -1;
    if (selects[0] == 1) {
        *mode = 1;
        return ERROR_CODE_OK;
    }
    // The whole triple has to match a row. {0, 1, 1} matches none, so the mode stays -1 and the
    // call still returns ERROR_CODE_OK.
    const auto match = std::find(s_mixingModes.begin(), s_mixingModes.end(), selects);
    if (match != s_mixingModes.end())
        *mode = static_cast<int>(match - s_mixingModes.begin());
    return ERROR_CODE_OK;
}

ErrorCode MixingSignalsMode_QVGA_A::getRange(RegisterAccess*,
                                             Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeIntSet({2, 3, 0, 1});
    return ERROR_CODE_OK;
}

ErrorCode IlluminationMode_QVGA_A::write(RegisterAccess* access, int mode)
{
    // Negative modes and modes above 1 are told apart by their error codes.
    if (mode < 0)
        return ERROR_CODE_OUT_OF_RANGE;
    if (mode > 1)
        return ERROR_CODE_INVALID_ARGUMENT;
    return access->interpreter->writeRegisterField(s_illuminationMode, static_cast<uint32_t>(mode));
}

ErrorCode IlluminationMode_QVGA_A::read(RegisterAccess* access, int* mode)
{
    uint32_t value = 0;
    const ErrorCode result = access->interpreter->readRegisterField(s_illuminationMode, &value);
    // A failed read leaves *mode untouched.
    if (result == ERROR_CODE_OK)
        *mode = value <= 1 ? static_cast<int>(value) : -1;
    return result;
}

ErrorCode IlluminationMode_QVGA_A::getRange(RegisterAccess*,
                                            Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeIntSet({0, 1});
    return ERROR_CODE_OK;
}

ErrorCode RawOutputMode_QVGA_A::write(RegisterAccess* access, int mode)
{
    if (mode < 0)
        return ERROR_CODE_OUT_OF_RANGE;
    // Mode 0 cannot be written; read stores it when the fields match no row.
    if (mode == 0 || mode > static_cast<int>(s_rawOutputModes.size()))
        return ERROR_CODE_NOT_SUPPORTED;
    // Mode 3 takes row 2: sub-mode 1 with the doubling selector and mask 0x7FFF.
    const RawOutputRow& row = s_rawOutputModes[static_cast<std::size_t>(mode - 1)];
    return writeFields(access, {{s_rawSubMode, row.subMode},
                                {s_qvgaAFields.rawSelector, row.selector},
                                {s_rawOutputMask, row.mask}});
}

ErrorCode RawOutputMode_QVGA_A::read(RegisterAccess* access, int* mode)
{
    RawOutputRow fields{};
    if (const ErrorCode result = readFields(access, {{s_rawSubMode, &fields.subMode},
                                                     {s_qvgaAFields.rawSelector, &fields.selector},
                                                     {s_rawOutputMask, &fields.mask}});
        result != ERROR_CODE_OK)
        return result;
    const auto match =
            std::find_if(s_rawOutputModes.begin(), s_rawOutputModes.end(), [&](const RawOutputRow& row) {
                return row.subMode == fields.subMode && row.selector == fields.selector &&
                       row.mask == fields.mask;
            });
    // An unknown combination gives both mode 0 and an error, so callers can tell it from a real
    // mode by the result alone.
    if (match == s_rawOutputModes.end()) {
        *mode = 0;
        return ERROR_CODE_INVALID_ARGUMENT;
    }
    *mode = static_cast<int>(match - s_rawOutputModes.begin()) + 1;
    return ERROR_CODE_OK;
}

ErrorCode RawOutputMode_QVGA_A::getRange(RegisterAccess*,
                                         Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeIntSet({3, 4, 2, 1});
    return ERROR_CODE_OK;
}

ParameterMap makeQVGAAParameters()
{
    // The sensor description reaches this function through makeParameters, so a parameter class
    // missing from this list is not created for the interpreter.
    return makeParameterMap<LeftIlluminationVoltage_QVGA_A, RightIlluminationVoltage_QVGA_A,
                            MixingVoltage_QVGA_A, FrameRate_QVGA_A, MicroFrameNumber_QVGA_A,
                            IntegrationTime_QVGA_A, ModulationFrequency_QVGA_A, DealiasingOn_QVGA_A,
                            DealiasingFrequency_QVGA_A, MixingSignalsMode_QVGA_A, IlluminationMode_QVGA_A,
                            RawOutputMode_QVGA_A, Range_QVGA_A, RegionOfInterest_QVGA_A, StreamEnable_QVGA_A,
                            NativeFrameFormat_QVGA_A>();
}

} // namespace Kestravion
