// The transport's stand-ins: a connection and a client whose every transfer fails until the local transport
// exists.
#pragma once

#include "ipc/Connection.h"
#include "remote/Client.h"

#include <atomic>
#include <cstdint>

namespace Kestravion::IPC {

// Every send and receive raises TransportException; markClosed only marks.
class StandInConnection : public Connection
{
public:
    void send(int channel, const Utils::ByteArray& payload) override;
    std::optional<Utils::ByteArray> receive(int channel, Deadline deadline) override;
    void markClosed() override;
    bool isClosed() const { return m_closed.load(); }

private:
    std::atomic<bool> m_closed{false};
};

// The client end for a port of the local machine (0 means 6809). Connecting and every exchange raise
// TransportException; it is never connected.
class StandInClient : public KVR::Client
{
public:
    explicit StandInClient(std::uint16_t port);

    void lock() override {}
    void unlock() override {}
    void connect(unsigned channelCount, const std::string& host) override;
    void disconnect() override {}
    bool isConnected() override { return false; }
    Utils::ByteArray call(const Utils::ByteArray& request) override;
    Utils::ByteArray receiveNotification() override;
    void acknowledgeNotification() override;
    void interruptReceive() override {}
    bool hasPendingNotification() override { return false; }

    std::uint16_t port() const { return m_port; }

private:
    const std::uint16_t m_port;
};

} // namespace Kestravion::IPC
