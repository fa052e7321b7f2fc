// The algorithm ids of the calibration records: temperature compensation, cyclic error, gradient distortion.
#pragma once

#include "foundation/messages/EnumCast.h"

#include <cstdint>
#include <ostream>

namespace Kestravion::ROM {

enum TemperatureAlgorithmID : int32_t
{
    TEMP_INVALID = -1,
    TEMP_NONE = 0,
    TEMP_ONE_FACTOR = 1,
    TEMP_TWO_FACTORS = 2,
    TEMP_N_FACTORS = 3,
    TEMP_SMOOTHING_FACTORS = 4,
};

enum CyclicErrorAlgorithmID : int32_t
{
    CYCLIC_ERROR_INVALID = -1,
    CYCLIC_ERROR_NONE = 0,
    CYCLIC_ERROR_C2S2C4S4 = 1,
    CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL = 2,
};

enum GradientDistortionAlgorithmID : int32_t
{
    GRADIENT_DISTORTION_INVALID = -1,
    GRADIENT_DISTORTION_NONE = 0,
    GRADIENT_DISTORTION_POLY55 = 1,                    // 21 coefficients
    GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS = 2, // 42 coefficients
};

// The name of the value; a value outside the enumeration prints nothing.
std::ostream& operator<<(std::ostream& stream, TemperatureAlgorithmID algorithm);
std::ostream& operator<<(std::ostream& stream, CyclicErrorAlgorithmID algorithm);
std::ostream& operator<<(std::ostream& stream, GradientDistortionAlgorithmID algorithm);

} // namespace Kestravion::ROM

namespace Kestravion {

// A stored byte from 0 to the highest valid value maps to the algorithm of that number; any other to -1.
template <>
ROM::TemperatureAlgorithmID enum_cast<ROM::TemperatureAlgorithmID, unsigned char>(unsigned char value);
template <>
ROM::CyclicErrorAlgorithmID enum_cast<ROM::CyclicErrorAlgorithmID, unsigned char>(unsigned char value);
template <>
ROM::GradientDistortionAlgorithmID
enum_cast<ROM::GradientDistortionAlgorithmID, unsigned char>(unsigned char value);

} // namespace Kestravion
