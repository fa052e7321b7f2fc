// A client end without transport for Context::create and the client loop: it answers the set-up, the
// handshake and the reserved requests as a server would, and queues notifications for the loop.
#pragma once

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/Client.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace Kestravion::Test {

class FakeClient : public KVR::Client
{
public:
    // The request kinds a test counts, by the request's first field.
    enum class Request
    {
        SetUp,
        Handshake,
        Acquire,
        Release,
        LoopRunning,
        LoopStopped,
        Other,
    };

    // The reply to a request, written as the server would; the default answers every request with success
    // and the set-up with context id 0. It may throw a Utils::UException, as a failed transport does.
    std::function<Utils::ByteArray(Request request, Utils::BinaryReader& body)> answer;
    // Thrown by connect while set.
    std::function<void()> connectFailure;
    // Thrown by acknowledgeNotification while set, as by a send on a connection the server closed.
    std::function<void()> acknowledgeFailure;

    explicit FakeClient(std::atomic<int>* destroyed = nullptr)
        : m_destroyed(destroyed)
    {}
    ~FakeClient() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    // Counted beside the object's own count, for tests of who holds the client.
    void incref() override
    {
        ++m_references;
        KVR::Client::incref();
    }
    void decref() override
    {
        --m_references;
        KVR::Client::decref();
    }
    int references() const { return m_references; }

    void lock() override {}
    void unlock() override {}
    void connect(unsigned, const std::string& host) override
    {
        ++connects;
        connectedTo = host;
        if (connectFailure)
            connectFailure();
        m_connected = true;
    }
    void disconnect() override
    {
        ++disconnects;
        m_connected = false;
    }
    bool isConnected() override { return m_connected; }

    Utils::ByteArray call(const Utils::ByteArray& request) override
    {
        Utils::BinaryReader reader(request.data(), request.size());
        const Request kind = kindOf(request, reader);
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(kind);
            m_bytes.emplace_back(request.data(), request.data() + request.size());
        }
        if (answer)
            return answer(kind, reader);
        return kind == Request::SetUp ? reply(0) : reply(kind == Request::Handshake ? -1 : 0);
    }

    Utils::ByteArray receiveNotification() override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_notifications.empty(); });
        std::optional<Utils::ByteArray> next = m_notifications.front();
        m_notifications.pop_front();
        if (!next)
            throw Utils::UNullMessageException();
        if (next->size() == 0)
            throw Utils::UIOException("unable to receive message (connection broken by peer)");
        return *next;
    }
    void acknowledgeNotification() override
    {
        if (acknowledgeFailure)
            acknowledgeFailure();
        ++acknowledgements;
    }
    void interruptReceive() override { push(std::nullopt); }
    bool hasPendingNotification() override
    {
        std::lock_guard lock(m_mutex);
        return !m_notifications.empty() && m_notifications.front();
    }

    // A notification for the loop; an empty one breaks the connection when the loop receives it.
    void push(std::optional<Utils::ByteArray> notification)
    {
        std::lock_guard lock(m_mutex);
        m_notifications.push_back(std::move(notification));
        m_changed.notify_all();
    }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::vector<unsigned char> requestBytes(std::size_t index) const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes.at(index);
    }
    int count(Request kind) const
    {
        std::lock_guard lock(m_mutex);
        int found = 0;
        for (Request request : m_requests)
            found += request == kind;
        return found;
    }

    static Utils::ByteArray reply(std::int32_t code, const char* message = nullptr)
    {
        Utils::BinaryWriter writer;
        writer.write(code);
        if (message)
            writer.write(std::string(message));
        return writer.toByteArray();
    }

    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> acknowledgements{0};
    std::string connectedTo;

private:
    // The set-up is a lone bool, the handshake starts with a bool; every other request with an int32 id.
    static Request kindOf(const Utils::ByteArray& request, Utils::BinaryReader& reader)
    {
        if (request.size() == 1) {
            reader.readBool();
            return Request::SetUp;
        }
        if (request.size() == 21) {
            reader.readBool();
            return Request::Handshake;
        }
        switch (reader.readInt()) {
        case -1:
            return Request::Acquire;
        case -2:
            return Request::Release;
        case -3:
            return reader.readBool() ? Request::LoopRunning : Request::LoopStopped;
        default:
            return Request::Other;
        }
    }

    std::atomic<int>* m_destroyed;
    std::atomic<int> m_references{1};
    std::atomic<bool> m_connected{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::optional<Utils::ByteArray>> m_notifications;
    std::vector<Request> m_requests;
    std::vector<std::vector<unsigned char>> m_bytes;
};

} // namespace Kestravion::Test
