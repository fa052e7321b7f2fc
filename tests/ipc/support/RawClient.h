// A client socket on 127.0.0.1 that writes whatever bytes a test gives it and reads frames back with a
// bound, for tests of what the server does with any input.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace Kestravion::Test {

class RawClient
{
public:
    explicit RawClient(int port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }

    bool write(const std::vector<unsigned char>& bytes)
    {
        return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // One frame on a channel around the payload.
    bool writeFrame(std::int32_t channel, const std::vector<unsigned char>& payload)
    {
        std::vector<unsigned char> frame;
        appendInt(frame, channel);
        appendInt(frame, static_cast<std::int32_t>(payload.size() + 8));
        frame.insert(frame.end(), payload.begin(), payload.end());
        return write(frame);
    }

    // Exactly count bytes, or none when the peer closed or the bound passed first.
    std::optional<std::vector<unsigned char>> read(std::size_t count,
                                                   std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        std::vector<unsigned char> bytes(count);
        std::size_t have = 0;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (have < count) {
            if (!waitReadable(deadline))
                return std::nullopt;
            const ssize_t got = ::recv(m_socket, bytes.data() + have, count - have, 0);
            if (got <= 0)
                return std::nullopt;
            have += static_cast<std::size_t>(got);
        }
        return bytes;
    }

    // Whether the server closed the connection within the bound (reading and dropping what came first).
    bool closedByServer(std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        unsigned char byte;
        while (waitReadable(deadline)) {
            if (::recv(m_socket, &byte, 1, 0) <= 0)
                return true;
        }
        return false;
    }

    void close()
    {
        if (m_socket != -1)
            ::close(m_socket);
        m_socket = -1;
    }

    static void appendInt(std::vector<unsigned char>& bytes, std::int32_t value)
    {
        for (int byte = 0; byte < 4; ++byte)
            bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * byte)));
    }

private:
    bool waitReadable(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{m_socket, POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(left.count())) > 0;
    }

    int m_socket = -1;
    bool m_connected = false;
};

} // namespace Kestravion::Test
