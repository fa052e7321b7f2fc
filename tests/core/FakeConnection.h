// A client connection without transport for the context servers of a test: it records what the context
// sends and each wait for an acknowledgement, and acknowledges as its client is told to.
#pragma once

#include "foundation/messages/UException.h"
#include "ipc/Connection.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestravion::Test {

class FakeConnection : public IPC::Connection
{
public:
    enum class Peer
    {
        Acknowledging, // acknowledges every synchronous notification at once
        Silent,        // never acknowledges: each wait reports its deadline passed at once
    };

    explicit FakeConnection(Peer peer = Peer::Acknowledging)
        : m_peer(peer)
    {}

    void send(int channel, const Utils::ByteArray& payload) override
    {
        if (m_sendFailure)
            m_sendFailure();
        std::lock_guard lock(m_mutex);
        m_sent.push_back(channel);
        // The acknowledge flag follows the event id.
        if (m_peer == Peer::Acknowledging && payload.size() > 4 && payload.data()[4])
            ++m_acknowledgements;
    }

    std::optional<Utils::ByteArray> receive(int channel, Deadline deadline) override
    {
        const int waiting = ++m_waiting;
        int seen = m_mostWaiting.load();
        while (seen < waiting && !m_mostWaiting.compare_exchange_weak(seen, waiting)) {
        }
        // Long enough for a second waiter to overlap, were the context to let it in.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        struct Leave
        {
            std::atomic<int>& waiting;
            ~Leave() { --waiting; }
        } leave{m_waiting};

        std::lock_guard lock(m_mutex);
        m_waits.push_back({channel, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())});
        if (m_receiveFailure)
            m_receiveFailure();
        if (m_acknowledgements == 0)
            return std::nullopt;
        --m_acknowledgements;
        return Utils::ByteArray(new unsigned char[1]{1}, 1);
    }

    void markClosed() override { m_closed = true; }

    // An acknowledgement the client sends now, after its wait ended.
    void acknowledgeLate()
    {
        std::lock_guard lock(m_mutex);
        ++m_acknowledgements;
    }
    void failSends(std::function<void()> failure) { m_sendFailure = std::move(failure); }
    void failReceives(std::function<void()> failure) { m_receiveFailure = std::move(failure); }

    struct Wait
    {
        int channel;
        std::chrono::milliseconds left; // from the wait's start to its deadline
    };
    std::vector<Wait> waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }
    std::vector<int> sentChannels() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    int mostWaitingAtOnce() const { return m_mostWaiting; }
    bool isClosed() const { return m_closed; }

private:
    const Peer m_peer;
    std::function<void()> m_sendFailure;
    std::function<void()> m_receiveFailure;
    mutable std::mutex m_mutex;
    std::vector<Wait> m_waits;
    std::vector<int> m_sent;
    int m_acknowledgements = 0;
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_mostWaiting{0};
    std::atomic<bool> m_closed{false};
};

} // namespace Kestravion::Test
