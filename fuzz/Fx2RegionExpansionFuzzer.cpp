// Fuzz target: the FX2 back end's region expansion over arbitrary frame sizes, regions, FourCC fields,
// transfer lengths and caller buffer sizes. A 24-byte header gives them; the rest is the transfer. Whatever
// the refusal check lets through must stay inside the transfer and the caller's buffer (the sanitizers see
// every byte past either), and the transfer size never wraps or comes out negative.
#include "plugins/backends/fx2/Fx2FrameLayout.h"

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t headerBytes = 24;
// Caller buffers up to 1 MiB: more than a QVGA frame of 4 bytes a pixel three times over.
constexpr uint32_t destinationLimit = 1u << 20;

int32_t signed32(const uint8_t* bytes)
{
    int32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint16_t unsigned16(const uint8_t* bytes)
{
    uint16_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The caller's buffer: one allocation of the largest size for the whole run (a fresh megabyte an input
// costs more than the expansion), of which only the input's size is addressable, so that a write one byte
// past it is caught as in a buffer of exactly that size.
uint8_t* destinationOf(std::size_t bytes)
{
    static const std::unique_ptr<uint8_t[]> buffer(new uint8_t[destinationLimit]);
    ASAN_UNPOISON_MEMORY_REGION(buffer.get(), destinationLimit);
    std::memset(buffer.get(), 0xEE, bytes);
    ASAN_POISON_MEMORY_REGION(buffer.get() + bytes, destinationLimit - bytes);
    return buffer.get();
}

bool allZero(const uint8_t* bytes, std::size_t size)
{
    return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Kestravion;
    if (size < headerBytes)
        return 0;
    // Small regions most of the time, so that placements are reached, and any 32-bit value now and then.
    const bool wide = data[0] & 1;
    const auto field = [&](std::size_t offset) {
        return wide ? signed32(data + offset) : static_cast<int32_t>(static_cast<int8_t>(data[offset])) * 4;
    };
    const RegionOfInterestInternal region{field(1), field(5), field(9), field(13)};
    const Plugin::Fx2FrameGeometry geometry{unsigned16(data + 17), unsigned16(data + 19),
                                            static_cast<int8_t>(data[21])};
    const std::size_t destinationBytes =
            (static_cast<uint32_t>(unsigned16(data + 22)) * 64) % destinationLimit;
    const FourCC fourCC{data[0] & 2 ? Core::FOURCC_I8IQ : Core::FOURCC_PIQ, false, geometry.fourCCThirdField};

    const int64_t transfer =
            Plugin::fx2TransferBytes(region.width, region.height, fourCC, data[0] >> 4, data[0] & 4);
    if (transfer < 0 || ((region.width <= 0 || region.height <= 0) && transfer != 0))
        std::abort();

    // An exactly sized copy, so that a read one byte past it is caught.
    const std::vector<uint8_t> source(data + headerBytes, data + size);
    if (Plugin::fx2RegionRefusal(region, geometry, source.size(), destinationBytes))
        return 0;
    uint8_t* destination = destinationOf(destinationBytes);
    Plugin::fx2ExpandRegion(source.data(), destination, destinationBytes, region, geometry);
    // A region narrower than a group places nothing: the caller gets a zeroed frame.
    if (region.width < 8 && !allZero(destination, destinationBytes))
        std::abort();
    return 0;
}
