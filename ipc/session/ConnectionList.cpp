// The process's server connections: listing, reaping and the status log.
#include "ipc/session/ConnectionList.h"

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "ipc/session/ConnectionListener.h"

#include <algorithm>
#include <sstream>

#include <malloc.h>

namespace Kestravion::IPC {

namespace {

bool isFinished(const ConnectionList::Entry& entry)
{
    return !entry.thread || entry.thread->getState() == Utils::Threading::ThreadBase::Finished;
}

} // namespace

ConnectionList& ConnectionList::instance()
{
    // Lives as long as the process: request threads may still be ending when static destruction starts.
    static ConnectionList* const list = new ConnectionList();
    return *list;
}

void ConnectionList::add(Entry entry)
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    m_entries.push_back(std::move(entry));
}

int ConnectionList::reap(ConnectionListener& listener, bool dump)
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    const auto finished = std::stable_partition(m_entries.begin(), m_entries.end(),
                                                [](const Entry& entry) { return !isFinished(entry); });
    const bool removed = finished != m_entries.end();
    for (auto entry = finished; entry != m_entries.end(); ++entry) {
        if (entry->runnable->reportedConnected())
            listener.reportDisconnect(*entry->connection);
        // The thread first (it has ended), then what it ran, then the connection it used, unless that was
        // refused and lingers for its client to read why.
        const bool refused = entry->runnable->refused();
        entry->thread.reset();
        entry->runnable.reset();
        if (refused)
            listener.keepRefused(std::move(entry->connection));
        entry->connection.reset();
    }
    m_entries.erase(finished, m_entries.end());
    // What the connections that went held (their threads' heaps, their frames) goes back to the system, so
    // that a burst of clients does not leave the server at its high-water mark.
    if (removed)
        ::malloc_trim(0);
    const int running = static_cast<int>(m_entries.size());
    if (dump || removed)
        logStatus();
    return running;
}

void ConnectionList::logStatus()
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    Utils::writeLog(Utils::ZQ_LOG_INFO, "number of connections: %", static_cast<int>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        std::ostringstream address;
        address << entry.connection.get();
        Utils::writeLog(Utils::ZQ_LOG_INFO, " % - status: %/%", address.str(),
                        isFinished(entry) ? "finished" : "running",
                        entry.runnable->running() ? "active" : "inactive");
    }
}

int ConnectionList::count()
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    return static_cast<int>(m_entries.size());
}

void ConnectionList::destroy()
{
    std::vector<Entry> entries;
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        entries.swap(m_entries);
    }
    // Shutting the sockets down makes every request thread's receive fail, so each ends and its thread can
    // be joined. All of them first: a request thread may be waiting for what a later connection holds (the
    // control of a node), which that connection gives up only as it ends.
    for (Entry& entry : entries) {
        entry.connection->markClosed();
        try {
            entry.connection->shutdown();
        } catch (const Utils::UException& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "ConnectionListener: IPC connection didn't close properly: %", failure.message());
        }
    }
    for (Entry& entry : entries) {
        entry.thread.reset();
        entry.runnable.reset();
        entry.connection.reset();
    }
}

} // namespace Kestravion::IPC
