// IPC::Client: the client end of the local transport, through which a client program's calls and
// notifications travel.
#pragma once

#include "foundation/RecursiveMutex.h"
#include "foundation/ThreadSafety.h"
#include "ipc/transport/SocketConnection.h"
#include "remote/Client.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kestravion::IPC {

// Channel 0 carries one request at a time under the client lock; channel 1 the notifications, which the
// event loop's thread receives and acknowledges without it. Whoever waits reads the socket: a caller takes
// its reply, and the event loop's thread its notification, straight from it, and a frame for the other
// waits in its queue (SocketConnection::receive). Failures are the transport's Utils::UException family,
// unchanged.
class Client : public KVR::Client
{
public:
    // A port whose low 16 bits are 0 means 6809.
    explicit Client(int port);
    ~Client() override;

    void lock() override KESTRAVION_ACQUIRE(m_lock);
    void unlock() override KESTRAVION_RELEASE(m_lock);
    // Connects and announces the channel count as the first frame.
    void connect(unsigned channelCount, const std::string& host) override;
    void disconnect() override;
    bool isConnected() override;
    Utils::ByteArray call(const Utils::ByteArray& request) override;
    Utils::ByteArray receiveNotification() override;
    void acknowledgeNotification() override;
    void interruptReceive() override;
    bool hasPendingNotification() override;

    int port() const { return m_port; }

private:
    Utils::Threading::RecursiveMutex m_lock;
    const int m_port;
    const std::unique_ptr<SocketConnection> m_connection;
};

} // namespace Kestravion::IPC
