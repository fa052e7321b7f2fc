// Gradient-distortion tables: per-pixel phase corrections evaluated from a calibration's fifth-order
// polynomial in the normalised pixel coordinates.
#pragma once

#include "rom/calibration/CalibrationRecords.h"

#include <cstdint>

namespace Kestravion::Calc {

// Which columns computeGradientTable writes, and from which 21 coefficients.
enum GradientColumns : int
{
    GRADIENT_ALL_COLUMNS = 0,  // every column, coefficients 0-20
    GRADIENT_EVEN_COLUMNS = 1, // columns 0, 2, 4, ..., coefficients 0-20
    GRADIENT_ODD_COLUMNS = 2,  // columns 1, 3, 5, ..., coefficients 21-41
};

constexpr std::size_t s_gradientPolynomialTerms = 21;

// A polynomial phase in radians brought into [-2*pi, 2*pi): values outside move by whole multiples of 4*pi.
// Not a number (and an infinity) gives not a number.
float wrapGradientPhase(float radians);

// Writes the columns' entries of table (width * height int16, row by row) from the record's coefficients:
// the phase in radians, wrapped, in units of 1/32768 turn, rounded half away from zero. A non-finite value
// gives 0. False, with table untouched, when the record holds too few coefficients for columns or columns is
// none of the three.
bool computeGradientTable(int16_t* table, int width, int height,
                          const ROM::GradientDistortionCorrectionData& record, int columns);

// Fills table from a POLY55 record (exactly 21 coefficients: every column) or a POLY55_LEFT_RIGHT_COLUMNS
// record (exactly 42: even columns from the first 21, odd ones from the rest). False, with table untouched,
// for any other algorithm or coefficient count.
bool buildGradientTable(int16_t* table, int width, int height,
                        const ROM::GradientDistortionCorrectionData& record);

} // namespace Kestravion::Calc
