// IPC::SetUpFrames: what the server reads from a new client's set-up frames, one frame at a time.
#pragma once

#include "foundation/serialisation/ByteArray.h"
#include "remote/ContextImpl.h"

#include <optional>

namespace Kestravion::IPC {

// The readers of the channel count, the legacy flag and the version request, apart from the request thread
// that receives the frames (ServerRunnable), so that they stand alone on the base library: the fuzz target
// of the set-up links them without libKestravion. Any thread.
class SetUpFrames
{
public:
    // The channel count of a client's first frame; Utils::UIOException when it is empty, short or out of
    // range.
    static int readChannelCount(const Utils::ByteArray& firstFrame);
    // The legacy flag of a client's second frame: true from a client older than 1.4; Utils::UIOException
    // when the frame is empty.
    static bool readLegacyFlag(const Utils::ByteArray& request);
    // The client's version record when its version request is accepted, none when refused;
    // Utils::UIOException when the request is short.
    static std::optional<ContextImpl::ClientInfo> readVersionRequest(const Utils::ByteArray& request);
};

} // namespace Kestravion::IPC
