// Fuzz target: a new client's first three frames as the server reads them (the channel count, the legacy
// flag, the version request), from arbitrary bytes: the first two bytes give the lengths of the first two
// payloads, the rest is the version request.
#include "foundation/messages/UException.h"
#include "ipc/session/SetUpFrames.h"
#include "ipc/transport/Frame.h"

#include "FuzzBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace Kestravion;
using Fuzz::bytesOf;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t* firstFrame = data + 2;
    const std::size_t firstSize = std::min<std::size_t>(data[0], size - 2);
    const std::uint8_t* legacyFrame = firstFrame + firstSize;
    const std::size_t legacySize = std::min<std::size_t>(data[1], size - 2 - firstSize);
    const std::uint8_t* versionRequest = legacyFrame + legacySize;
    const std::size_t versionSize = size - 2 - firstSize - legacySize;
    try {
        const int channels = IPC::SetUpFrames::readChannelCount(bytesOf(firstFrame, firstSize));
        if (!IPC::isValidChannelCount(channels))
            std::abort();
    } catch (const Utils::UException&) {
        // A refused first frame: the listener logs it and drops the connection.
    }
    try {
        IPC::SetUpFrames::readLegacyFlag(bytesOf(legacyFrame, legacySize));
        if (legacySize == 0)
            std::abort();
    } catch (const Utils::UException&) {
        // An empty set-up frame: logged, the connection closes.
        if (legacySize != 0)
            std::abort();
    }
    try {
        const auto accepted = IPC::SetUpFrames::readVersionRequest(bytesOf(versionRequest, versionSize));
        if (accepted && (!accepted->flag || accepted->version.major != 1 || accepted->version.minor != 9))
            std::abort();
    } catch (const Utils::UException&) {
        // A version request cut short: no reply, the connection closes.
    }
    return 0;
}
