// ClientEventRaiser: the worker that tells every live context when a client program connects or leaves.
#pragma once

#include "foundation/threads/OwningQueue.h"
#include "foundation/threads/Runnable.h"
#include "foundation/threads/Thread.h"

#include <cstdint>
#include <string>

namespace Kestravion {

// A client program as the transport identified the peer of its connection.
struct ClientDescription
{
    std::string processName;
    int processId = -1;
    std::string address;
    int port = -1;
};

// The listener hands each arrival and departure over and goes on at once: a raise to a client that stopped
// reading waits up to the transport's send time-out, which must hold up neither accepting nor reaping. The
// worker raises in the order handed over, each time to the contexts alive when it comes to it.
//
// Threads: post() from any thread; the raises run on the worker "ClientEvents"; the destructor stops the
// worker (within one pop step) and drops raises not yet made.
class ClientEventRaiser : private Utils::Threading::Runnable
{
public:
    enum class Kind
    {
        Connected,
        Disconnected,
    };

    // Raises waiting beyond this are dropped with a WARNING: a burst of connections while the worker is held
    // up by stalled clients must not grow the queue without bound.
    static constexpr std::uint32_t queueLimit = 4096;

    ClientEventRaiser();
    ~ClientEventRaiser() override;
    ClientEventRaiser(const ClientEventRaiser&) = delete;
    ClientEventRaiser& operator=(const ClientEventRaiser&) = delete;

    void post(Kind kind, const ClientDescription& client);

    // Raises a client's event to every live context, on the calling thread: in the process's list order,
    // holding a reference on each context for its raise, not waiting for acknowledgements. A context
    // receives it only when it runs its event loop and has enabled the event on itself.
    static void raiseToEveryContext(Kind kind, const ClientDescription& client);

private:
    struct Raise
    {
        Kind kind;
        ClientDescription client;
    };

    int run(void* data) override;

    Utils::Collection::OwningQueue<Raise> m_queue;
    Utils::Threading::Thread m_worker;
};

} // namespace Kestravion
