// The metadata block of "M8IQ" test frames: written byte by byte at the camera's offsets and spread over sign
// bits.
#include "camera-model/frames/FrameMetadata.h"

#include <stdexcept>
#include <string>

namespace Kestravion::Test {
namespace {

// Where the camera puts each value in the block.
constexpr std::size_t imuDataTypeOffset = 1;
constexpr std::size_t imuLedStatusOffset = 3;
constexpr std::size_t imuFusionAlgorithmOffset = 6;
constexpr std::size_t imuFirmwareVersionOffset = 7;
constexpr std::size_t versionOffset = 128;
constexpr std::size_t accelerometerOffset = 134;
constexpr std::size_t frameStampOffset = 140;
constexpr std::size_t timeStampOffset = 144;
constexpr std::size_t sensor103Offset = 148;
constexpr std::size_t sensor112Offset = 152;
constexpr std::size_t sensorImuOffset = 154;
// Version 4's register block: four 16-bit registers, four 32-bit ones, two 16-bit ones.
constexpr std::size_t firstRegisterOffset = 168;
// Four 16-bit registers, four 32-bit ones and the first closing one come before it: 168 + 4 × 2 +
// 4 × 4 + 2 = 194.
constexpr std::size_t lastRegisterOffset = 194;
constexpr std::size_t buttonMaskOffset = 770;
constexpr std::size_t buttonRecordsOffset = 772;
constexpr std::size_t buttonRecordSize = 6;

constexpr uint16_t blockVersion = 4;
// An accelerometer board running the 6-axis fusion, lying flat (1 g on z).
constexpr uint8_t accelerometerDataType = 'A';
constexpr uint8_t sixAxisFusion = 6;
constexpr uint16_t oneG = 1000;

// Stores the lowest bytes of value, least significant first: 0x0102 in 2 bytes gives 02 01.
// Nothing checks the range, so offset + bytes must stay within the block.
void put(std::vector<uint8_t>& block, std::size_t offset, uint32_t value, std::size_t bytes)
{
    for (std::size_t k = 0; k < bytes; ++k)
        block[offset + k] = static_cast<uint8_t>(value >> (8 * k));
}

} // namespace

std::vector<uint8_t> FrameMetadata::block() const
{
    // Checked before the board flag is looked at, so too many buttons throw even for a camera
    // whose block leaves them out.
    if (buttons.size() > static_cast<std::size_t>(s_buttonCount))
        throw std::invalid_argument(std::to_string(buttons.size()) + " buttons, the block holds " +
                                    std::to_string(s_buttonCount));
    std::vector<uint8_t> block(s_blockSize, 0);
    const bool withBoard = (flags & s_noImuBoard) == 0;
    if (withBoard) {
        block[imuDataTypeOffset] = accelerometerDataType;
        block[imuLedStatusOffset] = ledStatus;
        block[imuFusionAlgorithmOffset] = sixAxisFusion;
        block[imuFirmwareVersionOffset] = imuFirmwareVersion;
        put(block, sensorImuOffset, static_cast<uint16_t>(sensorImu), 2);
    }
    put(block, versionOffset, blockVersion, 2);
    // The z axis is the third 16-bit value, hence + 4; x and y keep the zeros the block starts
    // with.
    put(block, accelerometerOffset + 4, oneG, 2);
    put(block, frameStampOffset, frameStamp, 4);
    put(block, timeStampOffset, timeStamp, 4);
    const int8_t sensors103[] = {sensor103A, sensor103B, sensor103C, sensor103D};
    for (std::size_t k = 0; k < 4; ++k)
        block[sensor103Offset + k] = static_cast<uint8_t>(sensors103[k]);
    // All 16 bits go out, so a negative value also carries its sign into bits 12 to 15: -1 is
    // stored as FF FF.
    put(block, sensor112Offset, static_cast<uint16_t>(sensor112), 2);
    put(block, firstRegisterOffset, sectionUID, 2);
    put(block, lastRegisterOffset, laser, 2);
    if (withBoard) {
        uint16_t mask = 0;
        // Record k starts at 772 + 6k: the time stamp in 4 bytes, then the press count in 2. The
        // fifth record ends at 802. The mask is gathered from the states as the test set them, not
        // from k.
        for (std::size_t k = 0; k < buttons.size(); ++k) {
            mask |= buttons[k].state;
            const std::size_t record = buttonRecordsOffset + k * buttonRecordSize;
            put(block, record, buttons[k].lastPressedTimeStamp, 4);
            put(block, record + 4, buttons[k].pressCount, 2);
        }
        put(block, buttonMaskOffset, mask, 2);
    }
    return block;
}

void embedMetadata(std::span<uint8_t> frame, const FrameMetadata& metadata)
{
    // One metadata byte for every block of 16 words.
    constexpr std::size_t blockBytes = 32;
    const std::size_t streamSize = frame.size() / blockBytes;
    if (streamSize < FrameMetadata::s_blockSize)
        throw std::invalid_argument("a frame of " + std::to_string(frame.size()) +
                                    " bytes has no room for the metadata block");
    const std::vector<uint8_t> block = metadata.block();
    // The block is aligned to the end of the stream. A 640 × 480 frame of 1,228,800 bytes has
    // 38,400 metadata bytes, so the first 37,434 are zeros and the block fills the last 966.
    const std::size_t first = streamSize - block.size();
    for (std::size_t k = 0; k < streamSize; ++k) {
        const uint8_t byte = k < first ? 0 : block[k - first];
        for (std::size_t j = 0; j < 8; ++j) {
            // The high byte of little-endian word j of block k.
            uint8_t& high = frame[k * blockBytes + 2 * j + 1];
            // The old sign bit is cleared before the new one is set and the other seven bits stay,
            // so a frame that already carries metadata can be given another block without touching
            // its samples.
            high = static_cast<uint8_t>((high & 0x7F) | (((byte >> j) & 1) << 7));
        }
    }
}

} // namespace Kestravion::Test
