// Test peers of the local transport: a raw socket that writes and reads any bytes, and a small echo server
// built from the transport's own connection and queues.
#pragma once

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "ipc/transport/SocketConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {

using Bytes = std::vector<unsigned char>;

// A TCP socket on 127.0.0.1 that the test drives byte by byte: a client of a port, or the accepted end of
// a listener of its own.
class RawSocket
{
public:
    // Connects to a port of 127.0.0.1.
    static RawSocket connectTo(int port)
    {
        RawSocket raw(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in address = loopback(port);
        if (::connect(raw.m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("raw connect failed");
        return raw;
    }

    explicit RawSocket(int socket)
        : m_socket(socket)
    {}
    RawSocket(RawSocket&& other) noexcept
        : m_socket(std::exchange(other.m_socket, -1))
    {}
    RawSocket& operator=(RawSocket&&) = delete;
    ~RawSocket()
    {
        if (m_socket != -1)
            ::close(m_socket);
    }

    void write(const Bytes& bytes) const
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("raw write failed");
            sent += static_cast<std::size_t>(n);
        }
    }
    // Exactly count bytes, or fewer when the peer closes or timeoutMs pass.
    Bytes read(std::size_t count, int timeoutMs = 5000) const
    {
        Bytes bytes(count);
        std::size_t got = 0;
        while (got < count) {
            pollfd entry{m_socket, POLLIN, 0};
            if (::poll(&entry, 1, timeoutMs) <= 0)
                break;
            const ssize_t n = ::recv(m_socket, bytes.data() + got, count - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    // Whether the peer has closed: a read returns end of stream (or a reset) within 5 s.
    bool peerClosed() const
    {
        unsigned char byte;
        for (;;) {
            pollfd entry{m_socket, POLLIN, 0};
            if (::poll(&entry, 1, 5000) <= 0)
                return false;
            const ssize_t n = ::recv(m_socket, &byte, 1, 0);
            if (n <= 0)
                return true;
        }
    }
    int handle() const { return m_socket; }

    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

private:
    int m_socket;
};

// A listening socket on an ephemeral port of 127.0.0.1 whose accepted ends are raw sockets: it sees every
// byte a client under test puts on the wire.
class RawListener
{
public:
    RawListener()
        : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address = RawSocket::loopback(0);
        socklen_t size = sizeof address;
        if (::bind(m_socket.handle(), reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
            ::listen(m_socket.handle(), 16) != 0 ||
            ::getsockname(m_socket.handle(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("raw listen failed");
        m_port = ntohs(address.sin_port);
    }
    int port() const { return m_port; }
    RawSocket accept() const
    {
        return RawSocket(::accept4(m_socket.handle(), nullptr, nullptr, SOCK_CLOEXEC));
    }
    // Whether a client waits to be accepted, within timeoutMs.
    bool pending(int timeoutMs) const
    {
        pollfd entry{m_socket.handle(), POLLIN, 0};
        return ::poll(&entry, 1, timeoutMs) > 0;
    }

private:
    RawSocket m_socket;
    int m_port = 0;
};

// A close(2) that closes the descriptor and then reports a failure, as the kernel may (an I/O error on the
// way): for the connection's end calls.
inline int closeButReportFailure(int descriptor)
{
    ::close(descriptor);
    errno = EIO;
    return -1;
}

// A frame laid down by hand: channel, total length, payload.
inline Bytes frameBytes(std::int32_t channel, std::int32_t totalLength, const Bytes& payload = {})
{
    Bytes bytes;
    for (const std::int32_t word : {channel, totalLength})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(word) >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

inline Bytes toBytes(const Utils::ByteArray& array)
{
    return Bytes(array.data(), array.data() + array.size());
}

inline Utils::ByteArray toArray(const Bytes& bytes)
{
    auto* data = new unsigned char[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), data);
    return Utils::ByteArray(data, static_cast<int>(bytes.size()));
}

// A listener that reads each client's channel count and then echoes every channel-0 payload back, as the
// server does with requests. Each accepted connection is a session the test can send on and look at.
class EchoServer
{
public:
    struct Session
    {
        std::unique_ptr<IPC::SocketConnection> connection;
        std::thread echo;
    };

    EchoServer()
        : m_listener(0)
    {
        m_listener.listen();
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~EchoServer()
    {
        m_stop = true;
        m_acceptor.join();
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& session : m_sessions) {
            session->connection->close();
            session->echo.join();
        }
    }

    int port() const { return m_listener.localPort(); }
    std::size_t sessionCount()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sessions.size();
    }
    Session& session(std::size_t index)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return *m_sessions.at(index);
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            std::unique_ptr<IPC::SocketConnection> accepted =
                    m_listener.accept(std::chrono::milliseconds(20));
            if (accepted)
                start(std::move(accepted));
        }
    }

    void start(std::unique_ptr<IPC::SocketConnection> connection)
    {
        auto session = std::make_unique<Session>();
        session->connection = std::move(connection);
        IPC::SocketConnection& link = *session->connection;
        try {
            const auto first =
                    link.receiveMessage(std::chrono::steady_clock::now() + std::chrono::seconds(5));
            Utils::BinaryReader reader(first.second.data(), first.second.size());
            link.setChannelCount(reader.readInt(), IPC::FrameLimits::serverQueueCapacity);
        } catch (const Utils::UException&) {
            link.close();
        }
        if (link.isOpen()) {
            // The echo thread reads the socket; frames of the other channels wait in their queues.
            session->echo = std::thread([&link] {
                try {
                    for (;;)
                        link.send(0, link.receive(0));
                } catch (const Utils::UException&) {
                    // The connection ended: the session is over.
                }
            });
        } else {
            session->echo = std::thread([] {});
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_sessions.push_back(std::move(session));
    }

    IPC::SocketConnection m_listener;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::unique_ptr<Session>> m_sessions;
    std::thread m_acceptor;
};

} // namespace Kestravion::Test
