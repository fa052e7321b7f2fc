// The frame that carries one message on the local transport, its header and the bounds put on it.
#pragma once

#include "foundation/serialisation/ByteArray.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::IPC {

// A frame on the wire: int32 channel, int32 total length (the 8 header bytes included), payload;
// little-endian. Everything read from a socket is checked against these bounds before it is used.
struct FrameLimits
{
    static constexpr std::int32_t headerSize = 8;
    // The protocol's own messages are small (bulk data travels in shared memory).
    static constexpr std::int32_t maxTotalLength = 16 * 1024 * 1024;
    static constexpr std::int32_t maxPayloadLength = maxTotalLength - headerSize;
    static constexpr std::int32_t minChannels = 1;
    static constexpr std::int32_t maxChannels = 16;
    // Frames queued per channel of a server connection before its client counts as flooding.
    static constexpr std::size_t serverQueueCapacity = 64;
    // Payload bytes a server connection may hold, queued over all its channels and in the frame being read,
    // before its client counts as flooding: one frame of the largest size and room for the small ones
    // around it.
    static constexpr std::size_t serverQueuedBytes = std::size_t{maxTotalLength} + 4 * 1024 * 1024;
    // The same over all the server's connections together: three frames of the largest size at once, far
    // above what the protocol's own traffic ever queues. A connection's first serverUnsharedBytes do not
    // count against it: more than a client's requests and acknowledgements ever queue (a few hundred
    // bytes), so clients that flood cannot take the room of ordinary ones.
    static constexpr std::size_t serverQueuedBytesInAll = std::size_t{64} * 1024 * 1024;
    static constexpr std::size_t serverUnsharedBytes = 64 * 1024;
    // How long one frame may take to go out, a new client to send its first frame, and a client's connect.
    static constexpr std::chrono::milliseconds sendTimeout{5000};
    static constexpr std::chrono::milliseconds firstFrameTimeout{5000};
    static constexpr std::chrono::milliseconds connectTimeout{5000};
    // How long the rest of a frame may take to come once its first bytes have.
    static constexpr std::chrono::milliseconds frameTimeout{5000};
};

struct FrameHeader
{
    std::int32_t channel = 0;
    std::int32_t totalLength = FrameLimits::headerSize;

    std::int32_t payloadLength() const { return totalLength - FrameLimits::headerSize; }
};

// The header and payload as they go on the wire.
std::vector<unsigned char> encodeFrame(int channel, const Utils::ByteArray& payload);

// The header of the first 8 bytes, or the reason it is broken (a total length below the header or above
// the maximum).
struct DecodedHeader
{
    std::optional<FrameHeader> header;
    std::string fault;
};
DecodedHeader decodeFrameHeader(const unsigned char* bytes);

// Whether a channel count announced by a client lies in the accepted range.
constexpr bool isValidChannelCount(std::int64_t count)
{
    return count >= FrameLimits::minChannels && count <= FrameLimits::maxChannels;
}

} // namespace Kestravion::IPC
