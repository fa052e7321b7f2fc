// The cyclic-error correction table: identity, forward (fast and exact) and inverse harmonic tables.
#include "processing/calibration/CyclicErrorCorrectionTable.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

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

// Rounds half away from zero in single precision and keeps the low 16 bits. Values beyond the 32-bit range
// wrap the same way (the float is already a whole number there); a NaN or an infinity has no phase and
// gives 0.
short roundToEntry(float value)
{
    const float rounded = value > 0 ? std::trunc(value + 0.5f) : std::trunc(value - 0.5f);
    // Inside one table the remainder is the value itself; the library call is left for the rest.
    const float wrapped = std::fabs(rounded) < 65536.0f ? rounded : std::fmod(rounded, 65536.0f);
    if (std::isnan(wrapped))
        return 0;
    return static_cast<short>(static_cast<std::int32_t>(wrapped));
}

struct UnitVector
{
    float c;
    float s;
};

UnitVector rotateBy(UnitVector a, UnitVector b)
{
    return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s};
}

UnitVector doubleAngle(UnitVector a)
{
    return {a.c * a.c - a.s * a.s, 2.0f * a.s * a.c};
}

// E(θ) in single precision from cos θ and sin θ, the higher orders by angle addition.
float harmonicError(const Harmonics& c, UnitVector order1)
{
    const UnitVector order2 = doubleAngle(order1);
    const UnitVector order4 = doubleAngle(order2);
    const UnitVector order8 = doubleAngle(order4);
    const UnitVector order3 = rotateBy(order1, order2);
    const UnitVector order5 = rotateBy(order3, order2);
    const UnitVector order6 = doubleAngle(order3);
    const UnitVector order12 = rotateBy(order8, order4);
    // Pair by pair in the order of s_harmonicOrders, written out: this runs for every entry of a table.
    const float* k = c.data();
    float sum = 0.0f;
    sum += k[0] * order1.c + k[1] * order1.s;
    sum += k[2] * order2.c + k[3] * order2.s;
    sum += k[4] * order3.c + k[5] * order3.s;
    sum += k[6] * order4.c + k[7] * order4.s;
    sum += k[8] * order5.c + k[9] * order5.s;
    sum += k[10] * order6.c + k[11] * order6.s;
    sum += k[12] * order8.c + k[13] * order8.s;
    sum += k[14] * order12.c + k[15] * order12.s;
    return sum;
}

void buildFastForward(const Harmonics& c, short* table)
{
    UnitVector block{1.0f, 0.0f};
    for (int b = 0; b < s_blocks; ++b) {
        std::array<UnitVector, s_lanes> lanes;
        for (int lane = 0; lane < s_lanes; ++lane)
            lanes[lane] = rotateBy(block, {s_laneCos[lane], s_laneSin[lane]});
        for (int step = 0; step < s_stepsPerBlock; ++step) {
            for (int lane = 0; lane < s_lanes; ++lane) {
                const std::int32_t n = b * 256 + step * s_lanes + lane;
                const float u = static_cast<float>(n) - s_unitsPerRadian * harmonicError(c, lanes[lane]);
                table[s_halfTable + n] = roundToEntry(u);
                table[n] = roundToEntry(u - 32768.0f);
                lanes[lane] = rotateBy(lanes[lane], {s_stepCos, s_stepSin});
            }
        }
        block = rotateBy(block, {s_blockCos, s_blockSin});
    }
}

void buildExactForward(const Harmonics& c, short* table)
{
    for (std::int32_t i = -s_halfTable; i < s_halfTable; ++i) {
        const float angle = static_cast<float>(i) * s_radiansPerUnit;
        float sum = 0.0f;
        for (std::size_t pair = 0; pair < s_harmonicOrders.size(); ++pair) {
            const double multiple = static_cast<float>(s_harmonicOrders[pair]) * angle;
            sum = static_cast<float>(sum + (double{c[2 * pair]} * std::cos(multiple) +
                                            double{c[2 * pair + 1]} * std::sin(multiple)));
        }
        table[i + s_halfTable] = roundToEntry((angle - sum) / s_radiansPerUnit);
    }
}

constexpr std::int32_t s_unset = INT32_MIN;

// Slots strictly between from and to get the straight line from slots[from] towards endValue, in single
// precision truncated toward zero (so a half step above -1 rounds up to 0).
void fillBetween(std::vector<std::int32_t>& slots, std::int32_t from, std::int32_t to, std::int32_t endValue)
{
    const std::int32_t start = slots[from];
    const float rise = static_cast<float>(endValue - start);
    const float run = static_cast<float>(to - from);
    for (std::int32_t j = 1; j < to - from; ++j)
        slots[from + j] =
                static_cast<std::int32_t>(static_cast<float>(start) + rise * static_cast<float>(j) / run);
}

// Extrapolates from slot `from` in direction `step` with the slope of the slot before it, to the table's end.
// The running value stays unwrapped; each slot is brought back by one turn when it leaves -1 ... +1 turn.
void extrapolate(std::vector<std::int32_t>& slots, std::int32_t from, std::int32_t step)
{
    float value = static_cast<float>(slots[from]);
    const float slope = static_cast<float>(slots[from] - slots[from - step]);
    for (std::int32_t k = from + step; k >= 0 && k < static_cast<std::int32_t>(slots.size()); k += step) {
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

void buildInverse(const Harmonics& c, CyclicErrorLookupTable& table)
{
    CyclicErrorLookupTable forward(s_cyclicErrorTableSize);
    buildFastForward(c, forward.data());
    std::vector<std::int32_t> slots(s_cyclicErrorTableSize, s_unset);

    std::int32_t lastFilled = 0;
    std::int32_t previousSlot = -1;
    for (std::int32_t i = -s_halfTable; i < s_halfTable; ++i) {
        const std::int32_t m = forward[i + s_halfTable] + s_halfTable;
        if (slots[m] != s_unset) {
            // Phases that share a measured phase end up at the middle of their run.
            slots[m] = lastFilled + (i - lastFilled) / 2;
        } else {
            if (previousSlot >= 0 && m - previousSlot >= 2)
                fillBetween(slots, previousSlot, m, i);
            slots[m] = i;
            lastFilled = i;
        }
        previousSlot = m;
    }

    const auto isSet = [](std::int32_t slot) { return slot != s_unset; };
    const std::int32_t lowest =
            static_cast<std::int32_t>(std::find_if(slots.begin(), slots.end(), isSet) - slots.begin());
    const std::int32_t highest =
            static_cast<std::int32_t>(slots.rend() - std::find_if(slots.rbegin(), slots.rend(), isSet) - 1);
    // A forward table that steps back by more than one slot can leave slots inside the reached range that no
    // phase and no gap covered: they take the line between their set neighbours, so that every entry, and
    // the slope the extrapolation starts from, is defined.
    for (std::int32_t k = lowest + 1; k < highest; ++k) {
        if (slots[k] != s_unset)
            continue;
        std::int32_t next = k + 1;
        while (slots[next] == s_unset)
            ++next;
        fillBetween(slots, k - 1, next, slots[next]);
        k = next;
    }
    if (lowest == highest) {
        std::fill(slots.begin(), slots.end(), slots[lowest]);
    } else {
        extrapolate(slots, lowest, -1);
        extrapolate(slots, highest, 1);
    }

    std::transform(slots.begin(), slots.end(), table.begin(),
                   [](std::int32_t slot) { return static_cast<short>(slot); });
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
        buildInverse(c, table);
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
