// The per-frame metadata block that cameras with metadata support deliver with every raw depth frame: its
// reader, writer, comparison and text form.
#pragma once

#include "rom/metadata/MetadataRecords.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace Kestravion::Meta {

// What Metadata::deserialize is asked to read.
struct MetadataArgs
{
    // The caller's, used only by its reader: the object handed back to it and the raw frame.
    void* context = nullptr;
    const void* rawData = nullptr;
    // The block occupies the Metadata::s_blockSize bytes before this position of the caller's data.
    uint32_t end = 0;
    uint32_t flags = 0;
};

// Copies count bytes at position of the caller's data (args says which) to destination.
using MetadataReader = void (*)(const MetadataArgs& args, unsigned char* destination, unsigned int position,
                                unsigned int count);

// The block in memory: a plain value.
//
// Block form, little-endian, 966 bytes: 0-7 the IMU board state, 64 the four IMU values, 128 the version (3
// or 4), 130 auxWord, 134 the accelerometer, 140 frameStamp, 144 timeStamp, 148 the temperatures, 168-195
// the registers (version 4), 768 modeBits, 770 the button mask and from 772 five button records, 802 the
// histogram count and from 804 its entries (version 4; room for 79), 962 a trailing word, 0.
class Metadata
{
public:
    static constexpr unsigned int s_blockSize = 966;
    static constexpr unsigned int s_versionOffset = 128;
    static constexpr unsigned int s_histogramCountOffset = 802;
    static constexpr unsigned int s_histogramOffset = 804;
    static constexpr unsigned int s_trailingWordOffset = 962;
    static constexpr unsigned int s_maximumHistogramEntries = (s_trailingWordOffset - s_histogramOffset) / 2;

    // Reads the whole block through reader, once, into storage of its own. A version other than 3 or 4 in
    // it gives the default record (invalid, version 0), and so does an end position with no room for a
    // block before it, with nothing read. A histogram count beyond the block's room keeps the entries that
    // fit and makes the record invalid. Nothing else in the block's content fails; the reader's own failures
    // pass through.
    static Metadata deserialize(const MetadataArgs& args, MetadataReader reader);
    // The block of metadata as version (3 or 4) with flags; its own metaDataVersion is written whatever
    // version says. The block has room for five buttons and 79 histogram entries: further ones are left out,
    // missing buttons are written as zeros.
    static std::vector<uint8_t> serialize(const Metadata& metadata, unsigned char version,
                                          unsigned int flags);

    // Field by field, ignoring the registers.
    bool operator==(const Metadata& other) const;

    // The IMU board, IMU data, accelerometer, temperatures, auto exposure and every button are valid, and
    // for version 4 the registers too.
    bool valid = false;
    IMUBoardConfig imuBoardConfig;
    IMUData imuData;
    // 3 or 4; 0 when the block had neither.
    uint16_t metaDataVersion = 0;
    // Carried through and compared, not printed.
    uint32_t auxWord = 0;
    AccelerometerData accelerometer;
    uint32_t frameStamp = 0;
    uint32_t timeStamp = 0;
    TemperatureData temperatures;
    uint16_t modeBits = 0;
    AutoExposureData autoExposure;
    // Five from deserialize.
    std::vector<ButtonData> buttons;
    Registers registers;
};

// The text form for logs: "Metadata - valid" (or "invalid"), then one line per part between braces.
std::ostream& operator<<(std::ostream& stream, const Metadata& metadata);

namespace MetadataSerializer {

// A part of the block read from the block's bytes (size of them at block) for version and flags.
template <typename T>
T deserialize(const uint8_t* block, unsigned int size, unsigned char version, unsigned int flags);

// Block bytes 0-7, the codes through enum_cast, valid when the firmware version is not 0. With flag bit 0
// (no IMU board) a valid record with every other field at its default; with fewer than 8 bytes an invalid
// default record.
template <>
IMUBoardConfig deserialize<IMUBoardConfig>(const uint8_t* block, unsigned int size, unsigned char version,
                                           unsigned int flags);

} // namespace MetadataSerializer

} // namespace Kestravion::Meta
