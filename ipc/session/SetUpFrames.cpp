// The readers of a new client's set-up frames: the channel count, the legacy flag and the version request.
#include "ipc/session/SetUpFrames.h"

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "ipc/transport/Frame.h"

#include <cstdint>

namespace Kestravion::IPC {

namespace {

// The only client version this server speaks; patch and build play no part.
constexpr int acceptedMajor = 1;
constexpr int acceptedMinor = 9;

} // namespace

int SetUpFrames::readChannelCount(const Utils::ByteArray& firstFrame)
{
    if (firstFrame.size() == 0)
        throw Utils::UIOException("empty message received from client");
    Utils::BinaryReader reader(firstFrame.data(), firstFrame.size());
    const int channels = reader.readInt();
    if (!isValidChannelCount(channels))
        throw Utils::UIOException(Utils::Format("channel count % refused") % channels);
    return channels;
}

std::optional<ContextImpl::ClientInfo> SetUpFrames::readVersionRequest(const Utils::ByteArray& request)
{
    Utils::BinaryReader reader(request.data(), request.size());
    const bool flag = reader.readBool();
    const int major = reader.readInt();
    const int minor = reader.readInt();
    const int patch = reader.readInt();
    const int build = reader.readInt();
    const auto reserved = static_cast<std::uint32_t>(reader.readInt());
    if (!flag || major != acceptedMajor || minor != acceptedMinor)
        return std::nullopt;
    return ContextImpl::ClientInfo{true, reserved, Version(major, minor, patch, build)};
}

bool SetUpFrames::readLegacyFlag(const Utils::ByteArray& request)
{
    Utils::BinaryReader reader(request.data(), request.size());
    return reader.readBool();
}

} // namespace Kestravion::IPC
