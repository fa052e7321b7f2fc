// Tests of the gradient-distortion tables: the polynomial against an independent evaluation, the wrap into
// one turn either way, the column modes and the records that build nothing.
#include "processing/calibration/GradientTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace Kestravion;
using ROM::GradientDistortionCorrectionData;

constexpr int16_t s_untouched = 0x5A5A;

// The polynomial written out term by term, in single precision, as the calibration defines it.
float polynomial(const float* c, float x, float y)
{
    return c[0] + c[1] * x + c[2] * y + c[3] * x * x + c[4] * x * y + c[5] * y * y + c[6] * x * x * x +
           c[7] * x * x * y + c[8] * x * y * y + c[9] * y * y * y + c[10] * x * x * x * x +
           c[11] * x * x * x * y + c[12] * x * x * y * y + c[13] * x * y * y * y + c[14] * y * y * y * y +
           c[15] * x * x * x * x * x + c[16] * x * x * x * x * y + c[17] * x * x * x * y * y +
           c[18] * x * x * y * y * y + c[19] * x * y * y * y * y + c[20] * y * y * y * y * y;
}

// The table entry of a phase in radians: wrapped into [-2 pi, 2 pi) by whole multiples of 4 pi, then 16384/pi
// units a radian rounded half away from zero, kept in 16 bits.
int16_t expectedEntry(float radians)
{
    const float twoPi = 6.2831855f;
    if (radians < -twoPi || radians >= twoPi) {
        const float q = (radians + twoPi) / (2.0f * twoPi);
        radians = static_cast<float>(
                (static_cast<double>(q) - std::floor(static_cast<double>(q))) * 4.0 * M_PI - 2.0 * M_PI);
    }
    const float units = radians * 5215.18896f;
    const float rounded = units > 0.0f ? units + 0.5f : units - 0.5f;
    return static_cast<int16_t>(static_cast<int32_t>(std::trunc(rounded)));
}

std::vector<int16_t> independentTable(const std::vector<float>& coefficients, int width, int height)
{
    std::vector<int16_t> table(static_cast<std::size_t>(width) * height);
    const float sx = std::sqrt(12.0f / static_cast<float>(width * width - 1));
    const float sy = std::sqrt(12.0f / static_cast<float>(height * height - 1));
    for (int r = 0; r < height; ++r) {
        const float y = (static_cast<float>(r) - 0.5f * static_cast<float>(height - 1)) * sy;
        for (int u = 0; u < width; ++u) {
            const float x = (static_cast<float>(u) - 0.5f * static_cast<float>(width - 1)) * sx;
            const float* c = coefficients.data() + (coefficients.size() == 42 && u % 2 == 1 ? 21 : 0);
            table[static_cast<std::size_t>(r) * width + u] = expectedEntry(polynomial(c, x, y));
        }
    }
    return table;
}

// Entries are phases of one turn: 32767 and -32768 are neighbours.
int circularDistance(int16_t a, int16_t b)
{
    const int difference = std::abs(static_cast<int>(a) - static_cast<int>(b));
    return std::min(difference, 65536 - difference);
}

std::vector<int16_t> built(const GradientDistortionCorrectionData& record, int width, int height)
{
    std::vector<int16_t> table(static_cast<std::size_t>(width) * height, s_untouched);
    EXPECT_TRUE(Calc::buildGradientTable(table.data(), width, height, record));
    return table;
}

TEST(GradientTableTest, MatchesAnIndependentEvaluationOfThePolynomial)
{
    struct Case
    {
        const char* name;
        ROM::GradientDistortionAlgorithmID algorithm;
        std::size_t coefficients;
        float scale; // large scales push many pixels past 2 pi, into the wrap
        int width;
        int height;
    };
    const Case cases[] = {
            {"one polynomial, small", ROM::GRADIENT_DISTORTION_POLY55, 21, 0.05f, 160, 120},
            {"one polynomial, wrapping", ROM::GRADIENT_DISTORTION_POLY55, 21, 1.5f, 320, 240},
            {"column pairs, small", ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, 42, 0.05f, 160, 120},
            {"column pairs, wrapping", ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, 42, 2.0f, 320,
             240},
    };
    std::mt19937 random(2026);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uniform_real_distribution<float> coefficient(-c.scale, c.scale);
        std::vector<float> coefficients(c.coefficients);
        for (float& value : coefficients)
            value = coefficient(random);
        const std::vector<int16_t> table = built({c.algorithm, coefficients}, c.width, c.height);
        const std::vector<int16_t> expected = independentTable(coefficients, c.width, c.height);
        int worst = 0;
        std::size_t wrapped = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            worst = std::max(worst, circularDistance(table[i], expected[i]));
            wrapped += std::abs(expected[i]) > 30000 ? 1 : 0;
        }
        // Products of the same terms taken in another order may round one unit apart.
        EXPECT_LE(worst, 1);
        if (c.scale > 1.0f) {
            EXPECT_GT(wrapped, 0u) << "the case should reach the wrap";
        }
    }
}

TEST(GradientTableTest, ConstantPhasesWrapIntoOneTurnEitherWay)
{
    struct Case
    {
        float radians;
        int16_t entry;
    };
    const Case cases[] = {
            {0.0f, 0},
            {1.0f, 5215},
            {-1.0f, -5215},
            {3.0f, 15646},
            {6.2831855f, -32768},  // exactly 2 pi wraps to -2 pi
            {-6.2831855f, -32768}, // -2 pi stays
            {6.28318f, -32768},    // just below 2 pi rounds to 32768, which 16 bits keep as -32768
            {7.2831855f, -27553},  // 2 pi + 1
            {-7.0f, 29030},
            {12.566371f, 0}, // 4 pi
            {19.0f, -31983},
            {1e30f, -32768},
            {std::numeric_limits<float>::infinity(), 0},
            {-std::numeric_limits<float>::infinity(), 0},
            {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radians);
        std::vector<float> coefficients(21, 0.0f);
        coefficients[0] = c.radians;
        const std::vector<int16_t> table = built({ROM::GRADIENT_DISTORTION_POLY55, coefficients}, 8, 2);
        for (const int16_t entry : table)
            ASSERT_EQ(entry, c.entry);
    }
}

TEST(GradientTableTest, ColumnPairsTakeEvenColumnsFromTheFirstHalfAndOddOnesFromTheSecond)
{
    std::vector<float> coefficients(42, 0.0f);
    coefficients[0] = 1.0f;
    coefficients[21] = -0.5f;
    coefficients[22] = 0.25f; // odd columns also vary along x
    const int width = 16;
    const int height = 4;
    const std::vector<int16_t> table =
            built({ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, coefficients}, width, height);
    const std::vector<int16_t> expected = independentTable(coefficients, width, height);
    for (int r = 0; r < height; ++r) {
        for (int u = 0; u < width; ++u) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " column " << u);
            const int16_t entry = table[static_cast<std::size_t>(r) * width + u];
            if (u % 2 == 0) {
                EXPECT_EQ(entry, 5215);
            }
            EXPECT_LE(circularDistance(entry, expected[static_cast<std::size_t>(r) * width + u]), 1);
        }
    }
}

TEST(GradientTableTest, RecordsThatBuildNothingLeaveTheTableUntouched)
{
    struct Case
    {
        const char* name;
        ROM::GradientDistortionAlgorithmID algorithm;
        std::size_t coefficients;
    };
    const Case cases[] = {
            {"none", ROM::GRADIENT_DISTORTION_NONE, 21},
            {"invalid", ROM::GRADIENT_DISTORTION_INVALID, 21},
            {"unknown id", static_cast<ROM::GradientDistortionAlgorithmID>(7), 42},
            {"one polynomial, 20", ROM::GRADIENT_DISTORTION_POLY55, 20},
            {"one polynomial, 22", ROM::GRADIENT_DISTORTION_POLY55, 22},
            {"one polynomial, 42", ROM::GRADIENT_DISTORTION_POLY55, 42},
            {"column pairs, 21", ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, 21},
            {"column pairs, 41", ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, 41},
            {"column pairs, 43", ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> table(8 * 2, s_untouched);
        EXPECT_FALSE(Calc::buildGradientTable(table.data(), 8, 2,
                                              {c.algorithm, std::vector<float>(c.coefficients, 1.0f)}));
        EXPECT_EQ(table, std::vector<int16_t>(8 * 2, s_untouched));
    }
}

TEST(GradientTableTest, ComputeRefusesColumnModesItHasNoCoefficientsFor)
{
    std::vector<int16_t> table(8 * 2, s_untouched);
    const GradientDistortionCorrectionData one{ROM::GRADIENT_DISTORTION_POLY55, std::vector<float>(21, 1.0f)};
    EXPECT_FALSE(Calc::computeGradientTable(table.data(), 8, 2, one, Calc::GRADIENT_ODD_COLUMNS));
    EXPECT_FALSE(Calc::computeGradientTable(table.data(), 8, 2, one, 3));
    EXPECT_FALSE(Calc::computeGradientTable(table.data(), 8, 2, one, -1));
    EXPECT_EQ(table, std::vector<int16_t>(8 * 2, s_untouched));
}

} // namespace
