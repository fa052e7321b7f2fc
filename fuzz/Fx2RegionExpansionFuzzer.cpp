// Fuzz target: the FX2 back end's region expansion over arbitrary frame sizes, regions, FourCC fields,
// transfer lengths and caller buffer sizes. A 24-byte header gives them; the rest is the transfer. Whatever
// the refusal check lets through must stay inside the transfer and the caller's buffer (the sanitizers see
// every byte past either), and the transfer size never wraps or comes out negative.
#include "plugins/backends/fx2/Fx2FrameLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

    // Exactly sized copies, so that a read or write one byte past either is caught.
    const std::vector<uint8_t> source(data + headerBytes, data + size);
    if (Plugin::fx2RegionRefusal(region, geometry, source.size(), destinationBytes))
        return 0;
    std::vector<uint8_t> destination(destinationBytes, 0xEE);
    Plugin::fx2ExpandRegion(source.data(), destination.data(), destination.size(), region, geometry);
    // A region narrower than a group places nothing: the caller gets a zeroed frame.
    if (region.width < 8)
        for (const uint8_t byte : destination)
            if (byte != 0)
                std::abort();
    return 0;
}
