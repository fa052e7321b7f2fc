// The parts of the per-frame metadata block: LED colours, buttons, code conversions and text forms.
#include "rom/metadata/MetadataRecords.h"

#include "foundation/serialisation/LittleEndian.h"
#include "rom/records/EnumNames.h"

namespace Kestravion::Meta {
namespace {

namespace LittleEndian = Utils::LittleEndian;

constexpr std::array<ROM::EnumName<IMUBoardConfig::DataType>, 5> s_dataTypes{{
        {IMUBoardConfig::DATA_TYPE_ACCELEROMETER, "DATA_TYPE_ACCELEROMETER", {}},
        {IMUBoardConfig::DATA_TYPE_COMPASS, "DATA_TYPE_COMPASS", {}},
        {IMUBoardConfig::DATA_TYPE_GYROSCOPE, "DATA_TYPE_GYROSCOPE", {}},
        {IMUBoardConfig::DATA_TYPE_CALIBRATION, "DATA_TYPE_CALIBRATION", {}},
        {IMUBoardConfig::DATA_TYPE_QUATERNION, "DATA_TYPE_QUATERNION", {}},
}};

constexpr std::array<ROM::EnumName<IMUBoardConfig::FusionAlgorithm>, 2> s_fusionAlgorithms{{
        {IMUBoardConfig::FUSION_ALGORITHM_6, "FUSION_ALGORITHM_6", {}},
        {IMUBoardConfig::FUSION_ALGORITHM_9, "FUSION_ALGORITHM_9", {}},
}};

struct LedBit
{
    std::size_t led;
    uint8_t bit;
    uint32_t colour;
};

constexpr uint32_t s_blue = 0x0000FF;
constexpr uint32_t s_green = 0x00FF00;
constexpr uint32_t s_red = 0xFF0000;

// The colour each bit of the LED status lights.
constexpr std::array<LedBit, 8> s_ledBits{{
        {0, 0x01, s_blue},
        {0, 0x02, s_green},
        {0, 0x04, s_red},
        {1, 0x08, s_blue},
        {1, 0x10, s_green},
        {1, 0x20, s_red},
        {2, 0x40, s_green},
        {2, 0x80, s_red},
}};

const char* validity(bool valid)
{
    return valid ? "valid" : "invalid";
}

// The 8-bit readings print widened with their sign and then as unsigned 16-bit numbers.
uint16_t asUnsigned16(int8_t value)
{
    return static_cast<uint16_t>(static_cast<int16_t>(value));
}

} // namespace

const float IMUData::fixedPointToFloatingPointRatio = 1.0f / static_cast<float>(1u << 30);

std::vector<uint32_t> IMUBoardConfig::getLedsColor() const
{
    std::vector<uint32_t> colours(3, 0);
    for (const LedBit& entry : s_ledBits) {
        if (ledStatus & entry.bit)
            colours[entry.led] |= entry.colour;
    }
    return colours;
}

std::vector<ButtonData> ButtonData::deserialize(const uint8_t* bytes, unsigned int size, unsigned char,
                                                unsigned int flags)
{
    std::vector<ButtonData> buttons(s_buttonCount);
    for (int k = 0; k < s_buttonCount; ++k)
        buttons[static_cast<std::size_t>(k)].index = k;
    if (hasNoImuBoard(flags)) {
        for (ButtonData& button : buttons)
            button.valid = true;
        return buttons;
    }
    if (!bytes || size < 2)
        return buttons;
    const auto mask = LittleEndian::load<uint16_t>(bytes);
    for (ButtonData& button : buttons) {
        const unsigned int offset = 2 + static_cast<unsigned int>(button.index) * s_recordSize;
        if (size < offset + s_recordSize)
            continue;
        button.valid = true;
        button.state = static_cast<uint16_t>(mask & (1u << button.index));
        button.lastPressedTimeStamp = LittleEndian::load<uint32_t>(bytes + offset);
        button.pressCount = LittleEndian::load<uint16_t>(bytes + offset + 4);
    }
    return buttons;
}

std::ostream& operator<<(std::ostream& stream, const IMUBoardConfig& config)
{
    return stream << "[Data Type = " << static_cast<uint16_t>(config.dataType)
                  << ", Accuracy = " << unsigned{config.accuracy} << ", Led Status = 0x" << std::hex
                  << unsigned{config.ledStatus} << std::dec
                  << ", Sensor Status = " << unsigned{config.sensorStatus}
                  << ", Error = " << unsigned{config.error}
                  << ", Fusion Algorithm = " << static_cast<uint16_t>(config.fusionAlgorithm)
                  << ", Firmware version = " << unsigned{config.firmwareVersion} << "]";
}

std::ostream& operator<<(std::ostream& stream, const IMUData& data)
{
    const float ratio = IMUData::fixedPointToFloatingPointRatio;
    return stream << "[Data1 = " << static_cast<float>(data.data1) * ratio
                  << ", Data2 = " << static_cast<float>(data.data2) * ratio
                  << ", Data3 = " << static_cast<float>(data.data3) * ratio
                  << ", Data4 = " << static_cast<float>(data.data4) * ratio << "]";
}

std::ostream& operator<<(std::ostream& stream, const AccelerometerData& data)
{
    return stream << "[X = " << static_cast<uint16_t>(data.x) << ", Y = " << static_cast<uint16_t>(data.y)
                  << ", Z = " << static_cast<uint16_t>(data.z) << "] - " << validity(data.valid);
}

std::ostream& operator<<(std::ostream& stream, const TemperatureData& data)
{
    return stream << "[Sensor103A = " << asUnsigned16(data.sensor103A)
                  << ", Sensor103B = " << asUnsigned16(data.sensor103B)
                  << ", Sensor103C = " << asUnsigned16(data.sensor103C)
                  << ", Sensor103D = " << asUnsigned16(data.sensor103D) << ", Sensor112 = " << data.sensor112
                  << ", SensorImu = " << data.sensorImu << "] - " << validity(data.valid);
}

std::ostream& operator<<(std::ostream& stream, const AutoExposureData& data)
{
    stream << "exposureHistogram: [ ";
    const char* separator = "";
    for (const uint16_t entry : data.exposureHistogram) {
        stream << separator << entry;
        separator = ",";
    }
    return stream << "]";
}

std::ostream& operator<<(std::ostream& stream, const ButtonData& data)
{
    return stream << "[last_pressed_time_stamp = " << data.lastPressedTimeStamp
                  << ", Button press count = " << data.pressCount << "] - " << validity(data.valid);
}

std::ostream& operator<<(std::ostream& stream, const Registers& registers)
{
    stream << "[ " << std::hex;
    const char* separator = "";
    const auto write = [&](uint32_t value) {
        stream << separator << "0x" << value;
        separator = " , ";
    };
    for (const uint16_t value : registers.halfWords)
        write(value);
    for (const uint32_t value : registers.words)
        write(value);
    for (const uint16_t value : registers.trailingHalfWords)
        write(value);
    return stream << " ]" << std::dec;
}

} // namespace Kestravion::Meta

namespace Kestravion {

template <>
Meta::IMUBoardConfig::DataType enum_cast<Meta::IMUBoardConfig::DataType, uint8_t>(uint8_t value)
{
    return ROM::enumFromNumber<Meta::IMUBoardConfig::DataType>(Meta::s_dataTypes, value);
}

template <>
Meta::IMUBoardConfig::FusionAlgorithm enum_cast<Meta::IMUBoardConfig::FusionAlgorithm, uint8_t>(uint8_t value)
{
    return ROM::enumFromNumber<Meta::IMUBoardConfig::FusionAlgorithm>(Meta::s_fusionAlgorithms, value);
}

} // namespace Kestravion
