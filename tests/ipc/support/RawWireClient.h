// A client of the server that lays down every frame itself over a raw socket: the test knows when each
// request has left it, reads the frames in the order the server sent them whatever their channel (with one
// channel, replies and notifications share the stream) and may stop reading or sending at any point.
#pragma once

#include "ipc/TransportPeers.h"
#include "support/WireBytes.h"

#include "WireClient.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace Kestravion::Test {

class RawWireClient
{
public:
    struct Frame
    {
        std::int32_t channel = -1;
        WireData payload;
    };

    // Connects, announces the channel count and sets up as a current client of version 1.9.0.5.
    // std::runtime_error when the server refuses or does not answer.
    explicit RawWireClient(int port, std::int32_t channels = 2)
        : m_socket(RawSocket::connectTo(port))
    {
        post(0, WireBytes().i32(channels));
        post(0, WireBytes().flag(false));
        m_contextID = WireReader(reply().payload).i32();
        post(0, WireBytes().flag(true).i32(1).i32(9).i32(0).i32(5).i32(0));
        const WireReply accepted(reply().payload);
        if (!accepted.succeeded())
            throw std::runtime_error("the server refused the handshake with " +
                                     std::to_string(accepted.status()));
    }

    std::int32_t contextID() const { return m_contextID; }

    // One frame, in the socket's send buffer when this returns.
    void post(std::int32_t channel, const WireBytes& payload) const
    {
        m_socket.write(frameBytes(channel, payload.size() + 8, payload.bytes()));
    }
    // A method request on channel 0: its id, the target's instance id, the arguments' bytes.
    void postRequest(std::int32_t method, std::int32_t target, const WireBytes& arguments = {}) const
    {
        WireBytes request;
        request.i32(method).i32(target);
        WireData bytes = request.bytes();
        bytes.insert(bytes.end(), arguments.bytes().begin(), arguments.bytes().end());
        m_socket.write(frameBytes(0, static_cast<std::int32_t>(bytes.size()) + 8, bytes));
    }

    // The next frame, or none when none came whole within 20 s: longer than any deadline of the server (a
    // reply may wait out a raise's 5 s acknowledgement deadline), with room for a loaded machine.
    std::optional<Frame> next() const
    {
        const Bytes head = m_socket.read(8, frameWaitMs);
        if (head.size() < 8)
            return std::nullopt;
        WireReader header(head);
        Frame frame;
        frame.channel = header.i32();
        const std::int32_t length = header.i32();
        if (length < 8)
            return std::nullopt;
        frame.payload = m_socket.read(static_cast<std::size_t>(length) - 8, frameWaitMs);
        if (frame.payload.size() != static_cast<std::size_t>(length) - 8)
            return std::nullopt;
        return frame;
    }

    // A request and the next frame taken as its reply, as for a client that expects nothing else.
    WireReply call(std::int32_t method, std::int32_t target, const WireBytes& arguments = {}) const
    {
        postRequest(method, target, arguments);
        return WireReply(reply().payload);
    }

    // The local port of the client's socket: how the server's end of it shows in the socket tables.
    int localPort() const
    {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (::getsockname(m_socket.handle(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("getsockname failed");
        return ntohs(address.sin_port);
    }

    const RawSocket& socket() const { return m_socket; }

private:
    static constexpr int frameWaitMs = 20000;

    Frame reply() const
    {
        std::optional<Frame> frame = next();
        if (!frame)
            throw std::runtime_error("no reply from the server");
        return *frame;
    }

    RawSocket m_socket;
    std::int32_t m_contextID = -1;
};

} // namespace Kestravion::Test
