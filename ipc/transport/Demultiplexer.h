// IPC::Demultiplexer: the reader thread of a connection that sorts its frames into the channel queues.
#pragma once

#include "foundation/Mutex.h"
#include "foundation/Runnable.h"
#include "foundation/ThreadSafety.h"

#include <string>

namespace Kestravion::IPC {

class SocketConnection;

// The only reader of the socket while it runs. A failed read, a frame on a channel outside the count, a
// full queue or a connection whose queues hold their byte limit (a flooding client) or a failed allocation
// ends the connection: the socket is closed and
// every queue gets a broken-connection marker. The owner ends it by closing the connection, then stopping
// its thread. The connection must outlive it.
class Demultiplexer : public Utils::Threading::Runnable
{
public:
    explicit Demultiplexer(SocketConnection& connection);

    int run(void* data) override;

    // Why the last run ended; empty while it runs. For logs and tests.
    std::string endReason() const;

private:
    // fault: the peer broke the protocol (logged), rather than closed or lost the connection.
    void endConnection(const std::string& reason, bool fault);

    SocketConnection& m_connection;
    mutable Utils::Threading::Mutex m_reasonLock;
    std::string m_endReason KESTRAVION_GUARDED_BY(m_reasonLock);
};

} // namespace Kestravion::IPC
