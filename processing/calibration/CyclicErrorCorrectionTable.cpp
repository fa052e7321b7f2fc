// The cyclic-error correction table: identity, forward (fast and exact) and inverse harmonic tables.
#include "processing/calibration/CyclicErrorCorrectionTable.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <emmintrin.h>

namespace Kestravion::Calc {

namespace {

// Radians per phase unit, and phase units per radian.
constexpr float s_radiansPerUnit = 0.000191747604f;
constexpr float s_unitsPerRadian = 5215.18896f;
constexpr std::int32_t s_halfTable = 32768;

// How many coefficients each algorithm reads from its record; an id not listed here is refused.
struct AlgorithmRow
{
    ROM::CyclicErrorAlgorithmID algorithm;
    std::size_t coefficientsRead;
};
constexpr std::array<AlgorithmRow, 3> s_algorithms{{
        {ROM::CYCLIC_ERROR_NONE, 0},
        {ROM::CYCLIC_ERROR_C2S2C4S4, 4},
        {ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, 16},
}};

// The harmonic orders of the coefficient pairs (cosine, sine) c0 ... c15, in order.
constexpr std::array<int, 8> s_harmonicOrders{1, 2, 3, 4, 5, 6, 8, 12};
using Harmonics = std::array<float, 16>;

// The fast evaluation walks the angle by rotations instead of library calls: 128 blocks of 256 phases, each
// block π/64 further on; inside a block four lanes start 0 to 3 units apart and advance 4 units a step.
constexpr int s_blocks = 128;
constexpr int s_lanes = 4;
constexpr int s_stepsPerBlock = 256 / s_lanes;
constexpr float s_blockCos = 0.99879545f;
constexpr float s_blockSin = 0.049067676f;
constexpr std::array<float, s_lanes> s_laneCos{1.0f, 1.0f, 0.99999994f, 0.9999998f};
constexpr std::array<float, s_lanes> s_laneSin{0.0f, 0.0001917476f, 0.00038349518f, 0.00057524274f};
constexpr float s_stepCos = 0.9999997f;
constexpr float s_stepSin = 0.0007669903f;

// The four lanes side by side in one vector each; every lane performs the single-precision operations of its
// own phase in the same order as one phase at a time would, so the entries do not depend on the grouping.
struct UnitVectors
{
    __m128 c;
    __m128 s;
};

UnitVectors broadcast(float c, float s)
{
    return {_mm_set1_ps(c), _mm_set1_ps(s)};
}

UnitVectors rotateBy(UnitVectors a, UnitVectors b)
{
    return {_mm_sub_ps(_mm_mul_ps(a.c, b.c), _mm_mul_ps(a.s, b.s)),
            _mm_add_ps(_mm_mul_ps(a.s, b.c), _mm_mul_ps(a.c, b.s))};
}

UnitVectors doubleAngle(UnitVectors a)
{
    return {_mm_sub_ps(_mm_mul_ps(a.c, a.c), _mm_mul_ps(a.s, a.s)),
            _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(2.0f), a.s), a.c)};
}

__m128 blend(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// Rounds half away from zero in single precision and keeps the low 16 bits (in the low half of each 32-bit
// lane). Values beyond the 32-bit range wrap the same way: they are whole numbers, brought back into it by a
// whole number of turns of 65,536 (exactly: the difference is a small whole number); a NaN or an infinity
// has no phase and gives 0, as does a value of 2^40 or more, a whole number of turns.
__m128i roundToEntries(__m128 value)
{
    const __m128 positive = _mm_cmpgt_ps(value, _mm_setzero_ps());
    const __m128 half = _mm_set1_ps(0.5f);
    // Truncated toward zero, this is the rounded value.
    const __m128 shifted = blend(positive, _mm_add_ps(value, half), _mm_sub_ps(value, half));
    const __m128 inRange = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), shifted), _mm_set1_ps(0x1p31f));
    // Adding and taking away 1.5 · 2^24 leaves a whole number of turns, at most two turns off.
    const __m128 roundingShift = _mm_set1_ps(0x1.8p24f);
    const __m128 turns =
            _mm_sub_ps(_mm_add_ps(_mm_mul_ps(shifted, _mm_set1_ps(0x1p-16f)), roundingShift), roundingShift);
    const __m128 wrapped = _mm_sub_ps(shifted, _mm_mul_ps(turns, _mm_set1_ps(65536.0f)));
    // Outside the 32-bit range the conversion gives 0x80000000, whose low 16 bits are 0.
    return _mm_cvttps_epi32(blend(inRange, shifted, wrapped));
}

short roundToEntry(float value)
{
    return static_cast<short>(_mm_cvtsi128_si32(roundToEntries(_mm_set_ss(value))));
}

// The low 16 bits of each 32-bit lane, sign-extended: packed with saturation, they stay as they are.
__m128i low16(__m128i lanes)
{
    return _mm_srai_epi32(_mm_slli_epi32(lanes, 16), 16);
}

// The low 16 bits of four 32-bit lanes into four entries.
void storeEntries(short* entries, __m128i lanes)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(entries), _mm_packs_epi32(low16(lanes), low16(lanes)));
}

// The coefficients of one harmonic order, in every lane.
struct HarmonicPair
{
    __m128 cosine;
    __m128 sine;
};
using HarmonicVectors = std::array<HarmonicPair, 8>;

// E(θ) in single precision from cos θ and sin θ, the higher orders by angle addition.
__m128 harmonicError(const HarmonicVectors& k, UnitVectors order1)
{
    const UnitVectors order2 = doubleAngle(order1);
    const UnitVectors order4 = doubleAngle(order2);
    const UnitVectors order8 = doubleAngle(order4);
    const UnitVectors order3 = rotateBy(order1, order2);
    const UnitVectors order5 = rotateBy(order3, order2);
    const UnitVectors order6 = doubleAngle(order3);
    const UnitVectors order12 = rotateBy(order8, order4);
    // Pair by pair in the order of s_harmonicOrders, written out: this runs for every four entries of a
    // table.
    __m128 sum = _mm_setzero_ps();
    const auto add = [&](std::size_t pair, UnitVectors order) {
        sum = _mm_add_ps(sum,
                         _mm_add_ps(_mm_mul_ps(k[pair].cosine, order.c), _mm_mul_ps(k[pair].sine, order.s)));
    };
    add(0, order1);
    add(1, order2);
    add(2, order3);
    add(3, order4);
    add(4, order5);
    add(5, order6);
    add(6, order8);
    add(7, order12);
    return sum;
}

void buildFastForward(const Harmonics& c, short* table)
{
    HarmonicVectors k;
    for (std::size_t pair = 0; pair < k.size(); ++pair)
        k[pair] = {_mm_set1_ps(c[2 * pair]), _mm_set1_ps(c[2 * pair + 1])};
    const UnitVectors laneStart{_mm_setr_ps(s_laneCos[0], s_laneCos[1], s_laneCos[2], s_laneCos[3]),
                                _mm_setr_ps(s_laneSin[0], s_laneSin[1], s_laneSin[2], s_laneSin[3])};
    const UnitVectors step = broadcast(s_stepCos, s_stepSin);
    const UnitVectors blockStep = broadcast(s_blockCos, s_blockSin);
    UnitVectors block = broadcast(1.0f, 0.0f);
    // The phases of the lanes, whole numbers held exactly.
    __m128 phase = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    short* entry = table;
    for (int b = 0; b < s_blocks; ++b) {
        UnitVectors lanes = rotateBy(block, laneStart);
        for (int s = 0; s < s_stepsPerBlock; ++s, entry += s_lanes) {
            const __m128 u =
                    _mm_sub_ps(phase, _mm_mul_ps(_mm_set1_ps(s_unitsPerRadian), harmonicError(k, lanes)));
            storeEntries(entry + s_halfTable, roundToEntries(u));
            storeEntries(entry, roundToEntries(_mm_sub_ps(u, _mm_set1_ps(32768.0f))));
            lanes = rotateBy(lanes, step);
            phase = _mm_add_ps(phase, _mm_set1_ps(static_cast<float>(s_lanes)));
        }
        block = rotateBy(block, blockStep);
    }
}

// Phase -i's angles are those of phase i negated, and cosine is even and sine odd, so one evaluation of the
// library functions serves both phases: phase -i's sine terms are those of phase i negated.
void buildExactForward(const Harmonics& c, short* table)
{
    for (std::int32_t i = 0; i <= s_halfTable; ++i) {
        const float angle = static_cast<float>(i) * s_radiansPerUnit;
        float sum = 0.0f;
        float mirroredSum = 0.0f;
        const auto add = [&](int order, float cosineCoefficient, float sineCoefficient) {
            const double multiple = static_cast<float>(order) * angle;
            const double cosineTerm = double{cosineCoefficient} * std::cos(multiple);
            const double sineTerm = double{sineCoefficient} * std::sin(multiple);
            sum = static_cast<float>(sum + (cosineTerm + sineTerm));
            mirroredSum = static_cast<float>(mirroredSum + (cosineTerm - sineTerm));
        };
        // Pair by pair in the order of s_harmonicOrders, written out as in harmonicError.
        const float* k = c.data();
        add(s_harmonicOrders[0], k[0], k[1]);
        add(s_harmonicOrders[1], k[2], k[3]);
        add(s_harmonicOrders[2], k[4], k[5]);
        add(s_harmonicOrders[3], k[6], k[7]);
        add(s_harmonicOrders[4], k[8], k[9]);
        add(s_harmonicOrders[5], k[10], k[11]);
        add(s_harmonicOrders[6], k[12], k[13]);
        add(s_harmonicOrders[7], k[14], k[15]);
        if (i < s_halfTable)
            table[s_halfTable + i] = roundToEntry((angle - sum) / s_radiansPerUnit);
        if (i > 0)
            table[s_halfTable - i] = roundToEntry((-angle - mirroredSum) / s_radiansPerUnit);
    }
}

// A slot no phase has set: far outside every value a phase, a middle or a line between two slots gives, and
// made of four equal bytes, so that one memset marks every slot.
constexpr unsigned char s_unsetByte = 0x80;
constexpr std::int32_t s_unset = static_cast<std::int32_t>(0x80808080u);
constexpr std::int32_t s_slotCount = static_cast<std::int32_t>(s_cyclicErrorTableSize);

// Slots strictly between from and to get the straight line from slots[from] towards endValue, in single
// precision truncated toward zero (so a half step above -1 rounds up to 0); four slots a step, the last step
// keeping only the slots before to.
void fillBetween(std::int32_t* slots, std::int32_t from, std::int32_t to, std::int32_t endValue)
{
    const std::int32_t start = slots[from];
    const __m128 startValue = _mm_set1_ps(static_cast<float>(start));
    const __m128 rise = _mm_set1_ps(static_cast<float>(endValue - start));
    const __m128 run = _mm_set1_ps(static_cast<float>(to - from));
    const auto line = [&](std::int32_t j) {
        const __m128 steps = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(j), _mm_setr_epi32(0, 1, 2, 3)));
        // Both ends lie inside one table, and so does every point of the line.
        return _mm_cvttps_epi32(_mm_add_ps(startValue, _mm_div_ps(_mm_mul_ps(rise, steps), run)));
    };
    std::int32_t j = 1;
    for (; j + s_lanes <= to - from; j += s_lanes)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slots + from + j), line(j));
    if (j < to - from) {
        std::array<std::int32_t, s_lanes> last;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last.data()), line(j));
        std::copy_n(last.begin(), to - from - j, slots + from + j);
    }
}

// Extrapolates from slot `from` in direction `step` with the slope of the slot before it, to the table's end.
// The running value stays unwrapped; each slot is brought back by one turn when it leaves -1 ... +1 turn.
void extrapolate(std::int32_t* slots, std::int32_t from, std::int32_t step)
{
    float value = static_cast<float>(slots[from]);
    const float slope = static_cast<float>(slots[from] - slots[from - step]);
    for (std::int32_t k = from + step; k >= 0 && k < s_slotCount; k += step) {
        value += slope;
        // At most 65,535 slope steps of at most two turns each: well inside 64 bits.
        std::int64_t truncated = static_cast<std::int64_t>(value);
        if (truncated < -s_halfTable)
            truncated += s_halfTable;
        else if (truncated > s_halfTable - 1)
            truncated -= s_halfTable;
        slots[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(truncated));
    }
}

// No slot before the first phase: a slot is never a gap away from it.
constexpr std::int32_t s_noSlot = INT32_MAX;

bool allLanes(__m128i mask)
{
    return _mm_movemask_epi8(mask) == 0xFFFF;
}

__m128i unsetLanes(const std::int32_t* slots)
{
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(slots)), _mm_set1_epi32(s_unset));
}

void fillSlots(std::int32_t* slots, std::int32_t value)
{
    for (std::int32_t k = 0; k < s_slotCount; k += s_lanes)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slots + k), _mm_set1_epi32(value));
}

// The searches below skip four slots at a time while all four are alike. At least one slot is set.
std::int32_t firstSet(const std::int32_t* slots)
{
    std::int32_t k = 0;
    while (allLanes(unsetLanes(slots + k)))
        k += s_lanes;
    while (slots[k] == s_unset)
        ++k;
    return k;
}

std::int32_t lastSet(const std::int32_t* slots)
{
    std::int32_t k = s_slotCount;
    while (allLanes(unsetLanes(slots + k - s_lanes)))
        k -= s_lanes;
    while (slots[k - 1] == s_unset)
        --k;
    return k - 1;
}

// The first unset slot from k on before end, or end.
std::int32_t firstUnset(const std::int32_t* slots, std::int32_t k, std::int32_t end)
{
    while (k + s_lanes <= end && _mm_movemask_epi8(unsetLanes(slots + k)) == 0)
        k += s_lanes;
    while (k < end && slots[k] != s_unset)
        ++k;
    return k;
}

// The forward table is built into table itself, read once, and then overwritten by the inverse.
void buildInverse(const Harmonics& c, short* table)
{
    buildFastForward(c, table);
    // Every slot is written before the table is read back.
    const auto storage = std::make_unique_for_overwrite<std::int32_t[]>(s_cyclicErrorTableSize);
    std::int32_t* const slots = storage.get();
    std::memset(slots, s_unsetByte, s_cyclicErrorTableSize * sizeof(std::int32_t));

    std::int32_t previousSlot = s_noSlot;
    std::int32_t lastFilled = 0;
    const auto take = [&](std::int32_t i, std::int32_t m) {
        std::int32_t& slot = slots[m];
        if (slot != s_unset) {
            // Phases that share a measured phase end up at the middle of their run.
            slot = lastFilled + (i - lastFilled) / 2;
        } else {
            if (m - previousSlot >= 2)
                fillBetween(slots, previousSlot, m, i);
            slot = i;
            lastFilled = i;
        }
        previousSlot = m;
    };
    // Four phases at a time, with the two common cases in one step each; a slot once written is never unset.
    for (std::int32_t i = -s_halfTable; i < s_halfTable; i += s_lanes) {
        const __m128i entries = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + i + s_halfTable));
        __m128i measured = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(entries, entries), 16),
                                         _mm_set1_epi32(s_halfTable));
        const __m128i previous = _mm_set1_epi32(previousSlot);
        if (allLanes(_mm_cmpeq_epi32(measured, previous))) {
            // All four on the slot of the phase before: only the middle of the run stays.
            slots[previousSlot] = lastFilled + (i + s_lanes - 1 - lastFilled) / 2;
            continue;
        }
        if (allLanes(_mm_cmpeq_epi32(measured, _mm_add_epi32(previous, _mm_setr_epi32(1, 2, 3, 4)))) &&
            allLanes(unsetLanes(slots + previousSlot + 1))) {
            // Four free slots one after the other from the slot before: each phase sets its own.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(slots + previousSlot + 1),
                             _mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(0, 1, 2, 3)));
            previousSlot += s_lanes;
            lastFilled = i + s_lanes - 1;
            continue;
        }
        for (std::int32_t lane = 0; lane < s_lanes; ++lane) {
            take(i + lane, _mm_cvtsi128_si32(measured));
            measured = _mm_srli_si128(measured, 4);
        }
    }

    const std::int32_t lowest = firstSet(slots);
    const std::int32_t highest = lastSet(slots);
    // A forward table that steps back by more than one slot can leave slots inside the reached range that no
    // phase and no gap covered: they take the line between their set neighbours, so that every entry, and
    // the slope the extrapolation starts from, is defined.
    for (std::int32_t k = firstUnset(slots, lowest + 1, highest); k < highest;
         k = firstUnset(slots, k + 1, highest)) {
        std::int32_t next = k + 1;
        while (slots[next] == s_unset)
            ++next;
        fillBetween(slots, k - 1, next, slots[next]);
        k = next;
    }
    if (lowest == highest) {
        fillSlots(slots, slots[lowest]);
    } else {
        extrapolate(slots, lowest, -1);
        extrapolate(slots, highest, 1);
    }

    // Eight entries a step.
    for (std::int32_t k = 0; k < s_slotCount; k += 2 * s_lanes) {
        const __m128i* const from = reinterpret_cast<const __m128i*>(slots + k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(table + k),
                         _mm_packs_epi32(low16(_mm_loadu_si128(from)), low16(_mm_loadu_si128(from + 1))));
    }
}

Harmonics harmonicsOf(const ROM::CyclicErrorCorrectionData& record)
{
    Harmonics c{};
    if (record.algorithm == ROM::CYCLIC_ERROR_C2S2C4S4) {
        c[2] = -record.coefficients[0];
        c[3] = -record.coefficients[1];
        c[6] = -record.coefficients[2];
        c[7] = -record.coefficients[3];
    } else {
        std::copy_n(record.coefficients.begin(), c.size(), c.begin());
    }
    return c;
}

} // namespace

bool generate_cyclic_error_correction_lookup_table_brads(const ROM::CyclicErrorCorrectionData& record,
                                                         CyclicErrorLookupTable& table, bool direct,
                                                         bool exact)
{
    const auto row = std::find_if(s_algorithms.begin(), s_algorithms.end(),
                                  [&](const AlgorithmRow& r) { return r.algorithm == record.algorithm; });
    if (row == s_algorithms.end() || record.coefficients.size() < row->coefficientsRead ||
        table.size() != s_cyclicErrorTableSize)
        return false;

    if (record.algorithm == ROM::CYCLIC_ERROR_NONE) {
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(s_cyclicErrorTableSize); ++k)
            table[k] = static_cast<short>(k - s_halfTable);
        return true;
    }
    const Harmonics c = harmonicsOf(record);
    if (record.algorithm == ROM::CYCLIC_ERROR_C2S2C4S4 || (direct && !exact))
        buildFastForward(c, table.data());
    else if (direct)
        buildExactForward(c, table.data());
    else
        buildInverse(c, table.data());
    return true;
}

CyclicErrorCorrectionTable::CyclicErrorCorrectionTable()
    : table(s_cyclicErrorTableSize)
    , centre(table.data() + s_halfTable)
{
    generate_cyclic_error_correction_lookup_table_brads(data, table, false, false);
}

CyclicErrorCorrectionTable::CyclicErrorCorrectionTable(const CyclicErrorCorrectionTable& other)
    : data(other.data)
    , table(other.table)
    , centre(table.data() + s_halfTable)
{}

CyclicErrorCorrectionTable& CyclicErrorCorrectionTable::operator=(const CyclicErrorCorrectionTable& other)
{
    // Both tables hold 65,536 entries, so the copy reuses this table's storage and centre stays put.
    data = other.data;
    table = other.table;
    centre = table.data() + s_halfTable;
    return *this;
}

bool CyclicErrorCorrectionTable::update(const ROM::CyclicErrorCorrectionData& record)
{
    const bool same =
            record.algorithm == data.algorithm &&
            std::equal(record.coefficients.begin(), record.coefficients.end(), data.coefficients.begin(),
                       data.coefficients.end(), [](float a, float b) { return a == b; });
    if (same)
        return true;
    // Copied before the rebuild, so that a failed copy leaves both table and record as they were.
    ROM::CyclicErrorCorrectionData copy(record);
    if (!generate_cyclic_error_correction_lookup_table_brads(copy, table, false, false))
        return false;
    ROM::CyclicErrorCorrectionData::swap(data, copy);
    return true;
}

} // namespace Kestravion::Calc
