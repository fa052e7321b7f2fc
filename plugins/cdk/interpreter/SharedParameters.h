// The parameter classes whose conversions both sensors share, each over the sensor's field numbers; the
// libraries name them with their own suffix.
#pragma once

#include "plugins/cdk/interpreter/FieldAccess.h"
#include "plugins/cdk/interpreter/ParameterInternal.h"
#include "plugins/cdk/interpreter/ParameterTable.h"
#include "plugins/cdk/interpreter/SensorArithmetic.h"
#include "plugins/cdk/interpreter/SensorDescription.h"
#include "plugins/cdk/interpreter/TICDKParameterInterpreter.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Kestravion {

// A parameter whose access mode and unit come from the shared table; without a range unless it says so.
template <typename T, ParameterType type>
class TableParameter : public Parameter<T>
{
public:
    TableParameter()
        : Parameter<T>(type)
    {}

    ParameterUnitType getUnitType() const override { return s_parameterRows[type].unit; }
    ParameterAccessMode getAccessMode() const override { return s_parameterRows[type].access; }
    ErrorCode getRange(RegisterAccess*, Utils::SmartPtr<ParameterRangeBaseInternal>*) const override
    {
        return ERROR_CODE_NOT_SUPPORTED;
    }
};

// Half the speed of light in metres per second, as a float.
inline constexpr float s_halfSpeedOfLight = 149896224.0f;
// FrameFormat QVGA.
inline constexpr int s_nativeFrameFormat = 4;
inline constexpr uint32_t s_voltageRegister = 0x11;
// The raw output selector value that doubles the frame period.
inline constexpr uint32_t s_doublingSelector = 15;

// A voltage, in percent of full scale, sent as one byte to its device; write-only.
template <ParameterType type, uint16_t device>
class VoltageParameter : public TableParameter<float, type>
{
public:
    ErrorCode write(RegisterAccess* access, float percent) override
    {
        if (!(percent >= 0.0f && percent <= 100.0f))
            return ERROR_CODE_OUT_OF_RANGE;
        uint32_t level = 0;
        toUnsigned(percent * 255.0f / 100.0f, &level);
        return writeDeviceByte(access, device, s_voltageRegister, static_cast<unsigned char>(level & 0xFF));
    }
    ErrorCode read(RegisterAccess*, float*) override { return ERROR_CODE_NOT_SUPPORTED; }
    ErrorCode getRange(RegisterAccess*, Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override
    {
        *range =
                makeFloatRange(0.0f, 100.0f, type == PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE ? 0.1f : 0.01f);
        return ERROR_CODE_OK;
    }
};

// Frames per second: the frame period in clock cycles for the interpreter's sub-frame count.
template <const SensorFields& fields>
class FrameRateParameter : public TableParameter<float, PARAMETER_TYPE_FRAME_RATE>
{
public:
    ErrorCode write(RegisterAccess* access, float fps) override
    {
        const auto subFrames = static_cast<uint32_t>(access->interpreter->getSubFrameCount());
        if (fps < 0.0f)
            return ERROR_CODE_OUT_OF_RANGE;
        uint32_t clock = 0;
        uint32_t microFrames = 0;
        uint32_t selector = 0;
        if (const ErrorCode result = readFields(access, {{fields.clock, &clock},
                                                         {fields.microFrames, &microFrames},
                                                         {fields.rawSelector, &selector}});
            result != ERROR_CODE_OK)
            return result;
        uint32_t period = 0;
        const float divisor = static_cast<float>(subFrames * microFrames) * fps;
        if (toUnsigned(static_cast<float>(clock) * 1000000.0f / divisor, &period) != ERROR_CODE_OK)
            return ERROR_CODE_OUT_OF_RANGE;
        if (selector == s_doublingSelector)
            period *= 2;
        return writeFields(access, {{fields.framePeriod, period}, {fields.periodCleared, 0}});
    }
    ErrorCode read(RegisterAccess* access, float* fps) override
    {
        uint32_t clock = 0;
        uint32_t microFrames = 0;
        uint32_t dealiasing = 0;
        uint32_t period = 0;
        uint32_t selector = 0;
        if (const ErrorCode result = readFields(access, {{fields.clock, &clock},
                                                         {fields.microFrames, &microFrames},
                                                         {fields.dealiasingEnable, &dealiasing},
                                                         {fields.framePeriod, &period},
                                                         {fields.rawSelector, &selector}});
            result != ERROR_CODE_OK)
            return result;
        const uint32_t subFrames = dealiasing == 1 ? 6 : 4;
        const uint32_t periodDivisor = selector == s_doublingSelector ? 2 : 1;
        const uint32_t cycles = subFrames * microFrames * (period / periodDivisor);
        *fps = static_cast<float>(clock) * 1000000.0f / static_cast<float>(cycles);
        return ERROR_CODE_OK;
    }
    ErrorCode getRange(RegisterAccess*, Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override
    {
        *range = makeFloatRange(0.0f, 60.0f, 0.01f);
        return ERROR_CODE_OK;
    }
};

template <const SensorFields& fields>
class MicroFrameNumberParameter : public TableParameter<int, PARAMETER_TYPE_MICRO_FRAME_NUMBER>
{
public:
    // The parameter's own set decides what is written.
    ErrorCode write(RegisterAccess* access, int count) override
    {
        if (std::find(s_counts.begin(), s_counts.end(), count) == s_counts.end())
            return ERROR_CODE_OUT_OF_RANGE;
        return access->interpreter->writeRegisterField(fields.microFrames, static_cast<uint32_t>(count));
    }
    ErrorCode read(RegisterAccess* access, int* count) override
    {
        uint32_t value = 0;
        const ErrorCode result = access->interpreter->readRegisterField(fields.microFrames, &value);
        if (result == ERROR_CODE_OK)
            *count = static_cast<int>(value);
        return result;
    }
    ErrorCode getRange(RegisterAccess*, Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override
    {
        *range = makeIntSet({s_counts[0], s_counts[1], s_counts[2], s_counts[3]});
        return ERROR_CODE_OK;
    }

private:
    static constexpr std::array<int, 4> s_counts{1, 2, 4, 8};
};

// Milliseconds of integration in each micro-frame, as a share of the frame period.
template <const SensorFields& fields>
class IntegrationTimeParameter : public TableParameter<float, PARAMETER_TYPE_INTEGRATION_TIME>
{
public:
    ErrorCode write(RegisterAccess* access, float milliseconds) override
    {
        float fps = 0.0f;
        int microFrames = 0;
        if (const ErrorCode result = timing(access, &fps, &microFrames); result != ERROR_CODE_OK)
            return result;
        const float period = 1000.0f / fps;
        if (static_cast<float>(microFrames) * milliseconds > period)
            return ERROR_CODE_OUT_OF_RANGE;
        uint32_t max = 0;
        if (const ErrorCode result = access->interpreter->getRegisterFieldMax(fields.integrationDuty, &max);
            result != ERROR_CODE_OK)
            return result;
        uint32_t duty = 0;
        if (toUnsigned(static_cast<float>(max) * milliseconds * static_cast<float>(microFrames) / period,
                       &duty) != ERROR_CODE_OK)
            return ERROR_CODE_OUT_OF_RANGE;
        return access->interpreter->writeRegisterField(fields.integrationDuty, duty);
    }
    ErrorCode read(RegisterAccess* access, float* milliseconds) override
    {
        float fps = 0.0f;
        int microFrames = 0;
        uint32_t duty = 0;
        uint32_t max = 0;
        if (const ErrorCode result = timing(access, &fps, &microFrames); result != ERROR_CODE_OK)
            return result;
        if (const ErrorCode result = access->interpreter->readRegisterField(fields.integrationDuty, &duty);
            result != ERROR_CODE_OK)
            return result;
        if (const ErrorCode result = access->interpreter->getRegisterFieldMax(fields.integrationDuty, &max);
            result != ERROR_CODE_OK)
            return result;
        *milliseconds = (static_cast<float>(duty) * (1000.0f / fps)) /
                        (static_cast<float>(max) * static_cast<float>(microFrames));
        return ERROR_CODE_OK;
    }
    ErrorCode getRange(RegisterAccess*, Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override
    {
        *range = makeFloatRange(0.0f, 0.5f, 0.0000001f);
        return ERROR_CODE_OK;
    }

private:
    static ErrorCode timing(RegisterAccess* access, float* fps, int* microFrames)
    {
        if (const ErrorCode result = access->interpreter->readParameter(PARAMETER_TYPE_FRAME_RATE, fps);
            result != ERROR_CODE_OK)
            return result;
        return access->interpreter->readParameter(PARAMETER_TYPE_MICRO_FRAME_NUMBER, microFrames);
    }
};

// A one-bit switch: written 1 or 0, read as true when 1.
template <ParameterType type, uint32_t field>
class SwitchParameter : public TableParameter<bool, type>
{
public:
    ErrorCode write(RegisterAccess* access, bool on) override
    {
        return access->interpreter->writeRegisterField(field, on ? 1 : 0);
    }
    ErrorCode read(RegisterAccess* access, bool* on) override
    {
        uint32_t value = 0;
        const ErrorCode result = access->interpreter->readRegisterField(field, &value);
        if (result == ERROR_CODE_OK)
            *on = value == 1;
        return result;
    }
};

// Rows and column pairs of the sensor image; a width reads back rounded down to a multiple of 8.
template <const SensorFields& fields>
class RegionOfInterestParameter
    : public TableParameter<RegionOfInterestInternal, PARAMETER_TYPE_REGION_OF_INTEREST>
{
public:
    ErrorCode write(RegisterAccess* access, const RegionOfInterestInternal& region) override
    {
        if (region.height < 0 || region.width < 0 || region.x < 0 || region.y < 0)
            return ERROR_CODE_OUT_OF_RANGE;
        // Unsigned arithmetic: a sum past the int range wraps instead of overflowing.
        const auto x = static_cast<uint32_t>(region.x);
        const auto y = static_cast<uint32_t>(region.y);
        return writeFields(access, {{fields.firstRow, y},
                                    {fields.lastRow, (y + static_cast<uint32_t>(region.height) - 1) & 0xFFFF},
                                    {fields.firstColumnPair, x / 2},
                                    {fields.lastColumnPair,
                                     ((x >> 1) + (static_cast<uint32_t>(region.width) >> 1) - 1) & 0xFFFF}});
    }
    ErrorCode read(RegisterAccess* access, RegionOfInterestInternal* region) override
    {
        uint32_t firstRow = 0;
        uint32_t firstPair = 0;
        uint32_t lastPair = 0;
        uint32_t lastRow = 0;
        if (const ErrorCode result = readFields(access, {{fields.firstRow, &firstRow},
                                                         {fields.firstColumnPair, &firstPair},
                                                         {fields.lastColumnPair, &lastPair},
                                                         {fields.lastRow, &lastRow}});
            result != ERROR_CODE_OK)
            return result;
        // Fields are at most 8 bits wide, so the int arithmetic cannot overflow.
        const int width = 2 * (static_cast<int>(lastPair) + 1) - 2 * static_cast<int>(firstPair);
        region->x = 2 * static_cast<int>(firstPair);
        region->y = static_cast<int>(firstRow);
        region->width = width - width % 8;
        region->height = static_cast<int>(lastRow) + 1 - static_cast<int>(firstRow);
        return ERROR_CODE_OK;
    }
    ErrorCode getRange(RegisterAccess*, Utils::SmartPtr<ParameterRangeBaseInternal>* range) const override
    {
        *range = makeRegionRange();
        return ERROR_CODE_OK;
    }
};

// The unambiguous range in metres, from the frequencies read back; read-only. A frequency without whole
// hertz (0, NaN, negative) has no range and gives ERROR_CODE_OUT_OF_RANGE.
class RangeParameter : public TableParameter<float, PARAMETER_TYPE_RANGE>
{
public:
    ErrorCode write(RegisterAccess*, float) override { return ERROR_CODE_NOT_SUPPORTED; }
    ErrorCode read(RegisterAccess* access, float* metres) override;
};

class NativeFrameFormatParameter : public TableParameter<int, PARAMETER_TYPE_NATIVE_FRAME_FORMAT>
{
public:
    ErrorCode write(RegisterAccess*, int) override { return ERROR_CODE_NOT_SUPPORTED; }
    ErrorCode read(RegisterAccess*, int* format) override
    {
        *format = s_nativeFrameFormat;
        return ERROR_CODE_OK;
    }
};

// The unsigned 32-bit numbers the frequency conversions divide: 0 for a missing factor gives the float
// result of the division, as the sensor's arithmetic does.
inline float fieldQuotient(uint32_t numerator, uint32_t denominator)
{
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

// A parameter map holding one new object of each class, under its parameter.
template <typename... Parameters>
ParameterMap makeParameterMap()
{
    ParameterMap parameters;
    parameters.reserve(sizeof...(Parameters));
    const auto add = [&parameters](std::unique_ptr<ParameterInternal> parameter) {
        const ParameterType type = parameter->getType();
        parameters.emplace(type, std::move(parameter));
    };
    (add(std::make_unique<Parameters>()), ...);
    return parameters;
}

} // namespace Kestravion
