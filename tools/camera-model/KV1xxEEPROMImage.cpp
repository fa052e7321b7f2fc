// The 64 KiB EEPROM image of an emulated KV1xx camera behind an OV0570 bridge, written item by item in the
// formats the cameras store.
#include "camera-model/KV1xxEEPROMImage.h"

#include <cstring>
#include <stdexcept>

namespace Kestravion::CameraModel {

KV1xxEEPROMImage::KV1xxEEPROMImage()
    : m_bytes(size, 0xFF)
{}

void KV1xxEEPROMImage::put(uint32_t address, const std::vector<uint8_t>& bytes)
{
    if (address > size || bytes.size() > size - address)
        throw std::out_of_range("EEPROM image: item past the end");
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + address);
}

void KV1xxEEPROMImage::putShorts(uint32_t address, const std::vector<int16_t>& values)
{
    std::vector<uint8_t> bytes;
    for (const int16_t value : values) {
        const auto word = static_cast<uint16_t>(value);
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    put(address, bytes);
}

void KV1xxEEPROMImage::putFloats(uint32_t address, const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        uint32_t word = 0;
        std::memcpy(&word, &values[i], 4);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    put(address, bytes);
}

std::vector<uint8_t> KV1xxEEPROMImage::stringDescriptor(const std::string& text)
{
    std::vector<uint8_t> bytes{static_cast<uint8_t>(2 + 2 * text.size()), 3};
    for (const char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

void KV1xxEEPROMImage::putStringDescriptor(uint32_t address, const std::string& text)
{
    put(address, stringDescriptor(text));
}

void KV1xxEEPROMImage::putWordReversedStringDescriptor(uint32_t address, const std::string& text)
{
    std::vector<uint8_t> bytes = stringDescriptor(text);
    bytes.resize((bytes.size() + 3) & ~std::size_t{3}, 0);
    for (std::size_t group = 0; group < bytes.size(); group += 4) {
        std::swap(bytes[group], bytes[group + 3]);
        std::swap(bytes[group + 1], bytes[group + 2]);
    }
    put(address, bytes);
}

uint16_t KV1xxEEPROMImage::crc16(const uint8_t* data, std::size_t length, uint16_t crc)
{
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void KV1xxEEPROMImage::putTaggedElement(uint32_t address, const std::vector<uint8_t>& data)
{
    const auto length = static_cast<uint16_t>(data.size());
    const uint8_t lengthBytes[2] = {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
    uint16_t crc = crc16(lengthBytes, 2, 0);
    crc = crc16(data.data(), data.size(), crc);
    put(address, {0x55, 0xAA, static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8),
                  lengthBytes[0], lengthBytes[1]});
    put(address + 6, data);
}

void KV1xxEEPROMImage::putBcd(uint32_t address, unsigned int number)
{
    const auto digit = [number](unsigned int power) { return static_cast<uint8_t>((number / power) % 10); };
    put(address, {static_cast<uint8_t>((digit(1000) << 4) | digit(100)),
                  static_cast<uint8_t>((digit(10) << 4) | digit(1))});
}

void KV1xxEEPROMImage::putImageRegistration(const std::vector<KV1xxIntrinsicsRecord>& depth,
                                            const std::vector<KV1xxIntrinsicsRecord>& color,
                                            const std::array<float, 12>& extrinsics)
{
    const auto putList = [this](uint32_t countAddress, const std::vector<KV1xxIntrinsicsRecord>& records) {
        put(countAddress, {static_cast<uint8_t>(records.size())});
        for (std::size_t i = 0; i < records.size(); ++i) {
            const KV1xxIntrinsicsRecord& r = records[i];
            const auto address = static_cast<uint32_t>(countAddress + 1 + 37 * i);
            put(address, {r.frameFormat});
            putFloats(address + 1, {r.fx, r.cx, r.fy, r.cy, r.k1, r.k2, r.p1, r.p2, r.k3});
        }
    };
    putList(0xF100, depth);
    putList(0xF200, color);
    putFloats(0xF500, std::vector<float>(extrinsics.begin(), extrinsics.end()));
}

} // namespace Kestravion::CameraModel
