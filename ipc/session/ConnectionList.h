// IPC::ConnectionList: the process's server connections with their request threads, and their reaping.
#pragma once

#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/Thread.h"
#include "ipc/session/ServerRunnable.h"
#include "ipc/transport/SocketConnection.h"

#include <memory>
#include <vector>

namespace Kestravion::IPC {

class ConnectionListener;

// One per process. An entry exists from accept on, so a connection still in set-up counts as a client.
// Threads: the listener thread adds, reaps and logs; count() from any thread; m_lock guards the entries.
class ConnectionList
{
public:
    struct Entry
    {
        std::unique_ptr<SocketConnection> connection;
        std::unique_ptr<ServerRunnable> runnable;
        std::unique_ptr<Utils::Threading::Thread> thread;
    };

    static ConnectionList& instance();

    // Lists a connection whose request thread has been started.
    void add(Entry entry);
    // Frees the entries whose request thread has finished, reporting their clients gone to the listener
    // (and handing it a connection its thread refused, to linger); logs the list when dump is asked or
    // something went. Returns the entries still running.
    int reap(ConnectionListener& listener, bool dump);
    void logStatus();
    int count();
    // Ends every connection, then waits for their threads; the list is empty afterwards.
    void destroy();

private:
    ConnectionList() = default;

    std::vector<Entry> m_entries KESTRAVION_GUARDED_BY(m_lock);
    Utils::Threading::RecursiveMutex m_lock;
};

} // namespace Kestravion::IPC
