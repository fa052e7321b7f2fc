// The configuration of a depth stream as the core and the depth plug-ins share it: format, rate, raw pixel
// layout, calibration and the camera commands that program it.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/Configuration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugin-framework/requests/xuRequest.h"
#include "rom/calibration/Configuration.h"
#include "rom/records/SystemInfoTypes.h"

#include "include/Kestravion/EnumerationValues.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion {

// Two depth configurations are the same configuration when their names and their four type words agree
// (isEqual); the depth configuration generates its name from its identifying fields, this class keeps the
// name it is given. Copying (the copy constructor, and through it clone()) is deep: the calibration is
// copied and every command is cloned, each clone held with the plug-in library of its original.
class DepthBaseConfiguration : public Configuration
{
public:
    using CommandList = std::vector<Utils::SmartPtr<IO::xuRequest>>;

    // Everything zero or empty, the type words -1, an empty name.
    explicit DepthBaseConfiguration(ConfigurationType type);
    DepthBaseConfiguration(FrameFormat frameFormat, int framerate, FourCC fourCC, uint16_t sectionUID,
                           int16_t phaseDelayOffset, std::string name, ConfigurationType type);
    explicit DepthBaseConfiguration(const DepthBaseConfiguration* other);
    ~DepthBaseConfiguration() override;

    FrameFormat getFrameFormat() const { return m_frameFormat; }
    int getFramerate() const { return m_framerate; }
    int16_t getPhaseDelayOffset() const { return m_phaseDelayOffset; }
    uint16_t getSectionUID() const { return m_sectionUID; }
    void setSectionUID(uint16_t sectionUID) { m_sectionUID = sectionUID; }
    FourCC getFourCC() const { return m_fourCC; }

    // The list itself, in execution order, for reading and appending.
    CommandList& getCommands() { return m_commands; }
    const CommandList& getCommands() const { return m_commands; }
    // Replaces the list; the requests are shared with the caller's list.
    void setCommands(const CommandList& commands);

    ROM::Configuration getCalibration() const { return m_calibration; }
    void setCalibration(ROM::Configuration calibration) { m_calibration = std::move(calibration); }
    HardwareVersionInternal getCalibrationHardwareVersion() const { return m_calibrationHardwareVersion; }
    void setCalibrationHardwareVersion(const HardwareVersionInternal& version)
    {
        m_calibrationHardwareVersion = version;
    }

    const std::vector<uint16_t>& getCalibrationUIDs() const { return m_calibrationUIDs; }
    void setCalibrationUIDs(std::vector<uint16_t> uids) { m_calibrationUIDs = std::move(uids); }
    ROM::LensType getLensType() const { return m_lensType; }
    void setLensType(ROM::LensType lensType) { m_lensType = lensType; }
    ROM::SensorType getSensorType() const { return m_sensorType; }
    void setSensorType(ROM::SensorType sensorType) { m_sensorType = sensorType; }
    ROM::IlluminationType getIlluminationType() const { return m_illuminationType; }
    void setIlluminationType(ROM::IlluminationType illuminationType)
    {
        m_illuminationType = illuminationType;
    }
    // Compared and copied like the other three; nothing sets it.
    int32_t getFourthTypeWord() const { return m_fourthTypeWord; }

    // Store the value; the name stays (the depth configuration overrides the first two to rename itself).
    virtual void setFrameFormat(FrameFormat frameFormat);
    virtual void setFramerate(int framerate);
    virtual void setPhaseDelayOffset(int16_t phaseDelayOffset);
    // Same name byte for byte and the same four type words; nothing else is compared.
    virtual bool isEqual(const DepthBaseConfiguration* other) const;
    // A new configuration (count 1, the caller's) copied deeply from this one.
    virtual DepthBaseConfiguration* clone() const = 0;

private:
    HardwareVersionInternal m_calibrationHardwareVersion;
    uint16_t m_sectionUID = 0;
    FourCC m_fourCC;
    ROM::Configuration m_calibration;
    FrameFormat m_frameFormat = FRAME_FORMAT_UNKNOWN;
    int m_framerate = 0;
    CommandList m_commands;
    int16_t m_phaseDelayOffset = 0;
    std::vector<uint16_t> m_calibrationUIDs;
    ROM::LensType m_lensType = ROM::LENS_TYPE_INVALID;
    ROM::SensorType m_sensorType = ROM::SENSOR_TYPE_INVALID;
    ROM::IlluminationType m_illuminationType = ROM::ILLUMINATION_TYPE_INVALID;
    int32_t m_fourthTypeWord = -1;
};

} // namespace Kestravion
