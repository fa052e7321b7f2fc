// The per-frame metadata block of "M8IQ" test frames: the values a test sets for each frame, and the
// hiding of the block in the sign bits of a frame's words.
#pragma once

#include "rom/metadata/Metadata.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Kestravion::Test {

// What a test sets per frame; everything else of the block holds valid defaults.
struct FrameMetadata
{
    uint32_t frameStamp = 0;
    uint32_t timeStamp = 0;
    // Up to five, button k at position k: state (its mask bit when pressed), last press and press count.
    std::vector<Meta::ButtonData> buttons;
    int8_t sensor103A = 30;
    int8_t sensor103B = 31;
    int8_t sensor103C = 32;
    int8_t sensor103D = 33;
    // 12 bits, sign in bit 11.
    int16_t sensor112 = 40;
    int16_t sensorImu = 35;
    // The first and the last 16-bit register of the version-4 register block.
    uint16_t sectionUID = 0;
    uint16_t laser = 0;
    // The IMU board's LEDs (Meta::IMUBoardConfig::ledStatus) and firmware version (0 makes the block
    // invalid).
    uint8_t ledStatus = 0;
    uint8_t imuFirmwareVersion = 1;
    // The parser's flags: Meta::s_noImuBoardFlag for a camera without an IMU board.
    unsigned int flags = 0;

    // The block as the camera's metadata record, version 4.
    Meta::Metadata toMetadata() const;

    bool operator==(const FrameMetadata&) const = default;
};

// Writes the serialised block of metadata into the sign bits of frame, a frame of interleaved 16-bit words
// (8 words of the first stream, then 8 of the second, for every 8 pixels): metadata byte k is bit 15 of the
// 8 first-stream words of the k-th 32-byte block, bit j of the byte in word j, and the block ends at byte
// frame.size() / 32 of that byte stream. The sign bits of every other first-stream word are cleared. Throws
// std::invalid_argument when the frame has no room for the block.
void embedMetadata(std::span<uint8_t> frame, const Meta::Metadata& metadata, unsigned int flags);

} // namespace Kestravion::Test
