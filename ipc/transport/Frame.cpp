// Frame encoding and the checks of a received frame header.
#include "ipc/transport/Frame.h"

#include "foundation/serialisation/LittleEndian.h"

#include <algorithm>

namespace Kestravion::IPC {

// Turns a channel and a payload into the bytes of one frame, and the first 8 bytes of a received
// frame back into a checked header. The total length counts the header, so an empty payload gives
// 8 and one of 100 bytes gives 108. Encoding sets no upper bound of its own; decoding refuses a
// total outside 8 to 16777216.
std::vector<unsigned char> encodeFrame(int channel, const Utils::ByteArray& payload)
{
    const std::size_t size = static_cast<std::size_t>(std::max(payload.size(), 0));
    std::vector<unsigned char> frame(FrameLimits::headerSize + size);
    Utils::LittleEndian::store(static_cast<std::int32_t>(channel), frame.data());
    Utils::LittleEndian::store(static_cast<std::int32_t>(frame.size()), frame.data() + 4);
    if (size > 0)
        std::copy_n(payload.data(), size, frame.data() + FrameLimits::headerSize);
    return frame;
}

DecodedHeader decodeFrameHeader(const unsigned char* bytes)
{
    FrameHeader header;
    header.channel = Utils::LittleEndian::load<std::int32_t>(bytes);
    header.totalLength = Utils::LittleEndian::load<std::int32_t>(bytes + 4);
    // Keeps payloadLength from going negative: a total of 5 would give -3.
    if (header.totalLength < FrameLimits::headerSize)
        return {std::nullopt, "broken frame: total length " + std::to_string(header.totalLength) +
                                      " is below the header's 8 bytes"};
    if (header.totalLength > FrameLimits::maxTotalLength)
        return {std::nullopt, "broken frame: total length " + std::to_string(header.totalLength) +
                                      " is above the maximum of " +
                                      std::to_string(FrameLimits::maxTotalLength)};
    return {header, {}};
}

} // namespace Kestravion::IPC
