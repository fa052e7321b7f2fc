// How the depth processing corrects the temperature drift of a camera, per camera mode: algorithm,
// parameters, the sensors that feed it and the temperatures measured at calibration.
#pragma once

#include "rom/calibration/CalibrationAlgorithms.h"
#include "rom/sensors/TemperatureCalibration.h"

#include "include/Kestravion/EnumerationValues.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Kestravion {

// Built by a depth node plug-in (from a raw ROM block, from a descriptor's fixed coefficient or from the
// active configuration's calibration) and copied to the node server, whose depth processing selects the
// current mode and reads the current mode's entry through the getters. The getters answer a neutral value
// with a WARNING when there is no current entry or an index is out of range. A value type: copies are deep.
// Not synchronised.
class TemperatureCompensation
{
public:
    using CameraMode = DepthNodeEnumerationValues::CameraMode;

    struct TemperatureCompensationData
    {
        ROM::TemperatureAlgorithmID algorithm = ROM::TEMP_NONE;
        uint32_t parameterCount = 0; // valid entries of parameters
        std::vector<float> parameters;
        // The sensor temperatures measured at calibration; empty when the data came from a ROM block or a
        // fixed coefficient.
        std::vector<float> calibrationTemperatures;
        uint32_t sensorIdCount = 0; // valid entries of sensorIds
        std::vector<int> sensorIds; // ids of SensorValueArray
    };

    using DataMap = std::map<CameraMode, TemperatureCompensationData>;

    TemperatureCompensation();
    // init(2, block) when block is not null.
    explicit TemperatureCompensation(const void* block);
    TemperatureCompensation(unsigned int n, const void* block);
    // A one-factor compensation, the same for camera modes 0 and 1.
    TemperatureCompensation(float coefficient, int sensorId);
    TemperatureCompensation(const TemperatureCompensation& other) = default;
    TemperatureCompensation& operator=(const TemperatureCompensation& other) = default;
    ~TemperatureCompensation() = default;

    // Loads a raw ROM block of n ranges: n algorithm bytes, n parameter-count bytes, then the parameters of
    // each range as little-endian floats. Range 0 is camera mode 0, every later range mode 1. The block
    // must hold what its counts announce: requiredBlockLength() tells how much that is. True when loaded.
    bool init(unsigned int n, const void* block);
    // The same for a block of known length: one shorter than its counts announce loads nothing (the
    // entries are emptied, WARNING "TemperatureCompensation: ROM block too short") and gives false.
    bool init(unsigned int n, const void* block, std::size_t length);
    // The bytes a block of n ranges needs for the counts it holds (at least 2n readable bytes).
    static std::size_t requiredBlockLength(unsigned int n, const void* block);

    // Replaces the entries; the current mode becomes -1.
    void setTemperatureCompensationData(DataMap data, bool fromRom);
    // For a mode with an entry; otherwise false with a WARNING.
    bool setSensorIDs(CameraMode mode, std::vector<int> ids);
    // A mode with an entry, or -1; otherwise false (with a WARNING unless there are no entries at all).
    bool setCurrentMode(CameraMode mode);
    CameraMode getCurrentMode() const { return m_currentMode; }
    bool comesFromRom() const { return m_fromRom; }

    // TEMP_NONE without a current entry.
    ROM::TemperatureAlgorithmID getAlgorithm() const;
    unsigned int getParameterCount() const;
    float getParameter(unsigned int i) const;
    unsigned int getSensorIDCount() const;
    std::vector<int> getSensorIds() const;
    int getSensorID(unsigned int i) const;

    bool setTemperatureCalibration(const TemperatureCalibration& calibration);
    const TemperatureCalibration& getTemperatureCalibration() const { return m_temperatureCalibration; }

    // Empties the entries; the current mode, the ROM flag and the calibration stay.
    void clear() { m_data.clear(); }

private:
    // The entry of the current mode, or null.
    const TemperatureCompensationData* currentEntry() const;
    // Steps of init once the length is known to be sufficient.
    void load(unsigned int n, const unsigned char* bytes);

    bool m_fromRom = false;
    CameraMode m_currentMode = DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN;
    DataMap m_data;
    TemperatureCalibration m_temperatureCalibration;
};

} // namespace Kestravion
