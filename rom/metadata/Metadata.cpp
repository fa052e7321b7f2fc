// The per-frame metadata block: reading it through the caller's reader, writing it, comparing and printing.
#include "rom/metadata/Metadata.h"

#include "foundation/serialisation/LittleEndian.h"

#include <algorithm>
#include <array>
#include <span>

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

bool isKnownVersion(uint16_t version)
{
    return version == 3 || version == 4;
}

uint16_t buttonMask(std::span<const ButtonData> buttons)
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
    const bool imuBoard = !hasNoImuBoard(flags);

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
    if (hasNoImuBoard(flags)) {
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

    // One read: the version is checked in the very bytes that are parsed, so a frame that changes under the
    // reader cannot pair one version with another block.
    std::array<uint8_t, s_blockSize> block{};
    reader(args, block.data(), args.end - s_blockSize, s_blockSize);
    if (!isKnownVersion(load<uint16_t>(block.data(), s_versionOffset)))
        return {};
    return readBlock(block.data(), args.flags);
}

std::vector<uint8_t> Metadata::serialize(const Metadata& metadata, unsigned char version, unsigned int flags)
{
    std::vector<uint8_t> block(s_blockSize, 0);
    const bool imuBoard = !hasNoImuBoard(flags);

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
        // The block has records for five buttons only; the mask counts the buttons written.
        const std::span<const ButtonData> written =
                std::span(metadata.buttons)
                        .first(std::min(metadata.buttons.size(),
                                        static_cast<std::size_t>(ButtonData::s_buttonCount)));
        store(block, BUTTONS, buttonMask(written));
        for (unsigned int k = 0; k < written.size(); ++k) {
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
    // Every part but the registers, which play no part in equality.
    return valid == other.valid && imuBoardConfig == other.imuBoardConfig && imuData == other.imuData &&
           metaDataVersion == other.metaDataVersion && auxWord == other.auxWord &&
           accelerometer == other.accelerometer && frameStamp == other.frameStamp &&
           timeStamp == other.timeStamp && temperatures == other.temperatures && modeBits == other.modeBits &&
           buttons == other.buttons && autoExposure == other.autoExposure;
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
