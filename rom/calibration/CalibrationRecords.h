// The calibration records of a depth configuration: phase offset, temperature calibration and compensation,
// cyclic-error and gradient-distortion corrections.
#pragma once

#include "rom/calibration/CalibrationAlgorithms.h"

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace Kestravion::ROM {

// Plain values; the depth processing interprets the numbers.

class PhaseOffset
{
public:
    PhaseOffset() = default;
    explicit PhaseOffset(int16_t offset)
        : value(offset)
    {}
    PhaseOffset(const PhaseOffset&) = default;
    PhaseOffset& operator=(const PhaseOffset&) = default;
    virtual ~PhaseOffset();

    int16_t value = 0;
};

class TemperatureCalibrationData
{
public:
    TemperatureCalibrationData() = default;
    explicit TemperatureCalibrationData(std::vector<float> calibrationValues)
        : values(std::move(calibrationValues))
    {}
    TemperatureCalibrationData(const TemperatureCalibrationData&) = default;
    TemperatureCalibrationData& operator=(const TemperatureCalibrationData&) = default;
    virtual ~TemperatureCalibrationData();

    std::vector<float> values;
};

// Not the record of the same name inside the temperature compensation of the older cameras.
class TemperatureCompensationData
{
public:
    TemperatureCompensationData() = default;
    TemperatureCompensationData(TemperatureAlgorithmID compensationAlgorithm,
                                std::vector<float> compensationParameters)
        : algorithm(compensationAlgorithm)
        , parameters(std::move(compensationParameters))
    {}
    TemperatureCompensationData(const TemperatureCompensationData&) = default;
    TemperatureCompensationData& operator=(const TemperatureCompensationData&) = default;
    virtual ~TemperatureCompensationData();

    TemperatureAlgorithmID algorithm = TEMP_NONE;
    std::vector<float> parameters;
};

class CyclicErrorCorrectionData
{
public:
    CyclicErrorCorrectionData() = default;
    CyclicErrorCorrectionData(CyclicErrorAlgorithmID correctionAlgorithm,
                              std::vector<float> correctionCoefficients);
    CyclicErrorCorrectionData(const CyclicErrorCorrectionData&) = default;
    CyclicErrorCorrectionData& operator=(const CyclicErrorCorrectionData&) = default;
    virtual ~CyclicErrorCorrectionData();

    static void swap(CyclicErrorCorrectionData& first, CyclicErrorCorrectionData& second);

    CyclicErrorAlgorithmID algorithm = CYCLIC_ERROR_NONE;
    std::vector<float> coefficients;
};

class GradientDistortionCorrectionData
{
public:
    // Bytes held elsewhere: never owned, serialised, printed or read from a ROM; copied and compared with the
    // record.
    using TableReference = std::pair<const uint8_t*, uint32_t>;

    GradientDistortionCorrectionData() = default;
    GradientDistortionCorrectionData(GradientDistortionAlgorithmID correctionAlgorithm,
                                     std::vector<float> correctionCoefficients);
    GradientDistortionCorrectionData(const GradientDistortionCorrectionData&) = default;
    GradientDistortionCorrectionData& operator=(const GradientDistortionCorrectionData&) = default;
    virtual ~GradientDistortionCorrectionData();

    // Equal algorithms, coefficients of equal length and value (a NaN is never equal), equal table
    // references.
    bool operator==(const GradientDistortionCorrectionData& other) const;

    static void swap(GradientDistortionCorrectionData& first, GradientDistortionCorrectionData& second);

    GradientDistortionAlgorithmID algorithm = GRADIENT_DISTORTION_NONE;
    std::vector<float> coefficients;
    TableReference tableReference{nullptr, 0};
};

// Text forms: the phase offset as a decimal number, the temperature calibration as its vector, the others as
// "<algorithm>,<vector>".
std::ostream& operator<<(std::ostream& stream, const PhaseOffset& record);
std::ostream& operator<<(std::ostream& stream, const TemperatureCalibrationData& record);
std::ostream& operator<<(std::ostream& stream, const TemperatureCompensationData& record);
std::ostream& operator<<(std::ostream& stream, const CyclicErrorCorrectionData& record);
std::ostream& operator<<(std::ostream& stream, const GradientDistortionCorrectionData& record);

} // namespace Kestravion::ROM
