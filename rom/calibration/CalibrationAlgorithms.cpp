// Names and stored-byte conversions of the calibration algorithm ids.
#include "rom/calibration/CalibrationAlgorithms.h"

#include "rom/records/EnumNames.h"

#include <array>

namespace Kestravion::ROM {

namespace {

// Names the calibration algorithm ids in text and turns stored bytes back into ids, with one
// constexpr table per enumeration. Each stream operator hands its table to writeEnumName, and the
// enum_cast specialisation for the same enumeration hands that table to enumFromNumber. Printing
// and reading thus share one list, and a new id needs a row here as well as its enumerator.
constexpr std::array<EnumName<TemperatureAlgorithmID>, 6> s_temperatureNames{{
        {TEMP_NONE, "TEMP_NONE", {}},
        {TEMP_ONE_FACTOR, "TEMP_ONE_FACTOR", {}},
        {TEMP_TWO_FACTORS, "TEMP_TWO_FACTORS", {}},
        {TEMP_N_FACTORS, "TEMP_N_FACTORS", {}},
        {TEMP_SMOOTHING_FACTORS, "TEMP_SMOOTHING_FACTORS", {}},
        {TEMP_INVALID, "TEMP_INVALID", {}},
}};

constexpr std::array<EnumName<CyclicErrorAlgorithmID>, 4> s_cyclicErrorNames{{
        {CYCLIC_ERROR_NONE, "CYCLIC_ERROR_NONE", {}},
        {CYCLIC_ERROR_C2S2C4S4, "CYCLIC_ERROR_C2S2C4S4", {}},
        {CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, "CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL", {}},
        {CYCLIC_ERROR_INVALID, "CYCLIC_ERROR_INVALID", {}},
}};

constexpr std::array<EnumName<GradientDistortionAlgorithmID>, 4> s_gradientDistortionNames{{
        {GRADIENT_DISTORTION_NONE, "GRADIENT_DISTORTION_NONE", {}},
        {GRADIENT_DISTORTION_POLY55, "GRADIENT_DISTORTION_POLY55", {}},
        {GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, "GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS", {}},
        {GRADIENT_DISTORTION_INVALID, "GRADIENT_DISTORTION_INVALID", {}},
}};

} // namespace

std::ostream& operator<<(std::ostream& stream, TemperatureAlgorithmID algorithm)
{
    return writeEnumName(stream, s_temperatureNames, algorithm);
}

std::ostream& operator<<(std::ostream& stream, CyclicErrorAlgorithmID algorithm)
{
    return writeEnumName(stream, s_cyclicErrorNames, algorithm);
}

std::ostream& operator<<(std::ostream& stream, GradientDistortionAlgorithmID algorithm)
{
    return writeEnumName(stream, s_gradientDistortionNames, algorithm);
}

} // namespace Kestravion::ROM

namespace Kestravion {

// The specialisations stand in Kestravion and not in ROM, because an explicit specialisation must
// be declared in a namespace that encloses its primary template. Byte 4 gives
// TEMP_SMOOTHING_FACTORS; byte 5 gives TEMP_INVALID.
template <>
ROM::TemperatureAlgorithmID enum_cast<ROM::TemperatureAlgorithmID, unsigned char>(unsigned char value)
{
    return ROM::enumFromNumber<ROM::TemperatureAlgorithmID>(ROM::s_temperatureNames, value);
}

// Byte 2 is the highest with an algorithm here; 3 gives CYCLIC_ERROR_INVALID.
template <>
ROM::CyclicErrorAlgorithmID enum_cast<ROM::CyclicErrorAlgorithmID, unsigned char>(unsigned char value)
{
    return ROM::enumFromNumber<ROM::CyclicErrorAlgorithmID>(ROM::s_cyclicErrorNames, value);
}

// Byte 255 also ends as GRADIENT_DISTORTION_INVALID: it arrives as 255, not as -1, and has no
// algorithm of that number.
template <>
ROM::GradientDistortionAlgorithmID
enum_cast<ROM::GradientDistortionAlgorithmID, unsigned char>(unsigned char value)
{
    return ROM::enumFromNumber<ROM::GradientDistortionAlgorithmID>(ROM::s_gradientDistortionNames, value);
}

} // namespace Kestravion
