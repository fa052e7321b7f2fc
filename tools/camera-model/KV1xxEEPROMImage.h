// The 64 KiB EEPROM image of an emulated KV1xx camera behind an OV0570 bridge, written item by item in the
// formats the cameras store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::CameraModel {

// One 37-byte intrinsics record of the image-registration area.
struct KV1xxIntrinsicsRecord
{
    uint8_t frameFormat = 0;
    float fx = 0.0F;
    float cx = 0.0F;
    float fy = 0.0F;
    float cy = 0.0F;
    float k1 = 0.0F;
    float k2 = 0.0F;
    float p1 = 0.0F;
    float p2 = 0.0F;
    float k3 = 0.0F;
};

// Starts erased (0xFF everywhere, as a camera that was never calibrated). Each put writes little-endian
// bytes at the address given; nothing checks that items do not overlap. A plain value.
class KV1xxEEPROMImage
{
public:
    static constexpr uint32_t size = 0x10000;

    KV1xxEEPROMImage();

    void put(uint32_t address, const std::vector<uint8_t>& bytes);
    void putShorts(uint32_t address, const std::vector<int16_t>& values);
    void putFloats(uint32_t address, const std::vector<float>& values);
    // A USB string descriptor (length, type 3, UTF-16LE) of text.
    void putStringDescriptor(uint32_t address, const std::string& text);
    // The same with each 4-byte group stored in reverse order, as the serial number is kept.
    void putWordReversedStringDescriptor(uint32_t address, const std::string& text);
    // Marker 0xAA55, CRC-16/ARC of the length bytes and the data, length, data.
    void putTaggedElement(uint32_t address, const std::vector<uint8_t>& data);
    // Four BCD digits of a decimal number below 10000, most significant first.
    void putBcd(uint32_t address, unsigned int number);
    // Counts at 0xF100 and 0xF200, records after each, extrinsics (rotation row by row, translation in
    // millimetres) at 0xF500.
    void putImageRegistration(const std::vector<KV1xxIntrinsicsRecord>& depth,
                              const std::vector<KV1xxIntrinsicsRecord>& color,
                              const std::array<float, 12>& extrinsics);

    // CRC-16/ARC (reflected polynomial 0x8005) continued from crc.
    static uint16_t crc16(const uint8_t* data, std::size_t length, uint16_t crc);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    static std::vector<uint8_t> stringDescriptor(const std::string& text);

    std::vector<uint8_t> m_bytes;
};

} // namespace Kestravion::CameraModel
