// IPC::Client: the client end of the local transport, through which a client program's calls and
// notifications travel.
#pragma once

#include "foundation/threads/ThreadSafety.h"
#include "ipc/transport/CallTurn.h"
#include "ipc/transport/SocketConnection.h"
#include "remote/Client.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Kestravion::IPC {

// Channel 0 carries one request at a time, by turns (CallTurn); channel 1 the notifications, which the
// event loop's thread receives and acknowledges without a turn. Whoever waits reads the socket: a caller
// takes its reply, and the event loop's thread its notification, straight from it, and a frame for the
// other waits in its queue (SocketConnection::receive). Failures are the transport's Utils::UException
// family, unchanged, and ReplyTimeout.
//
// No wait is endless but the event loop's for its next notification, which quit ends. A caller waits for
// its turn and then for its reply within the bounds of its request's kind (KVR::Client::ReplyWait):
// - Quick: its reply within quickReply, as the transport's own deadlines: a working server answers these
//   at once, so a stuck one holds neither a program's start nor the release of its handles for longer;
// - Quit: its turn, too, within quickReply, so that a long request of another thread cannot hold a
//   program's end either;
// - Method: its reply within methodReply, above the longest a method may take in the server: a colour
//   node's start on a camera that sends nothing, about 90 s (three attempts of fifteen 2-s reads), well
//   above a KV150's FPGA boot inside a start (15.7 s);
// - Control: its reply within its time-out and methodReply; without limit for -1, as its caller asked.
// Every kind but Quit waits methodReply for its turn. A turn that does not come fails the call with
// ReplyTimeout and leaves the connection as it was; a reply that does not come closes the connection
// first, since a late reply would be taken for the next request's.
class Client : public KVR::Client
{
public:
    static constexpr std::chrono::milliseconds quickReply{5000};
    static constexpr std::chrono::milliseconds methodReply{120000};

    // A port whose low 16 bits are 0 means 6809.
    explicit Client(int port);
    ~Client() override;

    void lock() override KESTRAVION_ACQUIRE(m_turn);
    void unlock() override KESTRAVION_RELEASE(m_turn);
    // Connects within FrameLimits::connectTimeout and announces the channel count as the first frame.
    void connect(unsigned channelCount, const std::string& host) override;
    // Closes the connection once a call under way has its reply, or at once after quickReply.
    void disconnect() override;
    bool isConnected() override;
    Utils::ByteArray call(const Utils::ByteArray& request) override;
    Utils::ByteArray callWithin(const Utils::ByteArray& request, ReplyWait wait) override;
    Utils::ByteArray receiveNotification() override;
    void acknowledgeNotification() override;
    void interruptReceive() override;
    bool hasPendingNotification() override;

    int port() const { return m_port; }
    // Only tests shorten the bounds of Quick and Quit, and of Method and Control.
    void setReplyBounds(std::chrono::milliseconds quick, std::chrono::milliseconds method);

private:
    // Closes the connection, waiting for a call under way only until quickReply.
    void closeConnection();
    // The socket's close, whose failure leaves the client disconnected all the same (logged at DEBUG).
    void closeSocket();

    CallTurn m_turn;
    const int m_port;
    const std::unique_ptr<SocketConnection> m_connection;
    std::chrono::milliseconds m_quickReply = quickReply;
    std::chrono::milliseconds m_methodReply = methodReply;
};

} // namespace Kestravion::IPC
