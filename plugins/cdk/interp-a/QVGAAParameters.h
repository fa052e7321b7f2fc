// The sixteen parameters of the QVGA-A sensor and the field numbers they and the calibration use.
#pragma once

#include "plugins/cdk/interpreter/SharedParameters.h"

namespace Kestravion {

// Ties the shared parameter templates to one sensor's field numbers and declares the parameters
// that need register arithmetic of their own. The numbers here are the first column of the
// register table, so the two must change together. Classes with an empty body inherit their
// behaviour and are set up through template arguments, while the other five override write, read
// and getRange. None of them declares a data member: the overrides work on the registers through
// the RegisterAccess passed in, and the two frequencies share the PLL fields there.
inline constexpr SensorFields s_qvgaAFields{
        .clock = 245,
        .microFrames = 478,
        .framePeriod = 501,
        .periodCleared = 178,
        .rawSelector = 280,
        .dealiasingEnable = 238,
        .integrationDuty = 373,
        .firstRow = 447,
        .lastRow = 197,
        .firstColumnPair = 451,
        .lastColumnPair = 453,
        .phaseOffsetDisable = 397,
        .phaseOffset1 = 243,
        .phaseOffset2 = 446,
        .temperatureDisable = 151,
        .illuminationReference = 286,
        .sensorReference = 384,
        .coefficient0 = 363,
        .coefficient0Copy = 367,
        .coefficient1 = 366,
        .coefficient1Copy = 368,
        .scalingOff = 341,
        .modulationTerm = 386,
        .dealiasingTerm = 255,
        .scalingShift = 289,
};

// The left, right and mixing voltages share one template and differ in the parameter type and the
// number after it.
class LeftIlluminationVoltage_QVGA_A final
    : public VoltageParameter<PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, 0x2A>
{};
class RightIlluminationVoltage_QVGA_A final
    : public VoltageParameter<PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, 0x2B>
{};
class MixingVoltage_QVGA_A final : public VoltageParameter<PARAMETER_TYPE_MIXING_VOLTAGE, 0x28>
{};
class FrameRate_QVGA_A final : public FrameRateParameter<s_qvgaAFields>
{};
class MicroFrameNumber_QVGA_A final : public MicroFrameNumberParameter<s_qvgaAFields>
{};
class IntegrationTime_QVGA_A final : public IntegrationTimeParameter<s_qvgaAFields>
{};
class DealiasingOn_QVGA_A final
    : public SwitchParameter<PARAMETER_TYPE_DEALIASING_ON, s_qvgaAFields.dealiasingEnable>
{};
class RegionOfInterest_QVGA_A final : public RegionOfInterestParameter<s_qvgaAFields>
{};
class Range_QVGA_A final : public RangeParameter
{};
// 72 is the stream enable row of the register table, given directly and not through s_qvgaAFields.
class StreamEnable_QVGA_A final : public SwitchParameter<PARAMETER_TYPE_STREAM_ENABLE, 72>
{};
class NativeFrameFormat_QVGA_A final : public NativeFrameFormatParameter
{};

// The PLL multiplier M, pre-divider P and divider D whose M × C / (3 × P × D) is closest to the frequency.
class ModulationFrequency_QVGA_A final : public TableParameter<float, PARAMETER_TYPE_MODULATION_FREQUENCY>
{
public:
    // A negative frequency is ERROR_CODE_OUT_OF_RANGE and writes nothing; one the dividers cannot reach
    // writes zeros.
    ErrorCode write(RegisterAccess* access, float megahertz) override;
    // Gives 0.0 while P or D is 0, as after a write that found no dividers.
    ErrorCode read(RegisterAccess* access, float* megahertz) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

// A second divider D2 on the modulation PLL and the unwrapping factors a', b' and k.
class DealiasingFrequency_QVGA_A final : public TableParameter<float, PARAMETER_TYPE_DEALIASING_FREQUENCY>
{
public:
    // Needs the modulation frequency in place first, because it reads back M, P and D. It returns
    // ERROR_CODE_OUT_OF_RANGE and writes nothing when no usable divider, common divisor or factor
    // k exists.
    ErrorCode write(RegisterAccess* access, float megahertz) override;
    // Depends on the modulation PLL's M and P, so a modulation write can change the result.
    ErrorCode read(RegisterAccess* access, float* megahertz) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

// Modes 0 to 3 are held in three one-bit fields, of which write sets at most one.
class MixingSignalsMode_QVGA_A final : public TableParameter<int, PARAMETER_TYPE_MIXING_SIGNALS_MODE>
{
public:
    ErrorCode write(RegisterAccess* access, int mode) override;
    ErrorCode read(RegisterAccess* access, int* mode) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

// Mode 0 or 1 goes unchanged into a single one-bit field.
class IlluminationMode_QVGA_A final : public TableParameter<int, PARAMETER_TYPE_ILLUMINATION_MODE>
{
public:
    ErrorCode write(RegisterAccess* access, int mode) override;
    ErrorCode read(RegisterAccess* access, int* mode) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

// Modes 1 to 4 each stand for a fixed set of three field values. Mode 0 cannot be written, and
// read stores it together with ERROR_CODE_INVALID_ARGUMENT when the fields match none of them.
class RawOutputMode_QVGA_A final : public TableParameter<int, PARAMETER_TYPE_RAW_OUTPUT_MODE>
{
public:
    ErrorCode write(RegisterAccess* access, int mode) override;
    ErrorCode read(RegisterAccess* access, int* mode) override;
    ErrorCode getRange(RegisterAccess* access,
                       Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override;
};

// The sixteen objects, one per parameter 0 to 15.
ParameterMap makeQVGAAParameters();

} // namespace Kestravion
