// The per-frame metadata block of "M8IQ" test frames: the values a test sets for each frame, the block's
// bytes, and the hiding of the block in the sign bits of a frame's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Kestravion::Test {

// What a test sets per frame; everything else of the block holds valid defaults.
struct FrameMetadata
{
    // Bytes of the block, which ends at the end of the frame's metadata byte stream.
    static constexpr std::size_t s_blockSize = 966;
    static constexpr int s_buttonCount = 5;
    // The flag of a camera without an IMU board: the block leaves the board, its sensor and the buttons out.
    static constexpr unsigned int s_noImuBoard = 0x1;

    struct Button
    {
        // The button's bit of the block's button mask (1 << its position) while it is pressed, else 0.
        uint16_t state = 0;
        uint32_t lastPressedTimeStamp = 0;
        uint16_t pressCount = 0;

        bool operator==(const Button&) const = default;
    };

    uint32_t frameStamp = 0;
    uint32_t timeStamp = 0;
    // Up to five, button k at position k.
    std::vector<Button> buttons;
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
    // The IMU board's LED status byte and firmware version (0 makes the block invalid).
    uint8_t ledStatus = 0;
    uint8_t imuFirmwareVersion = 1;
    // s_noImuBoard for a camera without an IMU board.
    unsigned int flags = 0;

    // The block, version 4, little-endian. Throws std::invalid_argument for more than five buttons.
    std::vector<uint8_t> block() const;

    bool operator==(const FrameMetadata&) const = default;
};

// Writes the block of metadata into the sign bits of frame, a frame of interleaved 16-bit words (8 words of
// the first stream, then 8 of the second, for every 8 pixels): metadata byte k is bit 15 of the 8
// first-stream words of the k-th 32-byte block, bit j of the byte in word j, and the block ends at byte
// frame.size() / 32 of that byte stream. The sign bits of every other first-stream word are cleared. Throws
// std::invalid_argument when the frame has no room for the block.
void embedMetadata(std::span<uint8_t> frame, const FrameMetadata& metadata);

} // namespace Kestravion::Test
