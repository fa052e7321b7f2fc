// The sixteen parameters of the QVGA-D sensor, the field numbers they and the calibration use, and the PLL
// search both its frequencies share.
#pragma once

#include "plugins/cdk/interpreter/SharedParameters.h"

namespace Kestravion {

inline constexpr SensorFields s_qvgaDFields{
        .clock = 37,
        .microFrames = 1,
        .framePeriod = 3,
        .periodCleared = 196,
        .rawSelector = 52,
        .dealiasingEnable = 108,
        .integrationDuty = 184,
        .firstRow = 23,
        .lastRow = 8,
        .firstColumnPair = 127,
        .lastColumnPair = 45,
        .phaseOffsetDisable = 153,
        .phaseOffset1 = 215,
        .phaseOffset2 = 57,
        .temperatureDisable = 190,
        .illuminationReference = 167,
        .sensorReference = 46,
        .coefficient0 = 105,
        .coefficient0Copy = 145,
        .coefficient1 = 144,
        .coefficient1Copy = 49,
        .scalingOff = 199,
        .modulationTerm = 89,
        .dealiasingTerm = 96,
        .scalingShift = 77,
};

// The largest values of a PLL's pre-divider, multiplier and post-divider fields.
struct PllLimits
{
    uint32_t preDivider;
    uint32_t multiplier;
    uint32_t postDivider;
};

struct PllSettings
{
    uint32_t preDivider;
    uint32_t multiplier;
    uint32_t postDivider;
};

// Whether megahertz lies in the band the post-divider can reach: 300 / (largest post-divider × n) to 600 / n.
bool pllReaches(float megahertz, uint32_t subFrames, uint32_t largestPostDivider);

// The settings whose clock × m / (2 × n × a × c) is closest to megahertz, the first of equally close ones by
// ascending post-divider, then pre-divider; ERROR_CODE_OUT_OF_RANGE when the band or the limits leave none.
ErrorCode searchPllSettings(float megahertz, uint32_t clock, uint32_t subFrames, const PllLimits& limits,
                            PllSettings* settings);

class LeftIlluminationVoltage_QVGA_D final
    : public VoltageParameter<PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, 0x2A>
{};
class RightIlluminationVoltage_QVGA_D final
    : public VoltageParameter<PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, 0x2B>
{};
class MixingVoltage_QVGA_D final : public VoltageParameter<PARAMETER_TYPE_MIXING_VOLTAGE, 0x28>
{};
class FrameRate_QVGA_D final : public FrameRateParameter<s_qvgaDFields>
{};
class MicroFrameNumber_QVGA_D final : public MicroFrameNumberParameter<s_qvgaDFields>
{};
class IntegrationTime_QVGA_D final : public IntegrationTimeParameter<s_qvgaDFields>
{};
class DealiasingOn_QVGA_D final
    : public SwitchParameter<PARAMETER_TYPE_DEALIASING_ON, s_qvgaDFields.dealiasingEnable>
{};
class RegionOfInterest_QVGA_D final : public RegionOfInterestParameter<s_qvgaDFields>
{};
class Range_QVGA_D final : public RangeParameter
{};
class NativeFrameFormat_QVGA_D final : public NativeFrameFormatParameter
{};

// The modulation PLL (multiplier, pre-divider, post-divider) for the interpreter's sub-frame count.
class ModulationFrequency_QVGA_D final : public TableParameter<float, PARAMETER_TYPE_MODULATION_FREQUENCY>
{
public:
    ErrorCode write(RegisterAccess* access, float megahertz) override;
    ErrorCode read(RegisterAccess* access, float* megahertz) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

// The dealiasing PLL and the unwrapping factors q, r and k relating it to the modulation frequency read back.
// A modulation frequency without whole hertz (0, NaN) has no common divisor: ERROR_CODE_OUT_OF_RANGE.
class DealiasingFrequency_QVGA_D final : public TableParameter<float, PARAMETER_TYPE_DEALIASING_FREQUENCY>
{
public:
    ErrorCode write(RegisterAccess* access, float megahertz) override;
    ErrorCode read(RegisterAccess* access, float* megahertz) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

class MixingSignalsMode_QVGA_D final : public TableParameter<int, PARAMETER_TYPE_MIXING_SIGNALS_MODE>
{
public:
    ErrorCode write(RegisterAccess* access, int mode) override;
    ErrorCode read(RegisterAccess* access, int* mode) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

class IlluminationMode_QVGA_D final : public TableParameter<int, PARAMETER_TYPE_ILLUMINATION_MODE>
{
public:
    ErrorCode write(RegisterAccess* access, int mode) override;
    ErrorCode read(RegisterAccess* access, int* mode) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

class RawOutputMode_QVGA_D final : public TableParameter<int, PARAMETER_TYPE_RAW_OUTPUT_MODE>
{
public:
    ErrorCode write(RegisterAccess* access, int mode) override;
    ErrorCode read(RegisterAccess* access, int* mode) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

// The stream switch byte (0xFE on, 0xFF off) to register 3 of I2C device 0x21, then the sensor's field.
class StreamEnable_QVGA_D final : public SwitchParameter<PARAMETER_TYPE_STREAM_ENABLE, 22>
{
public:
    // The field is not written when the byte's transfer fails.
    ErrorCode write(RegisterAccess* access, bool on) override;
};

ParameterMap makeQVGADParameters();

} // namespace Kestravion
