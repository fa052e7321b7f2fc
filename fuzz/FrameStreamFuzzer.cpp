// Fuzz target: an arbitrary byte stream from a peer through the frame reader and the demultiplexer of a
// server connection; whatever the bytes, the reader ends with a broken-connection marker in every queue.
#include "ipc/TransportPeers.h"
#include "ipc/transport/Demultiplexer.h"
#include "ipc/transport/SocketConnection.h"

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

using namespace Kestravion;

IPC::SocketConnection& listener()
{
    static IPC::SocketConnection connection(0);
    static const bool listening = (connection.listen(), true);
    (void)listening;
    return connection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the channel count; the rest is what the peer sends.
    if (size == 0 || size > 256 * 1024)
        return 0;
    const Test::RawSocket peer = Test::RawSocket::connectTo(listener().localPort());
    const std::unique_ptr<IPC::SocketConnection> connection = listener().accept(std::chrono::seconds(5));
    if (!connection)
        std::abort();
    const int channels = 2 + data[0] % (IPC::FrameLimits::maxChannels - 1);
    connection->setChannelCount(channels, IPC::FrameLimits::serverQueueCapacity);

    std::thread writer([&] {
        try {
            peer.write(Test::Bytes(data + 1, data + size));
        } catch (const std::exception&) {
            // The reader closed the connection before everything was written.
        }
        ::shutdown(peer.handle(), SHUT_WR);
    });
    IPC::Demultiplexer demultiplexer(*connection);
    demultiplexer.run(nullptr);
    writer.join();

    if (connection->isOpen() || demultiplexer.endReason().empty())
        std::abort();
    for (int channel = 0; channel < channels; ++channel) {
        IPC::ChannelQueue& queue = connection->channelQueue(channel);
        std::optional<IPC::ChannelQueue::Entry> last;
        while (auto entry = queue.pop(std::chrono::steady_clock::now()))
            last = entry;
        if (!last || last->kind != IPC::ChannelQueue::Kind::Broken)
            std::abort();
    }
    return 0;
}
