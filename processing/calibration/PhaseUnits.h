// Constants of the pipeline's phase unit (1/32768 turn) that the calibration code converts radians with.
#pragma once

namespace Kestravion::Calc {

// 2 * pi as the single-precision constant the conversions use.
constexpr float s_twoPiFloat = 6.2831855F;
// 16384 / pi: phase units a radian.
constexpr float s_phaseUnitsPerRadian = 5215.18896F;

} // namespace Kestravion::Calc
