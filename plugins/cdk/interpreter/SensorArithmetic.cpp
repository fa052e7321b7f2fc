// The float conversions and fixed-point forms of the sensor registers.
#include "plugins/cdk/interpreter/SensorArithmetic.h"

#include <cmath>

namespace Kestravion {
namespace {

constexpr float s_twoTo32 = 4294967296.0f;
constexpr float s_twoTo31 = 2147483648.0f;

// The low bits of a field of width bits, sign-extended.
int32_t signExtend(uint32_t field, unsigned width)
{
    const uint32_t mask = (uint32_t{1} << width) - 1;
    const uint32_t signBit = uint32_t{1} << (width - 1);
    const uint32_t value = field & mask;
    return (value & signBit) ? static_cast<int32_t>(value) - static_cast<int32_t>(mask) - 1
                             : static_cast<int32_t>(value);
}

} // namespace

ErrorCode toUnsigned(float value, uint32_t* result)
{
    if (!std::isfinite(value)) {
        *result = 0;
        return ERROR_CODE_OK;
    }
    const float truncated = std::trunc(value);
    if (truncated >= s_twoTo32 || truncated < -s_twoTo31)
        return ERROR_CODE_OUT_OF_RANGE;
    if (truncated >= 0.0f)
        *result = static_cast<uint32_t>(truncated);
    else
        *result = static_cast<uint32_t>(static_cast<int32_t>(truncated));
    return ERROR_CODE_OK;
}

ErrorCode toSigned(float value, int32_t* result)
{
    if (!std::isfinite(value))
        return ERROR_CODE_OUT_OF_RANGE;
    const float truncated = std::trunc(value);
    if (truncated >= s_twoTo31 || truncated < -s_twoTo31)
        return ERROR_CODE_OUT_OF_RANGE;
    *result = static_cast<int32_t>(truncated);
    return ERROR_CODE_OK;
}

ErrorCode toWholeHertz(float megahertz, int32_t* hertz)
{
    int32_t whole = 0;
    if (toSigned(1000000.0f * megahertz, &whole) != ERROR_CODE_OK || whole <= 0)
        return ERROR_CODE_OUT_OF_RANGE;
    *hertz = whole;
    return ERROR_CODE_OK;
}

uint32_t toRegister12(int16_t value)
{
    return static_cast<uint32_t>(value >> 3) & 0xFFF;
}

int16_t fromRegister12(uint32_t field)
{
    return static_cast<int16_t>(signExtend(field, 12) * 8);
}

ErrorCode toRegister17Half(float value, uint32_t* field)
{
    const float doubled = 2.0f * value;
    uint32_t rounded = 0;
    const ErrorCode result = toUnsigned(doubled + (doubled < 0.0f ? -0.5f : 0.5f), &rounded);
    if (result == ERROR_CODE_OK)
        *field = rounded & 0x1FFFF;
    return result;
}

float fromRegister17Half(uint32_t field)
{
    return static_cast<float>(signExtend(field, 17)) * 0.5f;
}

} // namespace Kestravion
