// Building CDK board memory images byte by byte.
#include "camera-model/CdkMemoryImage.h"

#include <cstring>

namespace Kestravion::CameraModel {

namespace {

// Builds each image as a growing byte vector: multi-byte values are split low byte first, and
// checksums are computed over bytes already laid down and then added behind them. The entry
// builders make the pieces that a caller joins into a configuration's commandEntries, which slot
// copies unchanged into its blob. Nothing is shared between calls, so each result depends on the
// arguments alone. What a checksum covers differs between board id, intrinsics table and slot.
void append(std::vector<uint8_t>& bytes, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

uint16_t CdkMemoryImage::crc16(const uint8_t* bytes, std::size_t length)
{
    // Starts from 0 and works low bit first, with 0xA001 as the reversed polynomial. The single
    // byte 0x01 gives 0xC0C1, and a length of 0 gives 0.
    uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<uint8_t> CdkMemoryImage::boardId(uint8_t format, const BoardEntry& board)
{
    std::vector<uint8_t> bytes{format};
    append(bytes, board.moduleType, 2);
    append(bytes, board.hwVersion, 2);
    append(bytes, board.idValue, 4);
    // The CRC covers the format byte as well, and is computed before append lengthens the vector.
    if (format == 2)
        append(bytes, crc16(bytes.data(), bytes.size()), 2);
    return bytes;
}

std::vector<uint8_t> CdkMemoryImage::floatEntry(uint8_t id, float value)
{
    // Copies the bit pattern; a numeric cast would turn 0.5 into 0. Id 5 with 0.5F (0x3F000000)
    // becomes 05 00 00 00 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<uint8_t> bytes{id};
    append(bytes, bits, 4);
    return bytes;
}

std::vector<uint8_t> CdkMemoryImage::intEntry(uint8_t id, int32_t value)
{
    std::vector<uint8_t> bytes{id};
    append(bytes, static_cast<uint32_t>(value), 4);
    return bytes;
}

std::vector<uint8_t> CdkMemoryImage::boolEntry(uint8_t id, bool value)
{
    // True is stored as 0xFF, not 1, and the entry is 2 bytes long where numbers take 5.
    return {id, static_cast<uint8_t>(value ? 0xFF : 0x00)};
}

std::vector<uint8_t> CdkMemoryImage::regionEntry(uint8_t id, uint16_t x, uint16_t y, uint16_t width,
                                                 uint16_t height)
{
    // Id 13 with 0, 0, 320, 240 becomes 0D 00 00 00 00 40 01 F0 00.
    std::vector<uint8_t> bytes{id};
    for (uint16_t value : {x, y, width, height})
        append(bytes, value, 2);
    return bytes;
}

std::vector<uint8_t> CdkMemoryImage::intrinsicsTable(const std::vector<IntrinsicsRecord>& records,
                                                     bool withCrc)
{
    std::vector<uint8_t> bytes{static_cast<uint8_t>(records.size())};
    for (const IntrinsicsRecord& record : records) {
        append(bytes, record.width, 2);
        append(bytes, record.height, 2);
        for (const float value : record.values) {
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            append(bytes, bits, 4);
        }
    }
    // Unlike in boardId, the first byte stays outside the CRC: it covers the records but not their
    // count. One record makes 1 + 40 + 2 = 43 bytes.
    if (withCrc)
        append(bytes, crc16(bytes.data() + 1, bytes.size() - 1), 2);
    return bytes;
}

std::vector<uint8_t> CdkMemoryImage::serialNumber(const std::string& text)
{
    std::vector<uint8_t> bytes(40, 0);
    // Characters land on even offsets and the zero fill supplies the rest. Text beyond 20
    // characters is cut; "cdk0001" ends at offset 12.
    for (std::size_t i = 0; i < text.size() && i < 20; ++i)
        bytes[2 * i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

std::vector<uint8_t> CdkMemoryImage::slot(const Configuration& configuration, bool formatTwo)
{
    // The blob is built apart because its length has to stand in front of it and its CRC covers
    // neither the flags byte nor that length.
    std::vector<uint8_t> blob;
    append(blob, configuration.usbFirmwareVersion, 4);
    append(blob, configuration.tofFirmwareVersion, 4);
    for (const BoardEntry& board : configuration.boards) {
        append(blob, board.moduleType, 2);
        append(blob, board.hwVersion, 2);
        append(blob, board.idValue, 4);
    }
    // The length has one byte, so name must not exceed 255 bytes for a reader to find the entries
    // behind it.
    blob.push_back(static_cast<uint8_t>(configuration.name.size()));
    blob.insert(blob.end(), configuration.name.begin(), configuration.name.end());
    append(blob, static_cast<uint32_t>(configuration.commandEntries.size()), 2);
    blob.insert(blob.end(), configuration.commandEntries.begin(), configuration.commandEntries.end());
    append(blob, static_cast<uint16_t>(configuration.phaseOffset1), 2);
    if (formatTwo)
        append(blob, static_cast<uint16_t>(configuration.phaseOffset2), 2);

    std::vector<uint8_t> bytes{0};
    if (formatTwo)
        append(bytes, static_cast<uint32_t>(blob.size()), 2);
    bytes.insert(bytes.end(), blob.begin(), blob.end());
    if (formatTwo)
        append(bytes, crc16(blob.data(), blob.size()), 2);
    return bytes;
}

} // namespace Kestravion::CameraModel
