// Reading and writing intrinsics records and their table.
#include "plugins/cdk/node/Intrinsics.h"

#include "foundation/serialisation/Crc.h"
#include "plugin-framework/configurations/FrameFormats.h"

#include <cstring>

namespace Kestravion::Plugin {

namespace {

constexpr unsigned s_registerCount = 256;
constexpr unsigned s_crcLength = 2;

// Building the integer by shifts makes the result independent of the host's byte order, and memcpy
// reinterprets the bits without an alignment or aliasing problem. The bytes 00 00 80 3F become
// 0x3F800000, which is 1.0.
float floatAt(const unsigned char* bytes)
{
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 does not fit a
    // signed int.
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value = 0.0F;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The inverse of floatAt, lowest byte first, so a value written here reads back bit for bit.
void putFloat(unsigned char* out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

} // namespace

// The offsets mirror those in marshal, and both must change together. The size fields are low byte
// first: 0x40, 0x01 is a width of 320. The values themselves are not checked; an unusable size
// shows up later, in toCameraIntrinsics.
std::unique_ptr<Intrinsics> Intrinsics::unmarshal(const unsigned char* bytes, unsigned length)
{
    if (bytes == nullptr || length < s_recordLength)
        return nullptr;
    auto record = std::make_unique<Intrinsics>();
    record->parameters.width = bytes[0] | bytes[1] << 8;
    record->parameters.height = bytes[2] | bytes[3] << 8;
    record->parameters.fx = floatAt(bytes + 4);
    record->parameters.fy = floatAt(bytes + 8);
    record->parameters.cx = floatAt(bytes + 12);
    record->parameters.cy = floatAt(bytes + 16);
    record->parameters.k1 = floatAt(bytes + 20);
    record->parameters.k2 = floatAt(bytes + 24);
    record->parameters.p1 = floatAt(bytes + 28);
    record->parameters.p2 = floatAt(bytes + 32);
    record->parameters.k3 = floatAt(bytes + 36);
    return record;
}

// Width and height keep only their low 16 bits, since the record has two bytes for each.
int Intrinsics::marshal(unsigned char* out, unsigned length) const
{
    if (out == nullptr || length < s_recordLength)
        return -1;
    const IntrinsicParametersInternal& p = parameters;
    out[0] = static_cast<unsigned char>(p.width);
    out[1] = static_cast<unsigned char>(p.width >> 8);
    out[2] = static_cast<unsigned char>(p.height);
    out[3] = static_cast<unsigned char>(p.height >> 8);
    // The array order is the record order and sets the offsets: entry i lands at 4 + 4 * i, so k3,
    // the ninth entry, goes to byte 36, where unmarshal looks for it. Reordering this list changes
    // the stored format.
    const float fields[] = {p.fx, p.fy, p.cx, p.cy, p.k1, p.k2, p.p1, p.p2, p.k3};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        putFloat(out + 4 + 4 * i, fields[i]);
    return 0;
}

// The end is one past the last byte, so 256 itself still fits. With a data address of 10 and a
// CRC, six records end at 10 + 1 + 240 + 2 = 253 and fit, while seven end at 293 and do not.
bool IntrinsicsTable::fits(unsigned dataAddress, std::size_t count, bool withCrc)
{
    const std::size_t end =
            dataAddress + 1 + Intrinsics::s_recordLength * count + (withCrc ? s_crcLength : 0);
    return end <= s_registerCount;
}

// The count is checked before it sizes a buffer or drives any further read. The raw bytes are then
// gathered in one block, so that the CRC can be verified before a single record is decoded. A
// count of 0 gives an empty list, though with a CRC the stored value is still compared.
std::vector<Intrinsics> IntrinsicsTable::read(const RomByteReader& readByte, unsigned dataAddress,
                                              bool withCrc)
{
    try {
        const uint8_t count = readByte(dataAddress);
        if (count == s_neverWritten)
            throw InitializationPluginException("ROM is not initialized");
        if (!fits(dataAddress, count, withCrc))
            throw InitializationPluginException("intrinsics table of " + std::to_string(count) +
                                                " records does not fit the sensor board memory");
        std::vector<unsigned char> bytes(Intrinsics::s_recordLength * count);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = readByte(static_cast<unsigned>(dataAddress + 1 + i));
        if (withCrc) {
            const unsigned crcAddress = static_cast<unsigned>(dataAddress + 1 + bytes.size());
            const unsigned stored = readByte(crcAddress) | readByte(crcAddress + 1) << 8;
            if (stored != Utils::Crc16::compute(bytes.data(), static_cast<unsigned>(bytes.size()), 0))
                throw InitializationPluginException("Crc check failed for intrinsic parameters");
        }
        std::vector<Intrinsics> records;
        records.reserve(count);
        // The result can be dereferenced at once: the pointer is into a filled buffer and the
        // length is exactly one record, so unmarshal does not return null here.
        for (std::size_t k = 0; k < count; ++k)
            records.push_back(*Intrinsics::unmarshal(bytes.data() + Intrinsics::s_recordLength * k,
                                                     Intrinsics::s_recordLength));
        return records;
    } catch (const InitializationPluginException&) {
        throw;
    } catch (const PluginException& failure) {
        // Read failures change type but keep their message, so a caller has one exception type to
        // handle for a table that cannot be loaded.
        throw InitializationPluginException(failure.message());
    }
}

std::vector<uint8_t> IntrinsicsTable::build(const std::vector<Intrinsics>& records, unsigned dataAddress,
                                            bool withCrc)
{
    if (!fits(dataAddress, records.size(), withCrc))
        throw ArgumentPluginException(
                "at most " +
                std::to_string((s_registerCount - dataAddress - 1 - (withCrc ? s_crcLength : 0)) /
                               Intrinsics::s_recordLength) +
                " intrinsics records fit the sensor board memory");
    std::vector<uint8_t> bytes(1 + Intrinsics::s_recordLength * records.size());
    // The cast loses nothing, because fits allows at most six records even from register 0. The
    // count therefore can't collide with the never-written mark 255 either.
    bytes[0] = static_cast<uint8_t>(records.size());
    for (std::size_t k = 0; k < records.size(); ++k)
        records[k].marshal(bytes.data() + 1 + Intrinsics::s_recordLength * k, Intrinsics::s_recordLength);
    // The count byte is left out of the CRC, as it is in read. The CRC is computed before its own
    // two bytes are appended, while the vector still ends with the last record.
    if (withCrc) {
        const uint16_t crc =
                Utils::Crc16::compute(bytes.data() + 1, static_cast<unsigned>(bytes.size() - 1), 0);
        bytes.push_back(static_cast<uint8_t>(crc));
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return bytes;
}

std::vector<CameraIntrinsics> IntrinsicsTable::toCameraIntrinsics(const std::vector<Intrinsics>& records)
{
    std::vector<CameraIntrinsics> list;
    list.reserve(records.size());
    for (const Intrinsics& record : records)
        list.push_back({FrameFormat_fromResolution(record.parameters.width, record.parameters.height),
                        record.parameters});
    return list;
}

std::vector<Intrinsics> IntrinsicsTable::fromCameraIntrinsics(const std::vector<CameraIntrinsics>& list)
{
    std::vector<Intrinsics> records(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        // The whole struct is copied first and its size then overwritten. In the other order the
        // copy would bring back the entry's own width and height.
        records[k].parameters = list[k].parameters;
        FrameFormat_toResolution(list[k].frameFormat, &records[k].parameters.width,
                                 &records[k].parameters.height);
    }
    return records;
}

} // namespace Kestravion::Plugin
