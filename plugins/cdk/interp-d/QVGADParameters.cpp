// The QVGA-D conversions of its own: the PLL search of both frequencies, the unwrapping factors, the mode
// fields and the stream switch.
#include "plugins/cdk/interp-d/QVGADParameters.h"

#include "foundation/messages/StringUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Kestravion {
namespace {

// Field numbers of the QVGA-D table used only here.
constexpr uint32_t s_modulationSubFrames = 2;
// Both PLLs share this strobe, and either frequency write ends by setting it to 1 and then 0.
constexpr uint32_t s_updateStrobe = 19;
constexpr uint32_t s_modulationMultiplier = 109;
constexpr uint32_t s_modulationPreDivider = 146;
constexpr uint32_t s_modulationPostDivider = 179;
// The dealiasing frequency has a multiplier and dividers of its own, so writing it leaves the
// modulation PLL's fields alone.
constexpr uint32_t s_dealiasingMultiplier = 36;
constexpr uint32_t s_dealiasingPreDivider = 13;
constexpr uint32_t s_dealiasingPostDivider = 213;
constexpr uint32_t s_inverseFactor = 75;
// Written by both the mixing-signals mode and the illumination mode, so the later of the two
// writes decides its value.
constexpr uint32_t s_illuminationEnable = 11;
constexpr uint32_t s_illuminationCleared = 10;
constexpr uint32_t s_mixingMode2 = 188;
constexpr uint32_t s_rawOutputSet = 220;

// Device and register of the byte that StreamEnable_QVGA_D::write sets ahead of the sensor's own
// stream field.
constexpr uint16_t s_streamSwitchDevice = 0x21;
constexpr uint32_t s_streamSwitchRegister = 3;

// Raw output modes 1 to 4: the selector A and the flags P and Q.
struct RawOutputRow
{
    uint32_t selector;
    uint32_t p;
    uint32_t q;
};
// Row 0 is mode 1. Modes 2 to 4 share the selector and are told apart by P and Q.
constexpr std::array<RawOutputRow, 4> s_rawOutputModes{{
        {0, 0, 0},
        {s_doublingSelector, 0, 0},
        {s_doublingSelector, 0, 1},
        {s_doublingSelector, 1, 0},
}};
// The flag fields, each written and read as P or Q, in order after the selector.
struct RawFlagField
{
    uint32_t field;
    bool isP;
};
// Mode 4 has P 1 and Q 0, so it puts 1 in fields 217, 102 and 12 and 0 in 218, 7 and 6.
constexpr std::array<RawFlagField, 6> s_rawFlags{{
        {217, true},
        {218, false},
        {102, true},
        {12, true},
        {7, false},
        {6, false},
}};

// clock × m / (a × c × 2 × subFrames) with the denominator an unsigned product: the PLL's frequency.
float pllFrequency(uint32_t clock, uint32_t multiplier, uint32_t preDivider, uint32_t postDivider,
                   uint32_t subFrames)
{
    // A clock of 48 with multiplier 40, pre-divider 3, post-divider 4 and 4 sub-frames gives 1920
    // / 96 = 20 MHz.
    return fieldQuotient(clock * multiplier, preDivider * postDivider * 2 * subFrames);
}

} // namespace

// The product of sub-frames, post-divider and frequency has to lie between 300 and 600. With 4
// sub-frames and post-dividers up to 15 that means 5 to 150 MHz, both ends included. NaN fails the
// comparisons, and a sub-frame count of 0 makes both ends infinite, so finite frequencies fail
// too.
bool pllReaches(float megahertz, uint32_t subFrames, uint32_t largestPostDivider)
{
    const float highest = 600.0f / static_cast<float>(subFrames);
    const float lowest = 300.0f / static_cast<float>(largestPostDivider * subFrames);
    return megahertz >= lowest && megahertz <= highest;
}

// Goes through the post-dividers c and pre-dividers a from the smallest up, derives the multiplier
// m for each pair and keeps the pair with the least error. An equal error does not replace an
// earlier pair, so the smallest c and then the smallest a win. *settings changes only when a
// candidate is accepted, and stays untouched on failure.
ErrorCode searchPllSettings(float megahertz, uint32_t clock, uint32_t subFrames, const PllLimits& limits,
                            PllSettings* settings)
{
    // Both frequency writes make this check before they read the clock. Here it also keeps perPost
    // above 0 for the divisions that follow.
    if (!pllReaches(megahertz, subFrames, limits.postDivider))
        return ERROR_CODE_OUT_OF_RANGE;
    const float perPost = static_cast<float>(subFrames) * megahertz;
    uint32_t lastPost = 0;
    uint32_t firstPost = 0;
    // At 20 MHz with 4 sub-frames perPost is 80, so the bounds come from 600 / 80 = 7.5 and 300 /
    // 80 = 3.75.
    if (toUnsigned(600.0f / perPost, &lastPost) != ERROR_CODE_OK ||
        toUnsigned(300.0f / perPost, &firstPost) != ERROR_CODE_OK)
        return ERROR_CODE_OUT_OF_RANGE;
    // A post-divider above the field's maximum could not be written.
    lastPost = std::min(lastPost, limits.postDivider);
    // Starts c beyond 300 / perPost, so that c × perPost lies above 300.
    firstPost += 1;
    // In MHz, so the first candidate less than 100 MHz off is accepted.
    float best = 100.0f;
    bool found = false;
    for (uint32_t c = firstPost; c <= lastPost; ++c) {
        for (uint32_t a = 1; a <= limits.preDivider; ++a) {
            // g is the frequency before the post-divider and sub-frames divide it. At 20 MHz with
            // 4 sub-frames and c 4 it is 320, and with a 3 and clock 48 the exact multiplier is 3
            // × 640 / 48 = 40.
            const float g = static_cast<float>(subFrames * c) * megahertz;
            const float exact = (static_cast<float>(a) * (g + g)) / static_cast<float>(clock);
            uint32_t m = 0;
            if (toUnsigned(0.5f + exact, &m) != ERROR_CODE_OK || m > limits.multiplier)
                continue;
            // Turns the gap between the exact and the whole multiplier into MHz. For c 4, a 1, 4
            // sub-frames and clock 48, an m of 13 against 13.33 is off by 0.33 × 48 / 32 = 0.5
            // MHz.
            const float error = std::fabs((exact - static_cast<float>(m)) * static_cast<float>(clock) /
                                          static_cast<float>(2 * subFrames * c * a));
            if (error < best) {
                best = error;
                *settings = PllSettings{a, m, c};
                found = true;
            }
        }
    }
    // Nothing is found when no post-divider is left to try or when the multipliers needed do not
    // fit their field.
    return found ? ERROR_CODE_OK : ERROR_CODE_OUT_OF_RANGE;
}

ErrorCode ModulationFrequency_QVGA_D::write(RegisterAccess* access, float megahertz)
{
    // The count comes from the interpreter here, while read takes it from the
    // s_modulationSubFrames field. The frequency read back matches the one searched for only if
    // the two agree.
    const auto subFrames = static_cast<uint32_t>(access->interpreter->getSubFrameCount());
    PllLimits limits{};
    // The maxima of the sensor's fields become the limits of the search, so the settings it finds
    // can be written.
    if (const ErrorCode result = fieldMaxima(access, {{s_modulationPreDivider, &limits.preDivider},
                                                      {s_modulationPostDivider, &limits.postDivider},
                                                      {s_modulationMultiplier, &limits.multiplier}});
        result != ERROR_CODE_OK)
        return result;
    if (!pllReaches(megahertz, subFrames, limits.postDivider))
        return ERROR_CODE_OUT_OF_RANGE;
    uint32_t clock = 0;
    if (const ErrorCode result = access->interpreter->readRegisterField(s_qvgaDFields.clock, &clock);
        result != ERROR_CODE_OK)
        return result;
    PllSettings settings{};
    if (const ErrorCode result = searchPllSettings(megahertz, clock, subFrames, limits, &settings);
        result != ERROR_CODE_OK)
        return result;
    // The strobe has to come after the three PLL fields, and it returns to 0 so that the next
    // write can raise it again.
    return writeFields(access, {{s_modulationMultiplier, settings.multiplier},
                                {s_modulationPreDivider, settings.preDivider},
                                {s_modulationPostDivider, settings.postDivider},
                                {s_updateStrobe, 1},
                                {s_updateStrobe, 0}});
}

ErrorCode ModulationFrequency_QVGA_D::read(RegisterAccess* access, float* megahertz)
{
    uint32_t clock = 0;
    uint32_t subFrames = 0;
    PllSettings settings{};
    // Takes everything from registers, so the result is the frequency the settings amount to and
    // not the one requested.
    if (const ErrorCode result = readFields(access, {{s_qvgaDFields.clock, &clock},
                                                     {s_modulationSubFrames, &subFrames},
                                                     {s_modulationMultiplier, &settings.multiplier},
                                                     {s_modulationPreDivider, &settings.preDivider},
                                                     {s_modulationPostDivider, &settings.postDivider}});
        result != ERROR_CODE_OK)
        return result;
    *megahertz =
            pllFrequency(clock, settings.multiplier, settings.preDivider, settings.postDivider, subFrames);
    return ERROR_CODE_OK;
}

// A fixed range that ignores the sub-frame count and field maxima; write can still refuse a
// frequency inside it.
ErrorCode ModulationFrequency_QVGA_D::getRange(RegisterAccess*,
                                               Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeFloatRange(0.0f, 50.0f, 1.0f);
    return ERROR_CODE_OK;
}

// Searches settings for the dealiasing PLL, then derives the unwrapping terms from the frequency
// those settings give and the current modulation frequency. The modulation frequency therefore has
// to be written first. Its own write does not touch the terms or the factor, so after changing it
// this frequency must be written again.
ErrorCode DealiasingFrequency_QVGA_D::write(RegisterAccess* access, float megahertz)
{
    TICDKParameterInterpreter& interpreter = *access->interpreter;
    const auto subFrames = static_cast<uint32_t>(interpreter.getSubFrameCount());
    PllLimits limits{};
    uint32_t largestModulationTerm = 0;
    uint32_t largestDealiasingTerm = 0;
    uint32_t largestFactor = 0;
    if (const ErrorCode result = fieldMaxima(access, {{s_dealiasingPreDivider, &limits.preDivider},
                                                      {s_dealiasingPostDivider, &limits.postDivider},
                                                      {s_dealiasingMultiplier, &limits.multiplier},
                                                      {s_qvgaDFields.modulationTerm, &largestModulationTerm},
                                                      {s_qvgaDFields.dealiasingTerm, &largestDealiasingTerm},
                                                      {s_inverseFactor, &largestFactor}});
        result != ERROR_CODE_OK)
        return result;
    float modulation = 0.0f;
    // One of the two inputs to the terms below; without it no factor can be worked out, so a
    // failure here ends the write.
    if (const ErrorCode result = interpreter.readParameter(PARAMETER_TYPE_MODULATION_FREQUENCY, &modulation);
        result != ERROR_CODE_OK)
        return result;
    if (!pllReaches(megahertz, subFrames, limits.postDivider))
        return ERROR_CODE_OUT_OF_RANGE;
    uint32_t clock = 0;
    if (const ErrorCode result = interpreter.readRegisterField(s_qvgaDFields.clock, &clock);
        result != ERROR_CODE_OK)
        return result;
    PllSettings settings{};
    if (const ErrorCode result = searchPllSettings(megahertz, clock, subFrames, limits, &settings);
        result != ERROR_CODE_OK)
        return result;
    // The terms must fit what the PLL will produce, which can differ from the request by the error
    // the search accepted.
    const float obtained =
            pllFrequency(clock, settings.multiplier, settings.preDivider, settings.postDivider, subFrames);
    // The two frequencies as coprime multiples of their common divisor, which needs both in whole hertz.
    int32_t modulationHertz = 0;
    int32_t obtainedHertz = 0;
    if (toWholeHertz(modulation, &modulationHertz) != ERROR_CODE_OK ||
        toWholeHertz(obtained, &obtainedHertz) != ERROR_CODE_OK)
        return ERROR_CODE_OUT_OF_RANGE;
    // The divisor goes back to MHz to match the frequencies it divides. 20 and 15 MHz have a
    // common divisor of 5000000 Hz, so it is 5.0 and the terms become 4 and 3.
    const float divisor = static_cast<float>(Utils::gcd(modulationHertz, obtainedHertz)) / 1000000.0f;
    uint32_t modulationTerm = 0;
    uint32_t dealiasingTerm = 0;
    // The less the two frequencies have in common, the larger the terms: 20 and 15.5 MHz share 0.5
    // MHz and give 40 and 31. Terms above their fields' maxima are refused.
    if (toUnsigned(modulation / divisor, &modulationTerm) != ERROR_CODE_OK ||
        toUnsigned(obtained / divisor, &dealiasingTerm) != ERROR_CODE_OK ||
        modulationTerm > largestModulationTerm || dealiasingTerm > largestDealiasingTerm)
        return ERROR_CODE_OUT_OF_RANGE;
    // k, the inverse of r modulo q: none exists for q of 0 or 1.
    uint32_t factor = 1;
    // Testing modulationTerm first keeps a term of 0 out of the remainder. For terms 4 and 3 the
    // products 3, 6 and 9 leave 3, 2 and 1, so the factor is 3.
    while (modulationTerm > 1 && factor <= largestFactor && (factor * dealiasingTerm) % modulationTerm != 1)
        ++factor;
    if (modulationTerm <= 1 || factor > largestFactor)
        return ERROR_CODE_OUT_OF_RANGE;
    // No register is written before this point, so the refusals above leave the old settings
    // whole. The PLL fields, terms and factor all go in ahead of the strobe.
    return writeFields(access, {{s_dealiasingMultiplier, settings.multiplier},
                                {s_dealiasingPreDivider, settings.preDivider},
                                {s_dealiasingPostDivider, settings.postDivider},
                                {s_qvgaDFields.modulationTerm, modulationTerm},
                                {s_qvgaDFields.dealiasingTerm, dealiasingTerm},
                                {s_inverseFactor, factor},
                                {s_updateStrobe, 1},
                                {s_updateStrobe, 0}});
}

ErrorCode DealiasingFrequency_QVGA_D::read(RegisterAccess* access, float* megahertz)
{
    uint32_t clock = 0;
    uint32_t dealiasing = 0;
    PllSettings settings{};
    // The sub-frame count is taken from the dealiasing switch, 6 while it is on and 4 otherwise.
    // Turning it on makes settings that read as 30 MHz read as 20 MHz.
    if (const ErrorCode result = readFields(access, {{s_qvgaDFields.clock, &clock},
                                                     {s_qvgaDFields.dealiasingEnable, &dealiasing},
                                                     {s_dealiasingMultiplier, &settings.multiplier},
                                                     {s_dealiasingPreDivider, &settings.preDivider},
                                                     {s_dealiasingPostDivider, &settings.postDivider}});
        result != ERROR_CODE_OK)
        return result;
    *megahertz = pllFrequency(clock, settings.multiplier, settings.preDivider, settings.postDivider,
                              dealiasing == 1 ? 6 : 4);
    return ERROR_CODE_OK;
}

ErrorCode DealiasingFrequency_QVGA_D::getRange(RegisterAccess*,
                                               Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeFloatRange(0.0f, 50.0f, 1.0f);
    return ERROR_CODE_OK;
}

ErrorCode MixingSignalsMode_QVGA_D::write(RegisterAccess* access, int mode)
{
    // Mode 1 has no setting here, and getRange accordingly offers 0, 2 and 3.
    if (mode == 1 || mode == -1)
        return ERROR_CODE_INVALID_ARGUMENT;
    // Mode 0 clears both fields, mode 2 sets both, and mode 3 sets the enable field alone.
    return writeFields(access,
                       {{s_illuminationEnable, mode != 0 ? 1u : 0u}, {s_mixingMode2, mode == 2 ? 1u : 0u}});
}

ErrorCode MixingSignalsMode_QVGA_D::read(RegisterAccess* access, int* mode)
{
    uint32_t enable = 0;
    uint32_t mode2 = 0;
    // The enable field decides first: while it is 0 the mode reads as 0, whatever s_mixingMode2
    // holds.
    if (const ErrorCode result =
                readFields(access, {{s_illuminationEnable, &enable}, {s_mixingMode2, &mode2}});
        result != ERROR_CODE_OK)
        return result;
    *mode = enable == 0 ? 0 : (mode2 == 1 ? 2 : 3);
    return ERROR_CODE_OK;
}

ErrorCode MixingSignalsMode_QVGA_D::getRange(RegisterAccess*,
                                             Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeIntSet({0, 2, 3});
    return ERROR_CODE_OK;
}

ErrorCode IlluminationMode_QVGA_D::write(RegisterAccess* access, int mode)
{
    if (mode != 0 && mode != 1)
        return ERROR_CODE_INVALID_ARGUMENT;
    // The enable field is shared with the mixing-signals mode. Writing 0 here makes that mode read
    // as 0, and writing 1 makes it read as 2 or 3 depending on s_mixingMode2.
    return writeFields(access,
                       {{s_illuminationEnable, static_cast<uint32_t>(mode)}, {s_illuminationCleared, 0}});
}

ErrorCode IlluminationMode_QVGA_D::read(RegisterAccess* access, int* mode)
{
    uint32_t enable = 0;
    const ErrorCode result = access->interpreter->readRegisterField(s_illuminationEnable, &enable);
    // A failed read leaves *mode as the caller set it.
    if (result == ERROR_CODE_OK)
        *mode = static_cast<int>(enable);
    return result;
}

ErrorCode IlluminationMode_QVGA_D::getRange(RegisterAccess*,
                                            Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeIntSet({0, 1});
    return ERROR_CODE_OK;
}

ErrorCode RawOutputMode_QVGA_D::write(RegisterAccess* access, int mode)
{
    if (mode < 0)
        return ERROR_CODE_OUT_OF_RANGE;
    if (mode == 0 || mode > static_cast<int>(s_rawOutputModes.size()))
        return ERROR_CODE_NOT_SUPPORTED;
    // Mode 3 takes row 2: the doubling selector with P 0 and Q 1.
    const RawOutputRow& row = s_rawOutputModes[static_cast<std::size_t>(mode - 1)];
    if (const ErrorCode result =
                writeFields(access, {{s_qvgaDFields.rawSelector, row.selector}, {s_rawOutputSet, 1}});
        result != ERROR_CODE_OK)
        return result;
    for (const RawFlagField& flag : s_rawFlags) {
        // Stops at the first failure; the fields written before it keep their new values, so the
        // sensor can be left between two modes.
        if (const ErrorCode result =
                    access->interpreter->writeRegisterField(flag.field, flag.isP ? row.p : row.q);
            result != ERROR_CODE_OK)
            return result;
    }
    return ERROR_CODE_OK;
}

ErrorCode RawOutputMode_QVGA_D::read(RegisterAccess* access, int* mode)
{
    uint32_t selector = 0;
    if (const ErrorCode result = access->interpreter->readRegisterField(s_qvgaDFields.rawSelector, &selector);
        result != ERROR_CODE_OK)
        return result;
    // flags[i] holds the value of the field in s_rawFlags[i], and the comparison below relies on
    // that pairing.
    std::array<uint32_t, s_rawFlags.size()> flags{};
    for (std::size_t i = 0; i < s_rawFlags.size(); ++i) {
        if (const ErrorCode result = access->interpreter->readRegisterField(s_rawFlags[i].field, &flags[i]);
            result != ERROR_CODE_OK)
            return result;
    }
    // A combination of no mode reads as 0, without an error.
    *mode = 0;
    // The rows differ from one another, so at most one can match and the loop needs no early exit.
    for (std::size_t m = 0; m < s_rawOutputModes.size(); ++m) {
        const RawOutputRow& row = s_rawOutputModes[m];
        // A row matches when the selector and all six flag fields hold what write would put there
        // for that mode.
        bool matches = selector == row.selector;
        for (std::size_t i = 0; i < s_rawFlags.size(); ++i)
            matches = matches && flags[i] == (s_rawFlags[i].isP ? row.p : row.q);
        if (matches)
            *mode = static_cast<int>(m) + 1;
    }
    return ERROR_CODE_OK;
}

ErrorCode RawOutputMode_QVGA_D::getRange(RegisterAccess*,
                                         Utils::SmartPtr<ParameterRangeBaseInternal>* range) const
{
    *range = makeIntSet({3, 4, 2, 1});
    return ERROR_CODE_OK;
}

ErrorCode StreamEnable_QVGA_D::write(RegisterAccess* access, bool on)
{
    // The device byte goes first when turning on and off alike, and if it fails the sensor's own
    // field is not written. 0xFE and 0xFF differ in bit 0 alone, which is 0 while the stream is
    // on.
    if (const ErrorCode result =
                writeDeviceByte(access, s_streamSwitchDevice, s_streamSwitchRegister, on ? 0xFE : 0xFF);
        result != ERROR_CODE_OK)
        return result;
    // The base class writes the sensor's stream field, so this override adds just the device byte.
    return SwitchParameter::write(access, on);
}

ParameterMap makeQVGADParameters()
{
    // A parameter class has to be in this list for its object to be in the returned map.
    return makeParameterMap<LeftIlluminationVoltage_QVGA_D, RightIlluminationVoltage_QVGA_D,
                            MixingVoltage_QVGA_D, FrameRate_QVGA_D, MicroFrameNumber_QVGA_D,
                            IntegrationTime_QVGA_D, ModulationFrequency_QVGA_D, DealiasingOn_QVGA_D,
                            DealiasingFrequency_QVGA_D, MixingSignalsMode_QVGA_D, IlluminationMode_QVGA_D,
                            RawOutputMode_QVGA_D, Range_QVGA_D, RegionOfInterest_QVGA_D, StreamEnable_QVGA_D,
                            NativeFrameFormat_QVGA_D>();
}

} // namespace Kestravion
