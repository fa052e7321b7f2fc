// The conversions of the sensor arithmetic: float to register values without undefined behaviour, and the
// fixed-point forms of the calibration registers.
#pragma once

#include "plugin-framework/configurations/ParameterTypes.h"

#include <cstdint>

namespace Kestravion {

// The sensor's "to unsigned": truncation toward zero; a negative value gives the two's-complement pattern of
// its truncation (which a following field write refuses as above the field's mask); infinities and NaN give
// 0. A finite value whose truncation 32 bits cannot hold (at or above 2^32, below -2^31) is refused with
// ERROR_CODE_OUT_OF_RANGE and *result is left alone.
ErrorCode toUnsigned(float value, uint32_t* result);

// Truncation toward zero to a signed 32-bit integer; ERROR_CODE_OUT_OF_RANGE for NaN, infinities and values
// outside the int range.
ErrorCode toSigned(float value, int32_t* result);

// A frequency in MHz as whole hertz, for a common divisor: ERROR_CODE_OUT_OF_RANGE unless it truncates to a
// positive int (0 Hz, NaN and negative frequencies have none).
ErrorCode toWholeHertz(float megahertz, int32_t* hertz);

// Bits 3 to 14 of a 16-bit phase offset (an arithmetic shift by 3, kept to 12 bits).
uint32_t toRegister12(int16_t value);
// The 12-bit field sign-extended and multiplied by 8.
int16_t fromRegister12(uint32_t field);
// 2 * value rounded half away from zero, as a 17-bit two's-complement field; ERROR_CODE_OUT_OF_RANGE when
// the doubled value cannot be converted (see toUnsigned).
ErrorCode toRegister17Half(float value, uint32_t* field);
// The low 17 bits sign-extended, times 0.5.
float fromRegister17Half(uint32_t field);

} // namespace Kestravion
