// Tagged ROM region images built from the byte formats alone: management header, block chain, container
// header, sections and payload blocks with their CRC-16s, and the reader that takes such a region apart.
#include "emulation/TaggedRomImage.h"

#include <cstring>
#include <map>
#include <set>

namespace Kestravion::Emulation {
namespace {

constexpr uint32_t s_managementHeaderSize = 17;
constexpr uint32_t s_blockHeaderSize = 10;
constexpr uint32_t s_sectionOverhead = 13;
constexpr uint32_t s_payloadBlockHeaderSize = 6;

void put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void putFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, bits);
}

void putFloats(std::vector<uint8_t>& out, const std::vector<float>& values)
{
    for (const float value : values)
        putFloat(out, value);
}

uint16_t get16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t get32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void appendCrc(std::vector<uint8_t>& out, std::size_t from)
{
    put16(out, TaggedRomImage::crc16(out.data() + from, out.size() - from));
}

std::vector<uint8_t> managementHeader(const TaggedRomRegion& region, uint32_t firstBlock)
{
    std::vector<uint8_t> out{0x01, 1, 1};
    put32(out, region.size);
    put32(out, region.chunkSize);
    put32(out, firstBlock);
    appendCrc(out, 0);
    return out;
}

std::vector<uint8_t> sectionBytes(const TaggedRomSection& section)
{
    std::vector<uint8_t> out{0xA5};
    put32(out, static_cast<uint32_t>(section.payload.size() + s_sectionOverhead));
    out.push_back(section.type);
    out.push_back(section.flags);
    put16(out, section.uid);
    appendCrc(out, 0);
    out.insert(out.end(), section.payload.begin(), section.payload.end());
    put16(out, section.payload.empty()
                       ? 0
                       : TaggedRomImage::crc16(section.payload.data(), section.payload.size()));
    return out;
}

std::optional<TaggedRomSection> parseSection(const std::vector<uint8_t>& data)
{
    if (data.size() < s_sectionOverhead || data[0] != 0xA5 ||
        get16(&data[9]) != TaggedRomImage::crc16(data.data(), 9))
        return std::nullopt;
    const uint32_t total = get32(&data[1]);
    if (total < s_sectionOverhead || total > data.size())
        return std::nullopt;
    TaggedRomSection section{get16(&data[7]), data[5], data[6],
                             std::vector<uint8_t>(data.begin() + 11, data.begin() + (total - 2))};
    const uint16_t crc = section.payload.empty()
                                 ? 0
                                 : TaggedRomImage::crc16(section.payload.data(), section.payload.size());
    if (get16(&data[total - 2]) != crc)
        return std::nullopt;
    return section;
}

} // namespace

uint16_t TaggedRomImage::crc16(const uint8_t* data, std::size_t length, uint16_t initial)
{
    uint16_t crc = initial;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<uint8_t> TaggedRomImage::write(const TaggedRomRegion& region,
                                           const std::vector<TaggedRomSection>& sections, uint8_t fill)
{
    if (region.chunkSize == 0 || region.size < s_managementHeaderSize)
        return {};
    std::vector<uint8_t> bytes(region.size, fill);
    std::vector<std::vector<uint8_t>> datas{{0x01, 0x01, 0x50, 0xC0}};
    for (const TaggedRomSection& section : sections)
        datas.push_back(sectionBytes(section));

    // Blocks follow each other away from the header, each in whole chunks, as the block store appends them.
    std::vector<uint32_t> offsets;
    uint64_t free = region.headerAtStart ? s_managementHeaderSize : region.size - s_managementHeaderSize;
    for (const std::vector<uint8_t>& data : datas) {
        const uint64_t total = data.size() + s_blockHeaderSize;
        const uint64_t need = (total + region.chunkSize - 1) / region.chunkSize * region.chunkSize;
        if (region.headerAtStart) {
            if (free + need > region.size)
                return {};
            offsets.push_back(static_cast<uint32_t>(free));
            free += need;
        } else {
            if (need > free)
                return {};
            free -= need;
            offsets.push_back(static_cast<uint32_t>(free));
        }
    }
    for (std::size_t i = 0; i < datas.size(); ++i) {
        std::vector<uint8_t> block;
        put32(block, static_cast<uint32_t>(datas[i].size() + s_blockHeaderSize));
        put32(block, i + 1 < datas.size() ? region.base + offsets[i + 1] : 0);
        appendCrc(block, 0);
        block.insert(block.end(), datas[i].begin(), datas[i].end());
        std::memcpy(bytes.data() + offsets[i], block.data(), block.size());
    }
    const std::vector<uint8_t> header = managementHeader(region, region.base + offsets.front());
    const uint32_t headerOffset = region.headerAtStart ? 0 : region.size - s_managementHeaderSize;
    std::memcpy(bytes.data() + headerOffset, header.data(), header.size());
    return bytes;
}

std::optional<std::vector<TaggedRomSection>> TaggedRomImage::read(const TaggedRomRegion& region,
                                                                  const std::vector<uint8_t>& bytes)
{
    if (bytes.size() != region.size || region.size < s_managementHeaderSize)
        return std::nullopt;
    const uint8_t* header = bytes.data() + (region.headerAtStart ? 0 : region.size - s_managementHeaderSize);
    if (header[0] != 0x01 || header[2] > 1 || get16(header + 15) != crc16(header, 15))
        return std::nullopt;
    const auto inRegion = [&](uint64_t address, uint64_t length) {
        return address >= region.base && address + length <= uint64_t{region.base} + region.size;
    };
    std::map<uint16_t, TaggedRomSection> byUid;
    std::vector<uint16_t> order;
    std::set<uint32_t> seen;
    bool containerHeader = false;
    for (uint32_t address = get32(header + 11); address != 0 && seen.insert(address).second;) {
        if (!inRegion(address, s_blockHeaderSize))
            break;
        const uint8_t* block = bytes.data() + (address - region.base);
        const uint32_t allocated = get32(block);
        if (get16(block + 8) != crc16(block, 8) || allocated < s_blockHeaderSize ||
            !inRegion(address, allocated))
            break;
        const std::vector<uint8_t> data(block + s_blockHeaderSize, block + allocated);
        if (!containerHeader) {
            if (data.size() < 4 || data[0] == 0 || data[1] > 1 || get16(&data[2]) != crc16(data.data(), 2))
                return std::nullopt;
            containerHeader = true;
        } else if (std::optional<TaggedRomSection> section = parseSection(data)) {
            if (byUid.count(section->uid) == 0)
                order.push_back(section->uid);
            byUid[section->uid] = std::move(*section);
        }
        address = get32(block + 4);
    }
    if (!containerHeader)
        return std::nullopt;
    std::vector<TaggedRomSection> sections;
    for (const uint16_t uid : order)
        sections.push_back(byUid[uid]);
    return sections;
}

std::vector<TaggedRomBlock> TaggedRomImage::blocks(const std::vector<uint8_t>& payload)
{
    std::vector<TaggedRomBlock> result;
    for (std::size_t at = 0; payload.size() - at >= s_payloadBlockHeaderSize;) {
        const uint32_t total = get32(&payload[at + 2]);
        if (total < s_payloadBlockHeaderSize || total > payload.size() - at)
            break;
        result.push_back({payload[at], payload[at + 1],
                          std::vector<uint8_t>(payload.begin() + static_cast<std::ptrdiff_t>(at + 6),
                                               payload.begin() + static_cast<std::ptrdiff_t>(at + total))});
        at += total;
    }
    return result;
}

TaggedRomPayload& TaggedRomPayload::block(uint8_t type, const std::vector<uint8_t>& data)
{
    m_bytes.push_back(type);
    m_bytes.push_back(1);
    put32(m_bytes, static_cast<uint32_t>(data.size() + s_payloadBlockHeaderSize));
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    return *this;
}

TaggedRomPayload& TaggedRomPayload::systemInfoData(const std::vector<uint8_t>& guid, uint16_t prvNumber,
                                                   const std::string& productionId)
{
    std::vector<uint8_t> data(guid);
    data.resize(16, 0);
    put16(data, prvNumber);
    data.insert(data.end(), productionId.begin(), productionId.end());
    data.push_back(0);
    return block(0x01, data);
}

TaggedRomPayload& TaggedRomPayload::typeNumber(uint8_t type, uint16_t value)
{
    std::vector<uint8_t> data;
    put16(data, value);
    return block(type, data);
}

TaggedRomPayload& TaggedRomPayload::timestamp(uint32_t value)
{
    std::vector<uint8_t> data;
    put32(data, value);
    return block(0x03, data);
}

TaggedRomPayload& TaggedRomPayload::intrinsics(bool colour, uint16_t width, uint16_t height,
                                               const std::vector<float>& values)
{
    std::vector<uint8_t> data;
    put16(data, width);
    put16(data, height);
    putFloats(data, values);
    return block(colour ? 0x11 : 0x10, data);
}

TaggedRomPayload& TaggedRomPayload::extrinsics(const std::vector<float>& values)
{
    std::vector<uint8_t> data;
    putFloats(data, values);
    return block(0x12, data);
}

TaggedRomPayload& TaggedRomPayload::accelerometer(float x, float y, float z)
{
    std::vector<uint8_t> data;
    putFloats(data, {x, y, z});
    return block(0x21, data);
}

TaggedRomPayload& TaggedRomPayload::overheating(uint8_t soft, uint8_t hard)
{
    return block(0x20, {soft, hard});
}

TaggedRomPayload& TaggedRomPayload::temperatureCalibration(const std::vector<float>& values)
{
    std::vector<uint8_t> data{static_cast<uint8_t>(values.size())};
    putFloats(data, values);
    return block(0x22, data);
}

TaggedRomPayload& TaggedRomPayload::phaseOffset(int which, int16_t value)
{
    std::vector<uint8_t> data;
    put16(data, static_cast<uint16_t>(value));
    return block(which == 2 ? 0x41 : 0x40, data);
}

TaggedRomPayload& TaggedRomPayload::temperatureCompensation(uint8_t algorithm,
                                                            const std::vector<float>& coefficients)
{
    std::vector<uint8_t> data{algorithm, static_cast<uint8_t>(coefficients.size())};
    putFloats(data, coefficients);
    return block(0x42, data);
}

} // namespace Kestravion::Emulation
