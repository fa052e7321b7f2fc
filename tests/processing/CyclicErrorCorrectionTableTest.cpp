// Tests of the cyclic-error correction table: the generator's tables and refusals, the table's change
// detection, and the aligned storage under it.
#include "processing/calibration/CyclicErrorCorrectionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;
using Calc::CyclicErrorLookupTable;
using Calc::generate_cyclic_error_correction_lookup_table_brads;
using ROM::CyclicErrorCorrectionData;

constexpr int s_half = 32768;

CyclicErrorLookupTable fullTable()
{
    return CyclicErrorLookupTable(Calc::s_cyclicErrorTableSize, 0x5A5A);
}

// The entry of signed phase p.
short at(const CyclicErrorLookupTable& table, int phase)
{
    return table[phase + s_half];
}

CyclicErrorLookupTable generated(const CyclicErrorCorrectionData& record, bool direct, bool exact)
{
    CyclicErrorLookupTable table = fullTable();
    EXPECT_TRUE(generate_cyclic_error_correction_lookup_table_brads(record, table, direct, exact));
    return table;
}

std::vector<float> twelveHarmonics(float scale)
{
    // Mixed signs and orders, the sizes a calibration carries (a few hundredths of a radian).
    return {0.012f * scale,  -0.008f * scale, 0.02f * scale,    0.005f * scale,
            -0.004f * scale, 0.003f * scale,  0.006f * scale,   -0.002f * scale,
            0.001f * scale,  0.0015f * scale, -0.001f * scale,  0.0005f * scale,
            0.0008f * scale, 0.0004f * scale, -0.0003f * scale, 0.0002f * scale};
}

TEST(CyclicErrorTableTest, IdentityForNoneAndForAllZeroCoefficients)
{
    const std::vector<float> zeros(16, 0.0f);
    struct Case
    {
        const char* name;
        CyclicErrorCorrectionData record;
        bool direct;
        bool exact;
    };
    const Case cases[] = {
            {"none", {ROM::CYCLIC_ERROR_NONE, {}}, false, false},
            {"C2S2C4S4 zeros", {ROM::CYCLIC_ERROR_C2S2C4S4, zeros}, false, false},
            {"harmonics zeros, inverse",
             {ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, zeros},
             false,
             false},
            {"harmonics zeros, fast forward",
             {ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, zeros},
             true,
             false},
            {"harmonics zeros, exact forward",
             {ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, zeros},
             true,
             true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CyclicErrorLookupTable table = generated(c.record, c.direct, c.exact);
        int mismatches = 0;
        for (int p = -s_half; p < s_half; ++p)
            mismatches += at(table, p) != p;
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(CyclicErrorTableTest, ForwardValuesRoundAndWrapByOneTable)
{
    struct Case
    {
        float a;
        int phase;
        short entry;
    };
    // p + K·a·cos 2θ with K = 5215.189: a quarter turn flips the cosine; the ends of the table run over
    // the 16-bit range and wrap. Past the 32-bit range the values are whole numbers that keep their low 16
    // bits (K·a = ±5,215,188,992, and an odd multiple of 2^15 just below 2^39); an infinity or a NaN has no
    // phase and gives 0, as do whole turns.
    const Case cases[] = {
            {0.01f, 0, 52},
            {0.01f, 8192, 8140},
            {0.01f, -8192, -8244},
            {0.01f, 32767, -32717},
            {0.01f, -32768, -32716},
            {-0.01f, -32768, 32716},
            {-0.01f, 32767, 32715},
            {-0.01f, 0, -52},
            {1e6f, 0, 30720},
            {-1e6f, 0, -30720},
            {-60000004.0f, 0, -32768},
            {1e30f, 0, 0},
            {std::numeric_limits<float>::infinity(), 0, 0},
            {std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("a=" + std::to_string(c.a) + " phase=" + std::to_string(c.phase));
        const CyclicErrorLookupTable table =
                generated({ROM::CYCLIC_ERROR_C2S2C4S4, {c.a, 0.0f, 0.0f, 0.0f}}, false, false);
        EXPECT_EQ(at(table, c.phase), c.entry);
    }
}

TEST(CyclicErrorTableTest, FastForwardStaysWithinOneUnitOfTheExactEvaluation)
{
    const CyclicErrorCorrectionData record(ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL,
                                           twelveHarmonics(1.0f));
    const CyclicErrorLookupTable fast = generated(record, true, false);
    const CyclicErrorLookupTable exact = generated(record, true, true);
    int worst = 0;
    for (std::size_t k = 0; k < fast.size(); ++k)
        worst = std::max(worst, std::abs(fast[k] - exact[k]));
    EXPECT_LE(worst, 1);
    // And the correction is really there: a few hundredths of a radian are tens of units.
    EXPECT_GT(std::abs(at(exact, 0)), 20);
}

TEST(CyclicErrorTableTest, InverseTableUndoesTheForwardTable)
{
    const CyclicErrorCorrectionData record(ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL,
                                           twelveHarmonics(1.0f));
    const CyclicErrorLookupTable forward = generated(record, true, false);
    const CyclicErrorLookupTable inverse = generated(record, false, false);
    int worst = 0;
    for (int p = -s_half + 200; p < s_half - 200; ++p)
        worst = std::max(worst, std::abs(at(inverse, at(forward, p)) - p));
    EXPECT_LE(worst, 1);
}

TEST(CyclicErrorTableTest, InverseTakesTheMiddleOfRunsAndHalfStepsOfGaps)
{
    // A first-order sine of 0.9 rad: the forward slope 1 − 0.9·cos θ runs from 0.1 (long runs of true phases
    // on one measured phase near phase 0) to 1.9 (skipped measured phases near half a turn), and never
    // turns back.
    std::vector<float> coefficients(16, 0.0f);
    coefficients[1] = 0.9f;
    const CyclicErrorCorrectionData record(ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, coefficients);
    const CyclicErrorLookupTable forward = generated(record, true, false);
    const CyclicErrorLookupTable inverse = generated(record, false, false);
    // Away from the ends, where the measured phase wraps round the table.
    constexpr int s_inner = 30000;
    for (int p = -s_inner; p < s_inner; ++p)
        ASSERT_GE(at(forward, p), at(forward, p - 1)) << "the forward table steps back at phase " << p;

    struct Case
    {
        const char* name;
        bool run;      // three true phases on one measured phase, else a measured phase skipped
        bool positive; // where the first true phase lies
    };
    const Case cases[] = {
            {"run of three, positive phases", true, true},
            {"run of three, negative phases", true, false},
            // i − 0.5 truncated toward zero: i − 1 for positive i, i for zero or negative i.
            {"skipped slot, positive phases", false, true},
            {"skipped slot, negative phases", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int checked = 0;
        for (int i = c.positive ? 2 : -s_inner + 2; i < (c.positive ? s_inner - 4 : 0); ++i) {
            const int measured = at(forward, i);
            if (c.run && at(forward, i - 1) < measured && at(forward, i + 2) == measured &&
                at(forward, i + 3) > measured) {
                EXPECT_EQ(at(inverse, measured), i + 1) << "run from phase " << i;
                ++checked;
            }
            if (!c.run && measured - at(forward, i - 1) == 2) {
                EXPECT_EQ(at(inverse, measured - 1), i > 0 ? i - 1 : i) << "gap before phase " << i;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(CyclicErrorTableTest, InverseLeavesNoSlotUndefined)
{
    // Strong harmonics make the forward table step backwards by several slots and then jump forwards onto
    // slots already set, which leaves hundreds of measured phases inside the reached range that no true
    // phase reached and no gap covered (39 to 517 for these records). Left unset, such a slot would come out
    // as the low 16 bits of its marker, 0; interpolated, the value 0 stays where phase 0 itself put it.
    struct Case
    {
        const char* name;
        std::size_t cosine;
        float cosineValue;
        std::size_t sine;
        float sineValue;
    };
    const Case cases[] = {
            {"order 1", 0, 0.5f, 1, 3.0f},
            {"order 2", 2, 0.5f, 3, 1.5f},
            {"order 3", 4, 0.3f, 5, 1.2f},
            {"order 12", 14, 0.2f, 15, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> coefficients(16, 0.0f);
        coefficients[c.cosine] = c.cosineValue;
        coefficients[c.sine] = c.sineValue;
        const CyclicErrorLookupTable inverse =
                generated({ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, coefficients}, false, false);
        EXPECT_LE(std::count(inverse.begin(), inverse.end(), 0), 4);
    }
}

TEST(CyclicErrorTableTest, RefusedRecordsAndTablesAreLeftUntouched)
{
    struct Case
    {
        const char* name;
        CyclicErrorCorrectionData record;
        std::size_t tableSize;
    };
    const std::vector<float> sixteen(16, 0.01f);
    const Case cases[] = {
            {"invalid id", {ROM::CYCLIC_ERROR_INVALID, sixteen}, Calc::s_cyclicErrorTableSize},
            {"id 3", {static_cast<ROM::CyclicErrorAlgorithmID>(3), sixteen}, Calc::s_cyclicErrorTableSize},
            {"C2S2C4S4 with 3 coefficients",
             {ROM::CYCLIC_ERROR_C2S2C4S4, {0.01f, 0.0f, 0.0f}},
             Calc::s_cyclicErrorTableSize},
            {"harmonics with 4 coefficients",
             {ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, {0.1f, 0.0f, 0.0f, 0.0f}},
             Calc::s_cyclicErrorTableSize},
            {"harmonics with 15 coefficients",
             {ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, std::vector<float>(15, 0.01f)},
             Calc::s_cyclicErrorTableSize},
            {"empty table", {ROM::CYCLIC_ERROR_NONE, {}}, 0},
            {"table one short", {ROM::CYCLIC_ERROR_C2S2C4S4, sixteen}, Calc::s_cyclicErrorTableSize - 1},
            {"table one long",
             {ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, sixteen},
             Calc::s_cyclicErrorTableSize + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool direct : {false, true}) {
            CyclicErrorLookupTable table(c.tableSize, 0x5A5A);
            EXPECT_FALSE(generate_cyclic_error_correction_lookup_table_brads(c.record, table, direct, false));
            EXPECT_EQ(table, CyclicErrorLookupTable(c.tableSize, 0x5A5A));
        }
    }
}

// A table whose centre entry was scribbled on shows whether update rebuilt it.
class CyclicErrorCorrectionTableTest : public testing::Test
{
protected:
    void scribble() { table.table[s_half] = 12345; }
    bool rebuilt() const { return table.table[s_half] != 12345; }

    Calc::CyclicErrorCorrectionTable table;
    const CyclicErrorCorrectionData tilted{ROM::CYCLIC_ERROR_C2S2C4S4, {0.01f, 0.0f, 0.0f, 0.0f}};
};

TEST_F(CyclicErrorCorrectionTableTest, StartsAsTheIdentityWithCentreAtPhaseZero)
{
    EXPECT_EQ(table.data.algorithm, ROM::CYCLIC_ERROR_NONE);
    EXPECT_TRUE(table.data.coefficients.empty());
    ASSERT_EQ(table.table.size(), Calc::s_cyclicErrorTableSize);
    EXPECT_EQ(table.centre, table.table.data() + s_half);
    EXPECT_EQ(table.centre[-s_half], -s_half);
    EXPECT_EQ(table.centre[0], 0);
    EXPECT_EQ(table.centre[s_half - 1], s_half - 1);
}

TEST_F(CyclicErrorCorrectionTableTest, AnEqualRecordIsNotRebuiltAndANewOneIs)
{
    ASSERT_TRUE(table.update(tilted));
    EXPECT_EQ(table.centre[0], 52);
    scribble();
    EXPECT_TRUE(table.update(tilted));
    EXPECT_FALSE(rebuilt());

    // One more coefficient (even a zero one) is another record.
    EXPECT_TRUE(table.update({ROM::CYCLIC_ERROR_C2S2C4S4, {0.01f, 0.0f, 0.0f, 0.0f, 0.0f}}));
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(table.data.coefficients.size(), 5u);
}

TEST_F(CyclicErrorCorrectionTableTest, ANaNCoefficientIsRebuiltOnEveryCall)
{
    const CyclicErrorCorrectionData withNaN(ROM::CYCLIC_ERROR_C2S2C4S4,
                                            {0.01f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
    ASSERT_TRUE(table.update(withNaN));
    scribble();
    EXPECT_TRUE(table.update(withNaN));
    EXPECT_TRUE(rebuilt());
}

TEST_F(CyclicErrorCorrectionTableTest, ARefusedRecordKeepsTheOldRecordAndTable)
{
    ASSERT_TRUE(table.update(tilted));
    const CyclicErrorLookupTable before = table.table;
    for (const CyclicErrorCorrectionData& refused :
         {CyclicErrorCorrectionData(ROM::CYCLIC_ERROR_INVALID, {0.5f, 0.5f, 0.5f, 0.5f}),
          CyclicErrorCorrectionData(ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, {0.5f, 0.5f})}) {
        EXPECT_FALSE(table.update(refused));
        EXPECT_EQ(table.data.algorithm, ROM::CYCLIC_ERROR_C2S2C4S4);
        EXPECT_EQ(table.data.coefficients, tilted.coefficients);
        EXPECT_EQ(table.table, before);
    }
    scribble();
    EXPECT_TRUE(table.update(tilted));
    EXPECT_FALSE(rebuilt());
}

TEST_F(CyclicErrorCorrectionTableTest, CopiesReadTheirOwnTable)
{
    ASSERT_TRUE(table.update(tilted));
    Calc::CyclicErrorCorrectionTable copy(table);
    Calc::CyclicErrorCorrectionTable assigned;
    assigned = table;
    scribble();
    for (const Calc::CyclicErrorCorrectionTable* other : {&copy, &assigned}) {
        EXPECT_EQ(other->centre, other->table.data() + s_half);
        EXPECT_EQ(other->centre[0], 52);
        EXPECT_EQ(other->data.algorithm, ROM::CYCLIC_ERROR_C2S2C4S4);
    }
}

TEST(AlignedAllocatorTest, BlocksOfEverySizeAreAlignedAndFreedByTheirOwnAddress)
{
    // Many live vectors land at every malloc offset; freeing each must hand back the exact address malloc
    // gave (a 4-byte slot cannot hold it on a 64-bit build, which AddressSanitizer would report).
    std::vector<CyclicErrorLookupTable> tables;
    for (std::size_t size = 0; size < 80; ++size) {
        tables.emplace_back(size * 7 + 1, static_cast<short>(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tables.back().data()) % 32, 0u) << size;
    }
    std::vector<double, Utils::aligned_allocator<double, 64>> wide(3, 1.0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.data()) % 64, 0u);
}

TEST(AlignedAllocatorTest, ASizeWhoseBytesOverflowThrowsBadAlloc)
{
    Utils::aligned_allocator<short, 32> allocator;
    EXPECT_THROW(static_cast<void>(allocator.allocate(std::numeric_limits<std::size_t>::max() / 2)),
                 std::bad_alloc);
}

} // namespace
