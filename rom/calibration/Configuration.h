// The calibration record of one depth configuration, the payload object of ROM configuration sections (type
// 3).
#pragma once

#include "rom/calibration/CalibrationRecords.h"
#include "rom/sections/Object.h"
#include "rom/sections/ObjectSource.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

// Eight calibration records, each with the source of its value. The fields are public and take a member
// prefix, because the builder setters carry the fields' names.
//
// Payload: one block per record whose source is not OBJECT_SOURCE_IMPLEMENTATION, in the order 0x22
// temperature calibration, 0x40 and 0x41 phase offsets, 0x42 temperature compensation, 0x43 and 0x46
// cyclic-error corrections, 0x45 and 0x47 gradient-distortion corrections. A vector is stored behind a
// one-byte count: of a longer vector only the first 255 values are stored.
class Configuration : public Object
{
public:
    static constexpr std::size_t s_maximumStoredValues = 255;

    Configuration();
    Configuration(const Configuration&) = default;
    Configuration& operator=(const Configuration&) = default;
    ~Configuration() override;

    ContainerSectionType getType() const override;
    std::vector<uint8_t> serialize() const override;
    // Compares the records; the sources play no part.
    virtual bool operator==(const Configuration& other) const;

    // Replace a record, keeping its source, and return this configuration so that calls chain.
    Configuration& cyclicErrorCorrection1(CyclicErrorCorrectionData record);
    Configuration& cyclicErrorCorrection2(CyclicErrorCorrectionData record);
    Configuration& gradientDistortionCorrection1(GradientDistortionCorrectionData record);
    Configuration& gradientDistortionCorrection2(GradientDistortionCorrectionData record);

    // The factory's object (called after the walk) with every record found in the payload, source
    // OBJECT_SOURCE_DEVICE; none when the factory yields no Configuration.
    static std::unique_ptr<Configuration> deserialize(const std::vector<uint8_t>& data, uint16_t uid,
                                                      ObjectFactory factory, void* userData);

    ObjectSource m_phaseOffset1Source = OBJECT_SOURCE_IMPLEMENTATION;
    PhaseOffset m_phaseOffset1;
    ObjectSource m_phaseOffset2Source = OBJECT_SOURCE_IMPLEMENTATION;
    PhaseOffset m_phaseOffset2;
    ObjectSource m_temperatureCalibration1Source = OBJECT_SOURCE_IMPLEMENTATION;
    TemperatureCalibrationData m_temperatureCalibration1;
    ObjectSource m_temperatureCompensation1Source = OBJECT_SOURCE_IMPLEMENTATION;
    TemperatureCompensationData m_temperatureCompensation1;
    ObjectSource m_cyclicErrorCorrection1Source = OBJECT_SOURCE_IMPLEMENTATION;
    CyclicErrorCorrectionData m_cyclicErrorCorrection1;
    ObjectSource m_cyclicErrorCorrection2Source = OBJECT_SOURCE_IMPLEMENTATION;
    CyclicErrorCorrectionData m_cyclicErrorCorrection2;
    ObjectSource m_gradientDistortionCorrection1Source = OBJECT_SOURCE_IMPLEMENTATION;
    GradientDistortionCorrectionData m_gradientDistortionCorrection1;
    ObjectSource m_gradientDistortionCorrection2Source = OBJECT_SOURCE_IMPLEMENTATION;
    GradientDistortionCorrectionData m_gradientDistortionCorrection2;
};

// "Configuration", "{", one line per record ("\t<label><record> (<source>)"), "}".
std::ostream& operator<<(std::ostream& stream, const Configuration& configuration);

} // namespace Kestravion::ROM
