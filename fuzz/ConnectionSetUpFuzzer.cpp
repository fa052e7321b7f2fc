// Fuzz target: a new client's first frame and version request as the server reads them, from arbitrary
// bytes split at a point the first byte chooses.
#include "foundation/BinaryWriter.h"
#include "foundation/UException.h"
#include "ipc/session/ServerRunnable.h"
#include "ipc/transport/Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace Kestravion;

Utils::ByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    Utils::BinaryWriter writer;
    writer.write(data, static_cast<int>(size));
    return writer.toByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t split = std::min<std::size_t>(data[0], size - 1);
    try {
        const int channels = IPC::ServerRunnable::readChannelCount(bytesOf(data + 1, split));
        if (!IPC::isValidChannelCount(channels))
            std::abort();
    } catch (const Utils::UException&) {
        // A refused first frame: the listener logs it and drops the connection.
    }
    try {
        const auto accepted =
                IPC::ServerRunnable::readVersionRequest(bytesOf(data + 1 + split, size - 1 - split));
        if (accepted && (!accepted->flag || accepted->version.major != 1 || accepted->version.minor != 9))
            std::abort();
    } catch (const Utils::UException&) {
        // A version request cut short: no reply, the connection closes.
    }
    return 0;
}
