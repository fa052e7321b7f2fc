// A connection listener run on a thread of its own in the test process, with counts of the clients it
// reported; the base of the tests' listeners.
#pragma once

#include "foundation/threads/Thread.h"
#include "support/Eventually.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

namespace Kestravion::Test {

// Base is IPC::ConnectionListener or a subclass of it. The most derived class stops the thread in its own
// destructor, before its operations go: the loop may call them until it has ended.
template <typename Base>
class ListenerOnThread : public Base
{
public:
    template <typename... Arguments>
    explicit ListenerOnThread(Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...)
        , m_thread(this, nullptr, "ConnectListener")
    {}

    ~ListenerOnThread() override { stop(); }

    // Starts the accept loop and waits until it listens; false when it could not.
    bool start()
    {
        m_thread.start(true);
        return eventually([this] { return this->boundPort() != -1 || m_ended.load(); }) &&
               this->boundPort() != -1;
    }

    // Asks the loop to end and waits for it; the request wakes an accept in progress.
    void stop() { m_thread.stop(true); }

    // Whether the accept loop has returned (idle shut-down, or stop()).
    bool ended() const { return m_ended.load(); }

    int run(void* data) override
    {
        const int result = Base::run(data);
        m_ended = true;
        return result;
    }

    // The process of the client reported connected last.
    std::pair<int, std::string> lastPeer()
    {
        std::lock_guard<std::mutex> lock(m_peerLock);
        return m_lastPeer;
    }

    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};

protected:
    void noteConnected(int processId, const std::string& processName)
    {
        {
            std::lock_guard<std::mutex> lock(m_peerLock);
            m_lastPeer = {processId, processName};
        }
        ++connected;
    }
    void noteDisconnected() { ++disconnected; }

private:
    Utils::Threading::Thread m_thread;
    std::atomic<bool> m_ended{false};
    std::mutex m_peerLock;
    std::pair<int, std::string> m_lastPeer{-2, ""};
};

} // namespace Kestravion::Test
