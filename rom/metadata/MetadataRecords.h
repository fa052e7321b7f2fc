// The parts of the per-frame metadata block: IMU board state, IMU values, accelerometer, temperatures,
// exposure histogram, buttons and sensor registers, with their text forms.
#pragma once

#include "foundation/messages/EnumCast.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace Kestravion::Meta {

// Flag bit 0: the camera has no IMU board, so the IMU board, IMU data, sensorImu and button fields of the
// block are neither read nor written.
inline constexpr unsigned int s_noImuBoardFlag = 0x1;

constexpr bool hasNoImuBoard(unsigned int flags)
{
    return (flags & s_noImuBoardFlag) != 0;
}

// Plain values. Each carries a valid flag, false in a default-built record.

// Block bytes 0-7: the state of the camera's IMU board.
class IMUBoardConfig
{
public:
    // What the IMU values are: the letters A, C, G, K and Q.
    enum DataType : int32_t
    {
        DATA_TYPE_UNKNOWN = -1,
        DATA_TYPE_ACCELEROMETER = 'A',
        DATA_TYPE_COMPASS = 'C',
        DATA_TYPE_GYROSCOPE = 'G',
        DATA_TYPE_CALIBRATION = 'K',
        DATA_TYPE_QUATERNION = 'Q',
    };

    enum FusionAlgorithm : int32_t
    {
        FUSION_ALGORITHM_UNKNOWN = -1,
        FUSION_ALGORITHM_6 = 6,
        FUSION_ALGORITHM_9 = 9,
    };

    // The three LED colours (0x00RRGGBB) that ledStatus stands for: LED 0 blue, green and red from bits 0-2,
    // LED 1 the same from bits 3-5, LED 2 green and red from bits 6 and 7. Computed on each call from
    // ledStatus alone, so that a record holds no cache: it costs no allocation per frame, any thread may ask
    // a const record, and equality is plain field by field.
    std::vector<uint32_t> getLedsColor() const;

    bool operator==(const IMUBoardConfig&) const = default;

    bool valid = false;
    // Block byte 0, carried through and compared, not printed.
    uint8_t headerByte = 0;
    DataType dataType = DATA_TYPE_UNKNOWN;
    uint8_t accuracy = 0;
    uint8_t ledStatus = 0;
    uint8_t sensorStatus = 0;
    uint8_t error = 0;
    FusionAlgorithm fusionAlgorithm = FUSION_ALGORITHM_UNKNOWN;
    // 0 means the board's configuration is not valid.
    uint8_t firmwareVersion = 0;
};

// Four fixed-point IMU values.
class IMUData
{
public:
    // A value times the ratio (2^-30) is the floating-point reading.
    static const float fixedPointToFloatingPointRatio;

    bool operator==(const IMUData&) const = default;

    bool valid = false;
    int32_t data1 = 0;
    int32_t data2 = 0;
    int32_t data3 = 0;
    int32_t data4 = 0;
};

class AccelerometerData
{
public:
    bool operator==(const AccelerometerData&) const = default;

    bool valid = false;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
};

class TemperatureData
{
public:
    bool operator==(const TemperatureData&) const = default;

    bool valid = false;
    int8_t sensor103A = 0;
    int8_t sensor103B = 0;
    int8_t sensor103C = 0;
    int8_t sensor103D = 0;
    int16_t sensor112 = 0;
    int16_t sensorImu = 0;
};

class AutoExposureData
{
public:
    bool operator==(const AutoExposureData&) const = default;

    bool valid = false;
    std::vector<uint16_t> exposureHistogram;
};

// One button, read from the button mask word and the button's record after it.
class ButtonData
{
public:
    static constexpr int s_buttonCount = 5;
    // The mask word and one record (time stamp, press count) per button.
    static constexpr unsigned int s_recordSize = 6;
    static constexpr unsigned int s_formSize = 2 + s_buttonCount * s_recordSize;

    // The five buttons of the form at bytes: the mask word, then the records, button 0 first; size is the
    // number of bytes at bytes. With flag bit 0 (no IMU board) five valid buttons with only their index set,
    // nothing read. A record that lies beyond size gives an invalid button. The version plays no part.
    static std::vector<ButtonData> deserialize(const uint8_t* bytes, unsigned int size, unsigned char version,
                                               unsigned int flags);

    bool operator==(const ButtonData&) const = default;

    bool valid = false;
    // The button's bit of the mask: 0 or 1 << index.
    uint16_t state = 0;
    int32_t index = 0;
    uint32_t lastPressedTimeStamp = 0;
    uint16_t pressCount = 0;
};

// Sensor registers of version-4 blocks.
class Registers
{
public:
    bool operator==(const Registers&) const = default;

    bool valid = false;
    std::array<uint16_t, 4> halfWords{};
    std::array<uint32_t, 4> words{};
    std::array<uint16_t, 2> trailingHalfWords{};
};

// Text forms for logs.
std::ostream& operator<<(std::ostream& stream, const IMUBoardConfig& config);
std::ostream& operator<<(std::ostream& stream, const IMUData& data);
std::ostream& operator<<(std::ostream& stream, const AccelerometerData& data);
std::ostream& operator<<(std::ostream& stream, const TemperatureData& data);
std::ostream& operator<<(std::ostream& stream, const AutoExposureData& data);
std::ostream& operator<<(std::ostream& stream, const ButtonData& data);
std::ostream& operator<<(std::ostream& stream, const Registers& registers);

} // namespace Kestravion::Meta

namespace Kestravion {

// A stored code byte: the value of that code, else -1.
template <>
Meta::IMUBoardConfig::DataType enum_cast<Meta::IMUBoardConfig::DataType, uint8_t>(uint8_t value);
template <>
Meta::IMUBoardConfig::FusionAlgorithm
enum_cast<Meta::IMUBoardConfig::FusionAlgorithm, uint8_t>(uint8_t value);

} // namespace Kestravion
