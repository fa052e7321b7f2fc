// A client of the server that speaks the wire by hand: the set-up of a current client, then requests by
// method id with the target id and argument bytes the test lays down, and replies read field by field with
// a reader of its own (not the library's), so that an encoding fault shows instead of cancelling out.
#pragma once

#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/messages/UException.h"
#include "ipc/TransportPeers.h"
#include "ipc/transport/Client.h"
#include "support/WireBytes.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kestravion::Test {

using WireData = Bytes;

// The status and fields of a failed call, comparable as a whole: the parameter name is empty but for
// Argument, whose message the server builds as "argument \"<name>\": <text>".
struct WireFailure
{
    std::int32_t code = -1;
    std::string parameter;
    std::string message;

    static constexpr std::int32_t argumentCode = 203262065;
    static constexpr std::int32_t invalidOperationCode = 312034251;
    static constexpr std::int32_t unauthorizedAccessCode = 875547124;
    static constexpr std::int32_t notSupportedCode = 1303010762;
    static constexpr std::int32_t timeoutCode = 1560819196;

    static WireFailure argument(const std::string& name, const std::string& text)
    {
        return {argumentCode, name, "argument \"" + name + "\": " + text};
    }
    static WireFailure of(std::int32_t code, const std::string& message) { return {code, "", message}; }

    bool operator==(const WireFailure&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WireFailure& failure)
{
    return out << "{" << failure.code << ", \"" << failure.parameter << "\", \"" << failure.message << "\"}";
}

// An object reference of a reply or a notification.
struct WireObject
{
    std::int32_t typeID = 0;
    std::int32_t id = -1;

    bool operator==(const WireObject&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WireObject& object)
{
    return out << "{type " << object.typeID << ", id " << object.id << "}";
}

// One reply or notification, read front to back. A read past the end throws std::out_of_range, which
// fails the test at the read rather than yielding made-up values.
class WireReader
{
public:
    explicit WireReader(WireData bytes)
        : m_bytes(std::move(bytes))
    {}

    std::int32_t i32() { return static_cast<std::int32_t>(little(4)); }
    std::uint64_t u64() { return little(8); }
    bool flag() { return take(1)[0] != 0; }
    float f32()
    {
        const auto bits = static_cast<std::uint32_t>(little(4));
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    std::string text()
    {
        const std::int32_t length = i32();
        if (length < 0)
            throw std::out_of_range("negative string length");
        const unsigned char* start = take(static_cast<std::size_t>(length));
        return std::string(start, start + length);
    }
    WireObject object()
    {
        const std::int32_t type = i32();
        return {type, i32()};
    }
    std::vector<WireObject> objects()
    {
        std::vector<WireObject> read;
        for (std::int32_t count = i32(); count > 0; --count)
            read.push_back(object());
        return read;
    }

    std::size_t left() const { return m_bytes.size() - m_at; }
    const WireData& bytes() const { return m_bytes; }

private:
    const unsigned char* take(std::size_t count)
    {
        if (count > left())
            throw std::out_of_range("the reply ends early");
        const unsigned char* start = m_bytes.data() + m_at;
        m_at += count;
        return start;
    }
    std::uint64_t little(int width)
    {
        const unsigned char* start = take(static_cast<std::size_t>(width));
        std::uint64_t value = 0;
        for (int byte = width - 1; byte >= 0; --byte)
            value = value << 8 | start[byte];
        return value;
    }

    WireData m_bytes;
    std::size_t m_at = 0;
};

// A method's reply: the status first, then the results (status -1) or the failure's fields.
class WireReply : public WireReader
{
public:
    explicit WireReply(WireData bytes)
        : WireReader(std::move(bytes))
        , m_status(left() >= 4 ? i32() : 0)
    {}

    std::int32_t status() const { return m_status; }
    bool succeeded() const { return m_status == -1; }

    // The failure's fields, read from a copy so that the reply itself is not consumed; a success reads as
    // code -1 with nothing else.
    WireFailure failure() const
    {
        if (succeeded())
            return {};
        WireReader fields(bytes());
        WireFailure read;
        read.code = fields.i32();
        if (read.code == WireFailure::argumentCode)
            read.parameter = fields.text();
        read.message = fields.text();
        return read;
    }

private:
    std::int32_t m_status;
};

// The answer of a reserved or event-enable request: 0, or 1 and the message.
struct BookkeepingAnswer
{
    std::int32_t status = -1;
    std::string message;

    bool done() const { return status == 0; }
};

// The client end: IPC::Client for the transport (frames, channels, their queues), everything above it
// by hand. One request at a time per client, as the protocol has it; two clients are two connections.
class WireClient
{
public:
    static constexpr std::int32_t objectRemovedNotification = -1;

    // Connects with two channels and sets up as a current client: the legacy flag false answered with the
    // context id, the version (1.9.0.5 unless given) answered -1. std::runtime_error when the server refuses.
    explicit WireClient(int port, const std::array<std::int32_t, 4>& version = {1, 9, 0, 5})
        : m_client(Utils::makeCounted<IPC::Client>(port))
    {
        m_client->connect(2, "127.0.0.1");
        WireReader id(exchange(WireBytes().flag(false).bytes()));
        m_contextID = id.i32();
        WireBytes request;
        request.flag(true);
        for (const std::int32_t field : version)
            request.i32(field);
        WireReply accepted(exchange(request.i32(0).bytes()));
        if (!accepted.succeeded())
            throw std::runtime_error("the server refused the handshake with " +
                                     std::to_string(accepted.status()));
    }

    ~WireClient()
    {
        stopPump();
        m_client->disconnect();
    }

    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    std::int32_t contextID() const { return m_contextID; }

    // One method request: its id (KVR::methodID), the target's instance id, the arguments' bytes.
    WireReply call(std::int32_t method, std::int32_t target, const WireBytes& arguments = {})
    {
        WireBytes request;
        request.i32(method).i32(target);
        WireData bytes = request.bytes();
        bytes.insert(bytes.end(), arguments.bytes().begin(), arguments.bytes().end());
        return WireReply(exchange(bytes));
    }
    // A method of the connection's own context.
    WireReply callContext(std::int32_t method, const WireBytes& arguments = {})
    {
        return call(method, m_contextID, arguments);
    }

    // The reserved requests and event enabling.
    BookkeepingAnswer acquire(std::int32_t id) { return bookkeeping(WireBytes().i32(-1).i32(id)); }
    BookkeepingAnswer release(std::int32_t id) { return bookkeeping(WireBytes().i32(-2).i32(id)); }
    BookkeepingAnswer setRunning(bool running) { return bookkeeping(WireBytes().i32(-3).flag(running)); }
    BookkeepingAnswer enableEvent(std::int32_t eventID, std::int32_t target, bool enable)
    {
        return bookkeeping(WireBytes().i32(eventID).i32(target).flag(enable));
    }

    // Takes the handle of an object that arrived in a reply, as a client program does: acquire for the
    // handle, then give back the transit count. The client then holds one count on the id.
    void adopt(const WireObject& object)
    {
        if (!acquire(object.id).done() || !release(object.id).done())
            throw std::runtime_error("adopting object " + std::to_string(object.id) + " was refused");
    }

    // Channel 1 on a thread of its own: every notification is kept, and acknowledged when it asks for it,
    // as a client's event loop does; without that, each synchronous raise to this client waits for its
    // deadline.
    void startPump()
    {
        m_pump = std::thread([this] {
            while (!m_stopPump) {
                WireData payload;
                try {
                    payload = toBytes(m_client->receiveNotification());
                } catch (const Utils::UNullMessageException&) {
                    continue;
                } catch (const Utils::UException&) {
                    return;
                }
                WireReader head(payload);
                const bool acknowledge =
                        head.left() >= 5 && head.i32() != objectRemovedNotification && head.flag();
                {
                    std::lock_guard<std::mutex> lock(m_notificationsLock);
                    m_notifications.push_back(payload);
                }
                if (acknowledge) {
                    try {
                        m_client->acknowledgeNotification();
                    } catch (const Utils::UException&) {
                        return;
                    }
                }
            }
        });
    }
    void stopPump()
    {
        if (!m_pump.joinable())
            return;
        m_stopPump = true;
        m_client->interruptReceive();
        m_pump.join();
    }

    // The notifications the pump has taken so far, in order.
    std::vector<WireData> notifications()
    {
        std::lock_guard<std::mutex> lock(m_notificationsLock);
        return m_notifications;
    }

private:
    WireData exchange(const WireData& request) { return toBytes(m_client->call(toArray(request))); }

    BookkeepingAnswer bookkeeping(const WireBytes& request)
    {
        WireReader reply(exchange(request.bytes()));
        BookkeepingAnswer answer;
        answer.status = reply.i32();
        if (answer.status != 0)
            answer.message = reply.text();
        return answer;
    }

    const Utils::SmartPtr<IPC::Client> m_client;
    std::int32_t m_contextID = -1;
    std::thread m_pump;
    std::atomic<bool> m_stopPump{false};
    std::mutex m_notificationsLock;
    std::vector<WireData> m_notifications;
};

} // namespace Kestravion::Test
