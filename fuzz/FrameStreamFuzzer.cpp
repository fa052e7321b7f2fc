// Fuzz target: an arbitrary byte stream from a peer through the frame reader of a server connection. The
// request loop's own receive reads it (with or without a deadline) until it fails, and the connection is
// closed; with two or more channels it sorts the other channels' frames into their queues, and the
// connection ends with a broken-connection marker in each of them.
//
// Slower by design: every input is a TCP connection of its own, accepted, read and closed.
#include "foundation/messages/UException.h"
#include "ipc/TransportPeers.h"
#include "ipc/transport/SocketConnection.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace Kestravion;

// Well within what a loopback connection's send and receive buffers hold before a write blocks.
constexpr std::size_t s_bufferedBytes = 32 * 1024;

IPC::SocketConnection& listener()
{
    static IPC::SocketConnection connection(0);
    static const bool listening = (connection.listen(), true);
    (void)listening;
    return connection;
}

// A peer connected from the next of 64,516 loopback addresses. The peer shuts its side down first, so its end
// of every connection stays in TIME_WAIT for a minute; from one address, thousands of connections a second
// would use up the ephemeral ports.
bool connectFromNextAddress(const Test::RawSocket& peer, int port)
{
    static unsigned int connections = 0;
    const unsigned int next = connections++ % (254 * 254);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(0x7F010000U | (1 + next / 254) << 8 | (1 + next % 254));
    sockaddr_in listening{};
    listening.sin_family = AF_INET;
    listening.sin_port = htons(static_cast<std::uint16_t>(port));
    listening.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is picked by the connect, among those free for this address and the listener's.
    const int late = 1;
    if (::setsockopt(peer.handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &late, sizeof late) != 0 ||
        ::bind(peer.handle(), reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0)
        return false;
    if (::connect(peer.handle(), reinterpret_cast<const sockaddr*>(&listening), sizeof listening) == 0)
        return true;
    if (errno != EINTR)
        return false;
    // Interrupted by the fuzzer's own timer signal: the connection goes on being made.
    pollfd entry{peer.handle(), POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    return ::poll(&entry, 1, 5000) == 1 &&
           ::getsockopt(peer.handle(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// A few tries, each from an address of its own, before the machine counts as out of connections.
Test::RawSocket connectPeer(int port)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        Test::RawSocket peer(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (connectFromNextAddress(peer, port))
            return peer;
    }
    throw std::runtime_error(std::string("peer connect failed: ") + std::strerror(errno));
}

// The peer shuts its side down after its bytes, so the loop ends whatever they are.
void readRequests(IPC::SocketConnection& connection, bool withDeadline)
{
    try {
        for (;;) {
            if (withDeadline)
                connection.receive(IPC::Connection::requestChannel,
                                   std::chrono::steady_clock::now() + std::chrono::seconds(1));
            else
                connection.receive(IPC::Connection::requestChannel);
        }
    } catch (const Utils::UException&) {
        // The stream ended or broke.
    }
}

// The queues of the channels the loop does not read end with the broken-connection marker.
void checkOtherQueues(IPC::SocketConnection& connection, int channels)
{
    if (connection.endReason().empty())
        std::abort();
    for (int channel = 1; channel < channels; ++channel) {
        IPC::ChannelQueue& queue = connection.channelQueue(channel);
        std::optional<IPC::ChannelQueue::Entry> last;
        while (auto entry = queue.pop(std::chrono::steady_clock::now()))
            last = entry;
        if (!last || last->kind != IPC::ChannelQueue::Kind::Broken)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the channel count (its low four bits) and the receive with a deadline (bit 4);
    // the rest is what the peer sends.
    if (size == 0 || size > 256 * 1024)
        return 0;
    const Test::RawSocket peer = connectPeer(listener().localPort());
    const std::unique_ptr<IPC::SocketConnection> connection = listener().accept(std::chrono::seconds(5));
    if (!connection)
        std::abort();
    const int channels = IPC::FrameLimits::minChannels + data[0] % IPC::FrameLimits::maxChannels;
    connection->setChannelCount(channels, IPC::FrameLimits::serverQueueCapacity);

    const auto send = [&] {
        try {
            peer.write(Test::Bytes(data + 1, data + size));
        } catch (const std::exception&) {
            // The reader closed the connection before everything was written.
        }
        ::shutdown(peer.handle(), SHUT_WR);
    };
    // What the socket's buffers hold is written before the loop reads, on this thread; only a longer input
    // needs a writer beside the loop.
    if (size <= s_bufferedBytes) {
        send();
        readRequests(*connection, (data[0] & 0x10) != 0);
    } else {
        std::thread writer(send);
        readRequests(*connection, (data[0] & 0x10) != 0);
        writer.join();
    }
    if (channels >= 2)
        checkOtherQueues(*connection, channels);

    if (connection->isOpen())
        std::abort();
    return 0;
}
