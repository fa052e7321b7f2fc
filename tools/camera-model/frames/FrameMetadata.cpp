// The metadata block of "M8IQ" test frames: built with the camera metadata writer and spread over sign bits.
#include "camera-model/frames/FrameMetadata.h"

#include <stdexcept>
#include <string>

namespace Kestravion::Test {

Meta::Metadata FrameMetadata::toMetadata() const
{
    Meta::Metadata metadata;
    metadata.valid = true;
    metadata.metaDataVersion = 4;
    metadata.imuBoardConfig.valid = imuFirmwareVersion != 0;
    metadata.imuBoardConfig.dataType = Meta::IMUBoardConfig::DATA_TYPE_ACCELEROMETER;
    metadata.imuBoardConfig.fusionAlgorithm = Meta::IMUBoardConfig::FUSION_ALGORITHM_6;
    metadata.imuBoardConfig.ledStatus = ledStatus;
    metadata.imuBoardConfig.firmwareVersion = imuFirmwareVersion;
    metadata.imuData.valid = true;
    metadata.accelerometer = {true, 0, 0, 1000};
    metadata.frameStamp = frameStamp;
    metadata.timeStamp = timeStamp;
    metadata.temperatures = {true, sensor103A, sensor103B, sensor103C, sensor103D, sensor112, sensorImu};
    metadata.autoExposure.valid = true;
    metadata.buttons.resize(Meta::ButtonData::s_buttonCount);
    for (int k = 0; k < Meta::ButtonData::s_buttonCount; ++k) {
        Meta::ButtonData& button = metadata.buttons[static_cast<std::size_t>(k)];
        if (static_cast<std::size_t>(k) < buttons.size())
            button = buttons[static_cast<std::size_t>(k)];
        button.valid = true;
        button.index = k;
    }
    metadata.registers.valid = true;
    metadata.registers.halfWords[0] = sectionUID;
    metadata.registers.trailingHalfWords.back() = laser;
    return metadata;
}

void embedMetadata(std::span<uint8_t> frame, const Meta::Metadata& metadata, unsigned int flags)
{
    // One metadata byte for every block of 16 words.
    constexpr std::size_t blockBytes = 32;
    const std::size_t streamSize = frame.size() / blockBytes;
    if (streamSize < Meta::Metadata::s_blockSize)
        throw std::invalid_argument("a frame of " + std::to_string(frame.size()) +
                                    " bytes has no room for the metadata block");
    const std::vector<uint8_t> block =
            Meta::Metadata::serialize(metadata, static_cast<unsigned char>(metadata.metaDataVersion), flags);
    const std::size_t first = streamSize - block.size();
    for (std::size_t k = 0; k < streamSize; ++k) {
        const uint8_t byte = k < first ? 0 : block[k - first];
        for (std::size_t j = 0; j < 8; ++j) {
            // The high byte of little-endian word j of block k.
            uint8_t& high = frame[k * blockBytes + 2 * j + 1];
            high = static_cast<uint8_t>((high & 0x7F) | (((byte >> j) & 1) << 7));
        }
    }
}

} // namespace Kestravion::Test
