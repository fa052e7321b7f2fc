// The range parameter: half the speed of light over the frequency, or over the frequencies' common divisor.
#include "plugins/cdk/interpreter/SharedParameters.h"

#include "foundation/messages/StringUtils.h"

namespace Kestravion {

ErrorCode RangeParameter::read(RegisterAccess* access, float* metres)
{
    TICDKParameterInterpreter& interpreter = *access->interpreter;
    float modulation = 0.0f;
    bool dealiasing = false;
    if (const ErrorCode result = interpreter.readParameter(PARAMETER_TYPE_MODULATION_FREQUENCY, &modulation);
        result != ERROR_CODE_OK)
        return result;
    if (const ErrorCode result = interpreter.readParameter(PARAMETER_TYPE_DEALIASING_ON, &dealiasing);
        result != ERROR_CODE_OK)
        return result;
    int32_t modulationHertz = 0;
    if (toWholeHertz(modulation, &modulationHertz) != ERROR_CODE_OK)
        return ERROR_CODE_OUT_OF_RANGE;
    if (!dealiasing) {
        *metres = s_halfSpeedOfLight / (1000000.0f * modulation);
        return ERROR_CODE_OK;
    }
    float second = 0.0f;
    if (const ErrorCode result = interpreter.readParameter(PARAMETER_TYPE_DEALIASING_FREQUENCY, &second);
        result != ERROR_CODE_OK)
        return result;
    int32_t secondHertz = 0;
    if (toWholeHertz(second, &secondHertz) != ERROR_CODE_OK)
        return ERROR_CODE_OUT_OF_RANGE;
    *metres = s_halfSpeedOfLight / static_cast<float>(Utils::gcd(modulationHertz, secondHertz));
    return ERROR_CODE_OK;
}

} // namespace Kestravion
