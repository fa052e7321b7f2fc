// The server's accept loop: accepting, handing each client its request thread, reaping and the idle end.
#include "ipc/session/ConnectionListener.h"

#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/session/ConnectionList.h"
#include "remote/ReplyStatus.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace Kestravion::IPC {

namespace {

// Longest single accept wait, and also the unit of idle time: run() adds this amount for a round
// without clients, so the maximum idle time is measured in steps of 1000 ms.
constexpr std::chrono::milliseconds acceptTimeout{1000};
// After a failed select or accept: long enough not to spin on a lasting fault, short enough not to matter.
constexpr std::chrono::milliseconds acceptFailurePause{100};

} // namespace

// The seconds are widened to 64 bits before the multiplication, so a large int cannot overflow.
// The eventfd is non-blocking because run() reads it when it may well be empty.
ConnectionListener::ConnectionListener(RequestDispatcher dispatcher, int maxIdleSeconds, int port)
    : m_listening(port)
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_dispatcher(dispatcher)
    , m_maxIdleMilliseconds(static_cast<std::int64_t>(maxIdleSeconds) * 1000)
{}

ConnectionListener::~ConnectionListener()
{
    if (m_wake != -1)
        ::close(m_wake);
}

void ConnectionListener::exit()
{
    // The request is made before the descriptor turns readable; in the other order the loop could
    // wake, see no request and go back to waiting.
    Runnable::exit();
    const std::uint64_t one = 1;
    if (m_wake != -1 && ::write(m_wake, &one, sizeof one) != sizeof one) {
        // Only a counter overflow fails here, and then the descriptor is readable anyway.
    }
}

int ConnectionListener::run(void*)
{
    try {
        m_listening.listen();
        m_boundPort = m_listening.localPort();
    } catch (const Utils::UException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "ConnectionListener: could not create listening socket (%)",
                        failure.message());
        // end() is not reached on this path, so the reason is stored here; the return value is 0
        // either way, and only endReason() tells the outcome.
        m_endReason = EndReason::ListenFailed;
        return 0;
    }
    // Reading an eventfd resets its counter to zero, so a wake left from earlier does not cut the
    // first accept short.
    std::uint64_t pending = 0;
    if (m_wake != -1 && ::read(m_wake, &pending, sizeof pending) != sizeof pending) {
        // Nothing pending: no exit() since the last run.
    }
    const auto listening = std::chrono::steady_clock::now();
    ConnectionList& list = ConnectionList::instance();
    bool served = false;
    std::int64_t idle = 0;
    EndReason reason = EndReason::ExitRequested;
    while (!exitRequested()) {
        std::unique_ptr<SocketConnection> connection;
        try {
            connection = m_listening.accept(acceptTimeout, m_wake);
        } catch (const Utils::UException& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: connection error: %",
                            failure.message());
            std::this_thread::sleep_for(acceptFailurePause);
            // A failed round skips the rest of the loop: it adds no idle time, reaps nothing and
            // does not test the first-client limit.
            continue;
        }
        // Runs after timed-out accepts too, so a quiet server checks its refused connections about
        // once a second, and one may outlast its 2000 ms linger by roughly a round.
        closeRefused(false);
        if (connection) {
            handle(std::move(connection));
            // Set even when handle() refused the client or could not start its thread; from here
            // on the idle limit applies instead of the first-client limit.
            served = true;
            idle = 0;
            continue;
        }
        // A wake also ends accept without a connection. Leaving here keeps that cut-short round
        // from being counted as idle and the reason at ExitRequested.
        if (exitRequested())
            break;
        if (!served) {
            // A starter that gave up before connecting must not leave the server waiting for ever.
            if (m_firstClientTimeout &&
                std::chrono::steady_clock::now() - listening >= *m_firstClientTimeout) {
                Utils::writeLog(Utils::ZQ_LOG_INFO, "no client within % ms - exiting",
                                static_cast<std::int64_t>(m_firstClientTimeout->count()));
                reason = EndReason::Idle;
                break;
            }
            continue;
        }
        // A connection in set-up counts: its request thread runs.
        if (list.reap(*this, false) > 0) {
            idle = 0;
            continue;
        }
        // Counts consecutive rounds only, as a new or running client resets it. With a maximum of
        // 2 s, the rounds give 1000, then 2000 >= 2000, and the second one ends the loop.
        idle += acceptTimeout.count();
        if (idle >= m_maxIdleMilliseconds) {
            Utils::writeLog(Utils::ZQ_LOG_INFO, "total time with no client = %, max % reached - exiting",
                            idle, m_maxIdleMilliseconds);
            reason = EndReason::Idle;
            break;
        }
    }
    // A subclass that can serve no client said why.
    const EndReason requested = m_requestedEnd.load();
    // endListening() stops the loop through exit(), which by itself would read as ExitRequested,
    // so a reason stored there takes precedence.
    end(requested != EndReason::NotEnded ? requested : reason);
    return 0;
}

void ConnectionListener::endListening(EndReason reason)
{
    EndReason none = EndReason::NotEnded;
    // Succeeds only while no reason is stored, so later calls change nothing. It comes before
    // exit() so that the woken loop finds the reason.
    m_requestedEnd.compare_exchange_strong(none, reason);
    exit();
}

void ConnectionListener::handle(std::unique_ptr<SocketConnection> connection)
{
    // Reaping first lets a finished connection's place be reused: with 64 listed and one finished,
    // reap() returns 63 and the new client is served.
    if (ConnectionList::instance().reap(*this, false) >= m_maxConnections) {
        refuse(std::move(connection));
        return;
    }
    ConnectionList::Entry entry;
    // The runnable keeps a reference to the connection and the thread a raw pointer to the
    // runnable. Moving the unique_ptrs into the entry and the list leaves the objects where they
    // are, so both stay valid.
    entry.runnable = std::make_unique<ServerRunnable>(*this, *connection, m_dispatcher);
    std::ostringstream name;
    name << "ServerRunnable [" << connection.get() << "]";
    entry.thread =
            std::make_unique<Utils::Threading::Thread>(entry.runnable.get(), nullptr, name.str().c_str());
    entry.connection = std::move(connection);
    try {
        entry.thread->start(true);
    } catch (const Utils::UException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: connection error: %", failure.message());
        // The entry was never listed; its members are destroyed in reverse order of declaration:
        // thread, runnable, connection.
        return;
    }
    ConnectionList& list = ConnectionList::instance();
    // Adding and reaping both happen on this thread, so a request thread that finishes before it
    // is listed is simply found by the next reap().
    list.add(std::move(entry));
    list.reap(*this, true);
}

bool ConnectionListener::makeContext(SocketConnection& connection, ContextImpl*& context,
                                     std::int32_t& contextID)
{
    Utils::Threading::AutoLock lock(m_subclassLock);
    try {
        createContext(connection, context, contextID);
        if (context)
            return true;
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: connection error: %",
                        "no context was made");
    } catch (const InitializationException&) {
        // Passed on ahead of the general handler, because ServerRunnable::setUp() must answer the
        // client with it and then end the loop.
        throw;
    } catch (const std::exception& failure) {
        // A subclass that ends the listener has said why already.
        if (m_requestedEnd.load() == EndReason::NotEnded)
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: connection error: %", failure.what());
    }
    return false;
}

void ConnectionListener::reportConnect(SocketConnection& connection)
{
    Utils::Threading::AutoLock lock(m_subclassLock);
    onClientConnected(connection.peerProcessName(), connection.peerProcessId(), connection.peerAddress(),
                      connection.peerPort());
}

// Called from reap() with the list's lock held, so the lock order is list first, then
// m_subclassLock. A subclass operation running under m_subclassLock on a request thread must not
// call into ConnectionList, which would reverse it.
void ConnectionListener::reportDisconnect(SocketConnection& connection)
{
    Utils::Threading::AutoLock lock(m_subclassLock);
    onClientDisconnected(connection.peerProcessName(), connection.peerProcessId(), connection.peerAddress(),
                         connection.peerPort());
}

void ConnectionListener::refuse(std::unique_ptr<SocketConnection> connection)
{
    const std::string reason =
            Utils::Format("the server serves its maximum of % connections") % m_maxConnections;
    Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: connection error: %",
                    "connection refused: " + reason);
    // If the refusal could not be sent, the connection is freed on return, as there is no reply to
    // protect.
    if (sendRefusal(*connection, reason))
        keepRefused(std::move(connection));
}

bool ConnectionListener::sendRefusal(SocketConnection& connection, const std::string& reason)
{
    // The client reads this where it waits for its context id, and gives up without trying again.
    Utils::BinaryWriter refusal;
    KVR::writeException(refusal,
                        PTransportException::create("KestravionServer refused the connection: " + reason));
    try {
        connection.sendMessage(Connection::requestChannel, refusal.toByteArray());
        // Only the sending direction ends, so the client sees the end of the stream after the
        // reply while its own input can still be drained.
        connection.shutdownSending();
    } catch (const Utils::UException&) {
        // The client has gone already.
        return false;
    }
    return true;
}

// The lower bound of 1 matters: with a maximum of 0, an empty list would pass the size test and
// erase from nothing, and a negative maximum would become a huge size_t.
void ConnectionListener::keepRefused(std::unique_ptr<SocketConnection> connection)
{
    // A flood of refused clients keeps no more open than are served.
    if (m_refused.size() >= static_cast<std::size_t>(std::max(m_maxConnections, 1)))
        m_refused.erase(m_refused.begin());
    // All entries get the same linger, so the vector stays ordered by deadline and its front is
    // the oldest.
    m_refused.push_back({std::move(connection), std::chrono::steady_clock::now() + refusalLinger});
}

void ConnectionListener::closeRefused(bool all)
{
    const auto now = std::chrono::steady_clock::now();
    // discardInput() is reached only for connections that are neither expired nor being closed
    // anyway; erasing an entry frees its connection.
    std::erase_if(m_refused, [&](Refused& refused) {
        return all || now >= refused.until || refused.connection->discardInput();
    });
}

void ConnectionListener::end(EndReason reason)
{
    // A failing close is only logged, so the connections are still ended and the reason still set.
    try {
        m_listening.close();
    } catch (const Utils::UException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: IPC connection didn't close properly: %",
                        failure.message());
    }
    ConnectionList& list = ConnectionList::instance();
    // The reaping may hand over connections refused on their request thread.
    list.reap(*this, true);
    closeRefused(true);
    // Comes after the reap, which reports finished clients as disconnected; destroy() makes no
    // such report. It waits for the request threads, which use this listener until they end.
    list.destroy();
    // Stored last, so a thread that sees this reason knows the connections have been ended.
    m_endReason = reason;
}

} // namespace Kestravion::IPC
