// Memory images of the CDK board stack (board ids, intrinsics table, configuration slots) for the board
// model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::CameraModel {

// Written from the boards' memory layouts alone, so that the node's readers and writers are checked against
// an image they did not make. Every value little-endian; CRCs are CRC-16/ARC.
class CdkMemoryImage
{
public:
    struct BoardEntry
    {
        uint16_t moduleType = 0;
        uint16_t hwVersion = 0;
        uint32_t idValue = 0;
    };

    struct Configuration
    {
        uint32_t usbFirmwareVersion = 0;
        uint32_t tofFirmwareVersion = 0;
        // Sensor board, 0x54, 0x55, 0x56, controller board: the header's order.
        std::array<BoardEntry, 5> boards{};
        std::string name;
        std::vector<uint8_t> commandEntries;
        int16_t phaseOffset1 = 0;
        int16_t phaseOffset2 = 0;
    };

    // One lens-intrinsics record: width, height, then fx, fy, cx, cy, k1, k2, p1, p2, k3 in that order.
    struct IntrinsicsRecord
    {
        uint16_t width = 0;
        uint16_t height = 0;
        std::array<float, 9> values{};
    };

    static uint16_t crc16(const uint8_t* bytes, std::size_t length);

    // Nine bytes for format 1; eleven, the CRC last, for format 2.
    static std::vector<uint8_t> boardId(uint8_t format, const BoardEntry& board);

    static std::vector<uint8_t> floatEntry(uint8_t id, float value);
    static std::vector<uint8_t> intEntry(uint8_t id, int32_t value);
    static std::vector<uint8_t> boolEntry(uint8_t id, bool value);
    static std::vector<uint8_t> regionEntry(uint8_t id, uint16_t x, uint16_t y, uint16_t width,
                                            uint16_t height);

    // The intrinsics table from its count byte: count, 40-byte records and (withCrc) their CRC.
    static std::vector<uint8_t> intrinsicsTable(const std::vector<IntrinsicsRecord>& records, bool withCrc);
    // The 40 bytes of registers 311-350 of the serial-number memory: each character, then a 0 byte.
    static std::vector<uint8_t> serialNumber(const std::string& text);

    // A used slot from its flags byte: flags 0, then (format 2) length, blob and CRC, or (format 1) the blob
    // alone with phase offset 1 only.
    static std::vector<uint8_t> slot(const Configuration& configuration, bool formatTwo);
};

} // namespace Kestravion::CameraModel
