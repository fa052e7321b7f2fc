// Evaluation of the gradient-distortion polynomial over a depth map.
#include "processing/calibration/GradientTable.h"

#include "processing/calibration/PhaseUnits.h"
#include "processing/projection/FloatToInteger.h"

#include <array>
#include <cmath>

namespace Kestravion::Calc {

namespace {

// Turns a polynomial of degree five in x and y into a table of int16 phase corrections, one for
// each pixel. buildGradientTable checks the algorithm and the exact coefficient count, then runs
// computeGradientTable once over all columns, or twice for even and odd ones. Each pixel's
// coordinates are centred and scaled, the terms summed, and the phase wrapped and converted to
// phase units. The wrap has to come before the conversion: one turn either way is 32768 units, the
// span of an int16.
constexpr double s_twoPiDouble = 6.283185307179586;
constexpr double s_fourPiDouble = 12.566370614359172;

// Powers of x and y of each term, in the order the terms are summed.
struct GradientTerm
{
    int xPower;
    int yPower;
};
// Entry k gives the powers for coefficient k, so the order is part of the record's layout: c[4]
// multiplies x * y and c[7] multiplies x * x * y. A changed order would pair coefficients with the
// wrong terms.
constexpr std::array<GradientTerm, s_gradientPolynomialTerms> s_gradientTerms{{
        {0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}, {4, 0},
        {3, 1}, {2, 2}, {1, 3}, {0, 4}, {5, 0}, {4, 1}, {3, 2}, {2, 3}, {1, 4}, {0, 5},
}};

float evaluateGradientPolynomial(const float* c, float x, float y)
{
    std::array<float, 6> xPowers{1.0F};
    std::array<float, 6> yPowers{1.0F};
    for (std::size_t i = 1; i < xPowers.size(); ++i) {
        xPowers[i] = xPowers[i - 1] * x;
        yPowers[i] = yPowers[i - 1] * y;
    }
    float value = 0.0F;
    for (std::size_t k = 0; k < s_gradientTerms.size(); ++k)
        value += c[k] * xPowers[s_gradientTerms[k].xPower] * yPowers[s_gradientTerms[k].yPower];
    return value;
}

// Normalises pixel coordinates 0 ... n - 1 to zero mean and unit variance.
float coordinateScale(int n)
{
    // The numbers 0 ... n - 1 have the variance (n * n - 1) / 12, and the scale is one over its
    // root: for n = 3 it is sqrt(12 / 8), about 1.225. The square is taken in 64 bits because it
    // leaves int above n = 46340.
    const int64_t squareLessOne = static_cast<int64_t>(n) * n - 1;
    return std::sqrt(12.0F / static_cast<float>(squareLessOne));
}

} // namespace

float wrapGradientPhase(float radians)
{
    // A phase already in range is returned bit for bit, without the rounding of the steps below.
    if (radians >= -s_twoPiFloat && radians < s_twoPiFloat)
        return radians;
    // Counts spans of 4*pi from -2*pi and keeps the fraction. For 7.0 there are about 1.057 spans;
    // the fraction 0.057 gives about -5.566, which is 7.0 - 4*pi.
    const float turns = (radians + s_twoPiFloat) / (2.0F * s_twoPiFloat);
    const double fraction = static_cast<double>(turns) - static_cast<double>(std::floor(turns));
    return static_cast<float>(fraction * s_fourPiDouble - s_twoPiDouble);
}

bool computeGradientTable(int16_t* table, int width, int height,
                          const ROM::GradientDistortionCorrectionData& record, int columns)
{
    if (columns < GRADIENT_ALL_COLUMNS || columns > GRADIENT_ODD_COLUMNS)
        return false;
    // The odd columns' coefficients start at 21, so that choice needs a record of at least 42.
    const std::size_t base = columns == GRADIENT_ODD_COLUMNS ? s_gradientPolynomialTerms : 0;
    if (record.coefficients.size() < base + s_gradientPolynomialTerms)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    const float* c = record.coefficients.data() + base;
    const float sx = coordinateScale(width);
    const float sy = coordinateScale(height);
    const int first = columns == GRADIENT_ODD_COLUMNS ? 1 : 0;
    const int step = columns == GRADIENT_ALL_COLUMNS ? 1 : 2;
    for (int r = 0; r < height; ++r) {
        const float y = (static_cast<float>(r) - 0.5F * static_cast<float>(height - 1)) * sy;
        int16_t* row = table + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        for (int u = first; u < width; u += step) {
            const float x = (static_cast<float>(u) - 0.5F * static_cast<float>(width - 1)) * sx;
            const float phase =
                    wrapGradientPhase(evaluateGradientPolynomial(c, x, y)) * s_phaseUnitsPerRadian;
            // Half a unit is added away from zero before the truncation: 2.5 becomes 3 and -2.5
            // becomes -3. A phase of 0 takes the second branch, and -0.5 truncates to 0.
            row[u] = truncateToInt16(phase > 0.0F ? phase + 0.5F : phase - 0.5F);
        }
    }
    return true;
}

bool buildGradientTable(int16_t* table, int width, int height,
                        const ROM::GradientDistortionCorrectionData& record)
{
    const std::size_t count = record.coefficients.size();
    switch (record.algorithm) {
    case ROM::GRADIENT_DISTORTION_POLY55:
        if (count != s_gradientPolynomialTerms)
            return false;
        return computeGradientTable(table, width, height, record, GRADIENT_ALL_COLUMNS);
    case ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS:
        if (count != 2 * s_gradientPolynomialTerms)
            return false;
        // The two passes write separate columns. The count checked above is enough for both, so
        // the second cannot refuse after the first has written.
        return computeGradientTable(table, width, height, record, GRADIENT_EVEN_COLUMNS) &&
               computeGradientTable(table, width, height, record, GRADIENT_ODD_COLUMNS);
    default:
        return false;
    }
}

} // namespace Kestravion::Calc
