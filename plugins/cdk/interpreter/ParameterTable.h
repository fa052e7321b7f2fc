// The parameter table both interpreter libraries share (access mode and unit of each parameter), the ranges
// their parameters offer, and the hardware test that decides which library drives a board set.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugin-framework/configurations/ParameterRangeInternal.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugins/cdk/interpreter/SensorDescription.h"

#include <array>
#include <initializer_list>

namespace Kestravion {

struct ParameterRow
{
    ParameterType type;
    ParameterAccessMode access;
    ParameterUnitType unit;
};

// Parameters 0 to 15, by id; PARAMETER_TYPE_CAMERA_MODE is no interpreter's.
inline constexpr std::array<ParameterRow, 16> s_parameterRows{{
        {PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, ACCESS_MODE_WRITE_ONLY, UNIT_TYPE_PERCENT},
        {PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, ACCESS_MODE_WRITE_ONLY, UNIT_TYPE_PERCENT},
        {PARAMETER_TYPE_MIXING_VOLTAGE, ACCESS_MODE_WRITE_ONLY, UNIT_TYPE_PERCENT},
        {PARAMETER_TYPE_FRAME_RATE, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_MICRO_FRAME_NUMBER, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_INTEGRATION_TIME, ACCESS_MODE_READ_WRITE, UNIT_TYPE_MILLISECONDS},
        {PARAMETER_TYPE_MODULATION_FREQUENCY, ACCESS_MODE_READ_WRITE, UNIT_TYPE_MEGAHERTZ},
        {PARAMETER_TYPE_DEALIASING_ON, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_DEALIASING_FREQUENCY, ACCESS_MODE_READ_WRITE, UNIT_TYPE_MEGAHERTZ},
        {PARAMETER_TYPE_MIXING_SIGNALS_MODE, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_ILLUMINATION_MODE, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_RAW_OUTPUT_MODE, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_RANGE, ACCESS_MODE_READ_ONLY, UNIT_TYPE_METERS},
        {PARAMETER_TYPE_REGION_OF_INTEREST, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_STREAM_ENABLE, ACCESS_MODE_READ_WRITE, UNIT_TYPE_NONE},
        {PARAMETER_TYPE_NATIVE_FRAME_FORMAT, ACCESS_MODE_READ_ONLY, UNIT_TYPE_NONE},
}};

consteval bool parameterRowsInIdOrder()
{
    for (std::size_t i = 0; i < s_parameterRows.size(); ++i) {
        if (s_parameterRows[i].type != static_cast<ParameterType>(i))
            return false;
    }
    return true;
}
static_assert(parameterRowsInIdOrder());

// The ranges the parameters hand out; each a new record the caller holds.
Utils::SmartPtr<ParameterRangeBaseInternal> makeFloatRange(float min, float max, float step);
Utils::SmartPtr<ParameterRangeBaseInternal> makeIntSet(std::initializer_list<int> values);
// x 0..303 step 16, y 0..239, width 16..320 step 16, height 1..240.
Utils::SmartPtr<ParameterRangeBaseInternal> makeRegionRange();

// Whether a library described by match drives the board set: the CDK board's USB ids, the controller
// firmware, and the controller and sensor boards' identification.
bool matchesHardware(const HardwareMatch& match, const HardwareIDs& ids,
                     const HardwareVersionInternal& version);

} // namespace Kestravion
