// One lens-intrinsics record of the sensor board memory, and the table of them behind the board id.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugins/cdk/node/RomByteReader.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::Plugin {

// Record, 40 bytes little-endian: width, height (16 bits), fx, fy, cx, cy, k1, k2, p1, p2, k3 (floats).
// The parameters keep k3 before p1 and p2, as every in-memory form does.
class Intrinsics
{
public:
    static constexpr unsigned s_recordLength = 40;

    virtual ~Intrinsics() = default;

    // Null when bytes is null or length is below 40.
    static std::unique_ptr<Intrinsics> unmarshal(const unsigned char* bytes, unsigned length);
    // 0 on success; -1 (nothing written) when out is null or length is below 40.
    int marshal(unsigned char* out, unsigned length) const;

    IntrinsicParametersInternal parameters;
};

// The table from register D: count N (255: never written), N records, and with a format-2 sensor board id
// the CRC-16/ARC of the record bytes. The memory has 8-bit addresses, so the whole table ends below
// register 256.
class IntrinsicsTable
{
public:
    static constexpr uint8_t s_neverWritten = 255;

    // Whether N records (and the CRC) starting at dataAddress end below register 256.
    static bool fits(unsigned dataAddress, std::size_t count, bool withCrc);

    // Throws InitializationPluginException: "ROM is not initialized", "Crc check failed for intrinsic
    // parameters", a count that cannot fit below register 256 (a damaged table: read on, the addresses
    // would wrap into the board id), or the read's own message.
    static std::vector<Intrinsics> read(const RomByteReader& readByte, unsigned dataAddress, bool withCrc);

    // The bytes from register D on: count, records, CRC. Throws ArgumentPluginException for a list that
    // does not fit below register 256, before anything is written.
    static std::vector<uint8_t> build(const std::vector<Intrinsics>& records, unsigned dataAddress,
                                      bool withCrc);

    // The node's list: each record's frame format from its size. An unknown size throws
    // ArgumentPluginException (from FrameFormat_fromResolution).
    static std::vector<CameraIntrinsics> toCameraIntrinsics(const std::vector<Intrinsics>& records);
    // The records to store: width and height from each frame format, not from the entry's own fields. A
    // format without a size throws ArgumentPluginException.
    static std::vector<Intrinsics> fromCameraIntrinsics(const std::vector<CameraIntrinsics>& list);
};

} // namespace Kestravion::Plugin
