// The per-frame metadata block: reading it through the caller's reader, writing it, comparing and printing.
#include "rom/Metadata.h"

#include "foundation/LittleEndian.h"

#include <algorithm>
#include <array>

namespace Kestravion::Meta {
namespace {

namespace LittleEndian = Utils::LittleEndian;

// Offsets in the block that the table in Metadata.h gives.
enum BlockOffset : unsigned int
{
    HEADER_BYTE = 0,
    DATA_TYPE = 1,
    ACCURACY = 2,
    LED_STATUS = 3,
    SENSOR_STATUS = 4,
    ERROR = 5,
    FUSION_ALGORITHM = 6,
    FIRMWARE_VERSION = 7,
    IMU_BOARD_END = 8,
    IMU_DATA = 64,
    AUX_WORD = 130,
    ACCELEROMETER = 134,
    FRAME_STAMP = 140,
    TIME_STAMP = 144,
    SENSOR_103 = 148,
    SENSOR_112 = 152,
    SENSOR_IMU = 154,
    REGISTER_HALF_WORDS = 168,
    REGISTER_WORDS = 176,
    REGISTER_TRAILING_HALF_WORDS = 192,
    MODE_BITS = 768,
    BUTTONS = 770,
};

template <typename T>
T load(const uint8_t* block, unsigned int offset)
{
    return LittleEndian::load<T>(block + offset);
}

template <typename T>
void store(std::vector<uint8_t>& block, unsigned int offset, T value)
{
    LittleEndian::store(value, block.data() + offset);
}

bool noImuBoard(unsigned int flags)
{
    return (flags & s_noImuBoardFlag) != 0;
}

bool isKnownVersion(uint16_t version)
{
    return version == 3 || version == 4;
}

uint16_t buttonMask(const std::vector<ButtonData>& buttons)
{
    uint16_t mask = 0;
    for (const ButtonData& button : buttons)
        mask |= button.state;
    return mask;
}

// The record of a whole block whose version is 3 or 4.
Metadata readBlock(const uint8_t* block, unsigned int flags)
{
    Metadata metadata;
    const auto version = load<uint16_t>(block, Metadata::s_versionOffset);
    const auto byteVersion = static_cast<unsigned char>(version);
    const bool imuBoard = !noImuBoard(flags);

    metadata.imuBoardConfig =
            MetadataSerializer::deserialize<IMUBoardConfig>(block, Metadata::s_blockSize, byteVersion, flags);
    metadata.imuData.valid = true;
    if (imuBoard) {
        metadata.imuData.data1 = load<int32_t>(block, IMU_DATA);
        metadata.imuData.data2 = load<int32_t>(block, IMU_DATA + 4);
        metadata.imuData.data3 = load<int32_t>(block, IMU_DATA + 8);
        metadata.imuData.data4 = load<int32_t>(block, IMU_DATA + 12);
    }

    metadata.metaDataVersion = version;
    metadata.auxWord = load<uint32_t>(block, AUX_WORD);
    metadata.accelerometer.valid = true;
    metadata.accelerometer.x = load<int16_t>(block, ACCELEROMETER);
    metadata.accelerometer.y = load<int16_t>(block, ACCELEROMETER + 2);
    metadata.accelerometer.z = load<int16_t>(block, ACCELEROMETER + 4);
    metadata.frameStamp = load<uint32_t>(block, FRAME_STAMP);
    metadata.timeStamp = load<uint32_t>(block, TIME_STAMP);
    metadata.temperatures.valid = true;
    metadata.temperatures.sensor103A = load<int8_t>(block, SENSOR_103);
    metadata.temperatures.sensor103B = load<int8_t>(block, SENSOR_103 + 1);
    metadata.temperatures.sensor103C = load<int8_t>(block, SENSOR_103 + 2);
    metadata.temperatures.sensor103D = load<int8_t>(block, SENSOR_103 + 3);
    metadata.temperatures.sensor112 = load<int16_t>(block, SENSOR_112);
    if (imuBoard)
        metadata.temperatures.sensorImu = load<int16_t>(block, SENSOR_IMU);
    metadata.modeBits = load<uint16_t>(block, MODE_BITS);

    metadata.autoExposure.valid = true;
    if (version == 4) {
        Registers& registers = metadata.registers;
        registers.valid = true;
        for (unsigned int i = 0; i < registers.halfWords.size(); ++i)
            registers.halfWords[i] = load<uint16_t>(block, REGISTER_HALF_WORDS + 2 * i);
        for (unsigned int i = 0; i < registers.words.size(); ++i)
            registers.words[i] = load<uint32_t>(block, REGISTER_WORDS + 4 * i);
        for (unsigned int i = 0; i < registers.trailingHalfWords.size(); ++i)
            registers.trailingHalfWords[i] = load<uint16_t>(block, REGISTER_TRAILING_HALF_WORDS + 2 * i);

        // A count the block has no room for cannot be a camera's: the entries that fit are kept, the record
        // is not trusted.
        unsigned int count = load<uint16_t>(block, Metadata::s_histogramCountOffset);
        if (count > Metadata::s_maximumHistogramEntries) {
            metadata.autoExposure.valid = false;
            count = Metadata::s_maximumHistogramEntries;
        }
        metadata.autoExposure.exposureHistogram.resize(count);
        for (unsigned int i = 0; i < count; ++i)
            metadata.autoExposure.exposureHistogram[i] =
                    load<uint16_t>(block, Metadata::s_histogramOffset + 2 * i);
    }

    metadata.buttons =
            ButtonData::deserialize(block + BUTTONS, Metadata::s_blockSize - BUTTONS, byteVersion, flags);

    metadata.valid = metadata.imuBoardConfig.valid && metadata.imuData.valid &&
                     metadata.accelerometer.valid && metadata.temperatures.valid &&
                     metadata.autoExposure.valid &&
                     std::all_of(metadata.buttons.begin(), metadata.buttons.end(),
                                 [](const ButtonData& button) { return button.valid; }) &&
                     (version != 4 || metadata.registers.valid);
    return metadata;
}

} // namespace

template <>
IMUBoardConfig MetadataSerializer::deserialize<IMUBoardConfig>(const uint8_t* block, unsigned int size,
                                                               unsigned char, unsigned int flags)
{
    IMUBoardConfig config;
    if (noImuBoard(flags)) {
        config.valid = true;
        return config;
    }
    if (!block || size < IMU_BOARD_END)
        return config;
    config.headerByte = block[HEADER_BYTE];
    config.dataType = enum_cast<IMUBoardConfig::DataType, uint8_t>(block[DATA_TYPE]);
    config.accuracy = block[ACCURACY];
    config.ledStatus = block[LED_STATUS];
    config.sensorStatus = block[SENSOR_STATUS];
    config.error = block[ERROR];
    config.fusionAlgorithm = enum_cast<IMUBoardConfig::FusionAlgorithm, uint8_t>(block[FUSION_ALGORITHM]);
    config.firmwareVersion = block[FIRMWARE_VERSION];
    config.valid = config.firmwareVersion != 0;
    return config;
}

Metadata Metadata::deserialize(const MetadataArgs& args, MetadataReader reader)
{
    // No block fits before such an end position.
    if (!reader || args.end < s_blockSize)
        return {};
    const uint32_t start = args.end - s_blockSize;

    std::array<uint8_t, 2> versionBytes{};
    reader(args, versionBytes.data(), start + s_versionOffset,
           static_cast<unsigned int>(versionBytes.size()));
    if (!isKnownVersion(LittleEndian::load<uint16_t>(versionBytes.data())))
        return {};

    std::array<uint8_t, s_blockSize> block{};
    reader(args, block.data(), start, s_blockSize);
    // The frame may have changed between the two reads: the block's own version decides.
    if (!isKnownVersion(load<uint16_t>(block.data(), s_versionOffset)))
        return {};
    return readBlock(block.data(), args.flags);
}

std::vector<uint8_t> Metadata::serialize(const Metadata& metadata, unsigned char version, unsigned int flags)
{
    std::vector<uint8_t> block(s_blockSize, 0);
    const bool imuBoard = !noImuBoard(flags);

    if (imuBoard) {
        const IMUBoardConfig& config = metadata.imuBoardConfig;
        block[HEADER_BYTE] = config.headerByte;
        block[DATA_TYPE] = static_cast<uint8_t>(config.dataType);
        block[ACCURACY] = config.accuracy;
        block[LED_STATUS] = config.ledStatus;
        block[SENSOR_STATUS] = config.sensorStatus;
        block[ERROR] = config.error;
        block[FUSION_ALGORITHM] = static_cast<uint8_t>(config.fusionAlgorithm);
        block[FIRMWARE_VERSION] = config.firmwareVersion;
        store(block, IMU_DATA, metadata.imuData.data1);
        store(block, IMU_DATA + 4, metadata.imuData.data2);
        store(block, IMU_DATA + 8, metadata.imuData.data3);
        store(block, IMU_DATA + 12, metadata.imuData.data4);
        store(block, SENSOR_IMU, metadata.temperatures.sensorImu);
    }

    store(block, s_versionOffset, metadata.metaDataVersion);
    store(block, AUX_WORD, metadata.auxWord);
    store(block, ACCELEROMETER, metadata.accelerometer.x);
    store(block, ACCELEROMETER + 2, metadata.accelerometer.y);
    store(block, ACCELEROMETER + 4, metadata.accelerometer.z);
    store(block, FRAME_STAMP, metadata.frameStamp);
    store(block, TIME_STAMP, metadata.timeStamp);
    store(block, SENSOR_103, metadata.temperatures.sensor103A);
    store(block, SENSOR_103 + 1, metadata.temperatures.sensor103B);
    store(block, SENSOR_103 + 2, metadata.temperatures.sensor103C);
    store(block, SENSOR_103 + 3, metadata.temperatures.sensor103D);
    store(block, SENSOR_112, metadata.temperatures.sensor112);
    store(block, MODE_BITS, metadata.modeBits);

    if (version == 4) {
        const Registers& registers = metadata.registers;
        for (unsigned int i = 0; i < registers.halfWords.size(); ++i)
            store(block, REGISTER_HALF_WORDS + 2 * i, registers.halfWords[i]);
        for (unsigned int i = 0; i < registers.words.size(); ++i)
            store(block, REGISTER_WORDS + 4 * i, registers.words[i]);
        for (unsigned int i = 0; i < registers.trailingHalfWords.size(); ++i)
            store(block, REGISTER_TRAILING_HALF_WORDS + 2 * i, registers.trailingHalfWords[i]);
    }

    if (imuBoard) {
        const std::size_t count =
                std::min(metadata.buttons.size(), static_cast<std::size_t>(ButtonData::s_buttonCount));
        const std::vector<ButtonData> written(metadata.buttons.begin(),
                                              metadata.buttons.begin() + static_cast<std::ptrdiff_t>(count));
        store(block, BUTTONS, buttonMask(written));
        for (unsigned int k = 0; k < count; ++k) {
            const unsigned int offset = BUTTONS + 2 + k * ButtonData::s_recordSize;
            store(block, offset, written[k].lastPressedTimeStamp);
            store(block, offset + 4, written[k].pressCount);
        }
    }

    if (version == 4) {
        const std::vector<uint16_t>& histogram = metadata.autoExposure.exposureHistogram;
        const auto count = static_cast<unsigned int>(
                std::min(histogram.size(), static_cast<std::size_t>(s_maximumHistogramEntries)));
        store(block, s_histogramCountOffset, static_cast<uint16_t>(count));
        for (unsigned int i = 0; i < count; ++i)
            store(block, s_histogramOffset + 2 * i, histogram[i]);
    }
    return block;
}

bool Metadata::operator==(const Metadata& other) const
{
    const auto sameConfig = [](const IMUBoardConfig& a, const IMUBoardConfig& b) {
        return a.valid == b.valid && a.headerByte == b.headerByte && a.dataType == b.dataType &&
               a.accuracy == b.accuracy && a.ledStatus == b.ledStatus && a.sensorStatus == b.sensorStatus &&
               a.error == b.error && a.fusionAlgorithm == b.fusionAlgorithm &&
               a.firmwareVersion == b.firmwareVersion;
    };
    const auto sameImuData = [](const IMUData& a, const IMUData& b) {
        return a.valid == b.valid && a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
               a.data4 == b.data4;
    };
    const auto sameAccelerometer = [](const AccelerometerData& a, const AccelerometerData& b) {
        return a.valid == b.valid && a.x == b.x && a.y == b.y && a.z == b.z;
    };
    const auto sameTemperatures = [](const TemperatureData& a, const TemperatureData& b) {
        return a.valid == b.valid && a.sensor103A == b.sensor103A && a.sensor103B == b.sensor103B &&
               a.sensor103C == b.sensor103C && a.sensor103D == b.sensor103D && a.sensor112 == b.sensor112 &&
               a.sensorImu == b.sensorImu;
    };
    const auto sameButton = [](const ButtonData& a, const ButtonData& b) {
        return a.valid == b.valid && a.state == b.state && a.index == b.index &&
               a.lastPressedTimeStamp == b.lastPressedTimeStamp && a.pressCount == b.pressCount;
    };
    return valid == other.valid && sameConfig(imuBoardConfig, other.imuBoardConfig) &&
           sameImuData(imuData, other.imuData) && metaDataVersion == other.metaDataVersion &&
           auxWord == other.auxWord && sameAccelerometer(accelerometer, other.accelerometer) &&
           frameStamp == other.frameStamp && timeStamp == other.timeStamp &&
           sameTemperatures(temperatures, other.temperatures) && modeBits == other.modeBits &&
           std::equal(buttons.begin(), buttons.end(), other.buttons.begin(), other.buttons.end(),
                      sameButton) &&
           autoExposure.exposureHistogram == other.autoExposure.exposureHistogram &&
           autoExposure.valid == other.autoExposure.valid;
}

std::ostream& operator<<(std::ostream& stream, const Metadata& metadata)
{
    stream << "Metadata - " << (metadata.valid ? "valid" : "invalid") << std::endl;
    stream << "{" << std::endl;
    stream << "\tIMUBoardConfig: " << metadata.imuBoardConfig << std::endl;
    stream << "\tIMUData: " << metadata.imuData << std::endl;
    stream << "\tmeta_data_version: " << metadata.metaDataVersion << std::endl;
    stream << "\tAccelerometer: " << metadata.accelerometer << std::endl;
    stream << "\tframe stamp: " << metadata.frameStamp << std::endl;
    stream << "\tTime stamp: " << metadata.timeStamp << std::endl;
    stream << "\tTemperature Sensors: " << metadata.temperatures << std::endl;
    stream << "\tMode bits: " << metadata.modeBits << std::endl;
    stream << "\tCurrent button state: " << buttonMask(metadata.buttons) << std::endl;
    for (const ButtonData& button : metadata.buttons)
        stream << "\tButton << " << button.index << ": " << button.state << std::endl;
    stream << "\tAutoExposure: " << metadata.autoExposure << std::endl;
    stream << "\tRegisters: " << metadata.registers << std::endl;
    return stream << "}" << std::endl;
}

} // namespace Kestravion::Meta
