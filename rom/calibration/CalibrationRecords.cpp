// The calibration records of a depth configuration: constructors, comparison, exchange and text forms.
#include "rom/calibration/CalibrationRecords.h"

#include "rom/sections/FloatVectorText.h"

namespace Kestravion::ROM {

// Holds the out-of-line parts of the calibration records: destructors, the constructors and
// exchange of the two correction records, one comparison, and the text forms. The text operators
// build on each other, as a record prints its algorithm through the operator for the id and its
// numbers through the one for a float vector.
PhaseOffset::~PhaseOffset() = default;

TemperatureCalibrationData::~TemperatureCalibrationData() = default;

TemperatureCompensationData::~TemperatureCompensationData() = default;

CyclicErrorCorrectionData::CyclicErrorCorrectionData(CyclicErrorAlgorithmID correctionAlgorithm,
                                                     std::vector<float> correctionCoefficients)
    : algorithm(correctionAlgorithm)
    , coefficients(std::move(correctionCoefficients))
{}

CyclicErrorCorrectionData::~CyclicErrorCorrectionData() = default;

// Exchanges the two records in place; swapping the vectors trades their storage, so no coefficient
// is copied.
void CyclicErrorCorrectionData::swap(CyclicErrorCorrectionData& first, CyclicErrorCorrectionData& second)
{
    std::swap(first.algorithm, second.algorithm);
    std::swap(first.coefficients, second.coefficients);
}

GradientDistortionCorrectionData::GradientDistortionCorrectionData(
        GradientDistortionAlgorithmID correctionAlgorithm, std::vector<float> correctionCoefficients)
    : algorithm(correctionAlgorithm)
    , coefficients(std::move(correctionCoefficients))
{}

GradientDistortionCorrectionData::~GradientDistortionCorrectionData() = default;

// The defaulted form compares the members in turn, the table reference included. That pair is
// compared by address and length, so equal bytes at two addresses make the records unequal.
bool GradientDistortionCorrectionData::operator==(const GradientDistortionCorrectionData& other) const =
        default;

void GradientDistortionCorrectionData::swap(GradientDistortionCorrectionData& first,
                                            GradientDistortionCorrectionData& second)
{
    std::swap(first.algorithm, second.algorithm);
    std::swap(first.coefficients, second.coefficients);
    // Only the pointer and length change sides; the bytes they refer to stay where they are. A
    // member added to the record needs its own line here, while the defaulted comparison picks it
    // up by itself.
    std::swap(first.tableReference, second.tableReference);
}

std::ostream& operator<<(std::ostream& stream, const PhaseOffset& record)
{
    return stream << record.value;
}

std::ostream& operator<<(std::ostream& stream, const TemperatureCalibrationData& record)
{
    return stream << record.values;
}

// An id outside the enumeration prints nothing, so the text then begins with the comma.
std::ostream& operator<<(std::ostream& stream, const TemperatureCompensationData& record)
{
    return stream << record.algorithm << "," << record.parameters;
}

std::ostream& operator<<(std::ostream& stream, const CyclicErrorCorrectionData& record)
{
    return stream << record.algorithm << "," << record.coefficients;
}

// Records that differ only in their table reference print the same text and still compare unequal.
std::ostream& operator<<(std::ostream& stream, const GradientDistortionCorrectionData& record)
{
    return stream << record.algorithm << "," << record.coefficients;
}

} // namespace Kestravion::ROM
