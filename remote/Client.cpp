// The client end of a server connection: its proxy table and the reserved requests of its proxies.
#include "remote/Client.h"

#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/Instance.h"

#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace KVR {

namespace {

// Room for the objects one program typically meets on a connection before the table grows.
constexpr std::size_t initialBuckets = 10;

// The ids of the reserved requests, below every method id.
constexpr std::int32_t acquireRequest = -1;
constexpr std::int32_t releaseRequest = -2;
constexpr std::int32_t mainLoopRunningRequest = -3;

// Sends one reserved request. Its reply is the status 0, or a non-zero status and the message of the
// server's exception.
void exchange(Client* client, const Kestravion::Utils::BinaryWriter& request,
              Client::ReplyWait::Kind wait = Client::ReplyWait::Kind::Quick)
{
    std::string refusal;
    try {
        const Kestravion::Utils::ByteArray reply = client->callWithin(request.toByteArray(), {wait});
        Kestravion::Utils::BinaryReader reader(reply.data(), reply.size());
        if (reader.readInt() == 0)
            return;
        refusal = reader.readString();
    } catch (const Kestravion::Utils::UException& failure) {
        throw Kestravion::PTransportException::create(failure.message());
    }
    throw Kestravion::PArgumentException::create("FIXME", refusal);
}

void sendInstanceRequest(Client* client, std::int32_t request, std::int32_t instanceID,
                         Client::ReplyWait::Kind wait)
{
    Kestravion::Utils::BinaryWriter writer;
    writer.write(request);
    writer.write(instanceID);
    exchange(client, writer, wait);
}

} // namespace

Client::Client()
    : m_instances(initialBuckets)
{}

// Every proxy holds a reference on its client, so the table is empty by the time the client dies.
Client::~Client() = default;

Kestravion::Utils::ByteArray Client::callWithin(const Kestravion::Utils::ByteArray& request, ReplyWait)
{
    return call(request);
}

Instance* Client::getInstance(std::int32_t instanceID, const Kestravion::Type& type)
{
    Kestravion::Utils::Threading::AutoLock lock(m_instancesLock);
    const auto found = m_instances.find(instanceID);
    if (found != m_instances.end())
        return found->second.get();
    if (m_dropped)
        throw Kestravion::PTransportException::create("the connection is closed");
    auto proxy = std::make_unique<Instance>(this, instanceID, type);
    Instance* made = proxy.get();
    m_instances.emplace(instanceID, std::move(proxy));
    return made;
}

Instance* Client::unlist(InstanceTable::iterator entry)
{
    Instance* removed = entry->second.release();
    m_instances.erase(entry);
    removed->m_vanished = true;
    return removed;
}

void Client::removeInstance(std::int32_t instanceID)
{
    Instance* removed;
    {
        Kestravion::Utils::Threading::AutoLock lock(m_instancesLock);
        const auto found = m_instances.find(instanceID);
        if (found == m_instances.end() || found->second->isContext())
            return;
        removed = unlist(found);
    }
    // The table's count; with no handle left this destroys the proxy.
    removed->releaseLocal();
}

void Client::dropInstances()
{
    std::vector<Instance*> removed;
    {
        Kestravion::Utils::Threading::AutoLock lock(m_instancesLock);
        m_dropped = true;
        removed.reserve(m_instances.size());
        for (auto entry = m_instances.begin(); entry != m_instances.end();) {
            const auto next = std::next(entry);
            // A Context proxy belongs to its handles, not to the table.
            if (!entry->second->isContext())
                removed.push_back(unlist(entry));
            entry = next;
        }
    }
    // The table's counts, given back without the lock, as they may destroy proxies.
    for (Instance* proxy : removed)
        proxy->releaseLocal();
}

Instance* Client::holdContextInstance()
{
    Kestravion::Utils::Threading::AutoLock lock(m_instancesLock);
    const auto found = m_instances.find(m_contextID.load());
    if (found == m_instances.end() || !found->second->isContext())
        return nullptr;
    // A count that reached 0 stays there: the proxy is on its way out and must not be revived.
    std::atomic<std::int32_t>& count = found->second->m_localCount;
    std::int32_t seen = count.load();
    do {
        if (seen <= 0)
            return nullptr;
    } while (!count.compare_exchange_weak(seen, seen + 1));
    return found->second.get();
}

void Client::release(Instance* proxy)
{
    std::unique_ptr<Instance> doomed; // destroyed after the lock is released
    {
        Kestravion::Utils::Threading::AutoLock lock(m_instancesLock);
        const auto found = m_instances.find(proxy->getInstanceID());
        const bool listed = found != m_instances.end() && found->second.get() == proxy;
        if (listed && !proxy->isContext()) {
            // More references were given back than counted (an object reference whose proxy was not
            // counted): the table still holds the proxy.
            proxy->m_localCount.fetch_add(1);
            return;
        }
        if (listed) {
            doomed = std::move(found->second);
            m_instances.erase(found);
        } else {
            // Out of the table, a proxy belongs to its count.
            doomed.reset(proxy);
        }
    }
}

void Client::setContextID(std::int32_t contextID)
{
    m_contextID.store(contextID);
}

std::int32_t Client::getContextID() const
{
    return m_contextID.load();
}

void Client::acquireInstance(Client* client, std::int32_t instanceID)
{
    sendInstanceRequest(client, acquireRequest, instanceID, ReplyWait::Kind::Quick);
}

void Client::releaseInstance(Client* client, std::int32_t instanceID, ReplyWait::Kind wait)
{
    sendInstanceRequest(client, releaseRequest, instanceID, wait);
}

void Client::setMainLoopRunning(Client* client, bool running, ReplyWait::Kind wait)
{
    Kestravion::Utils::BinaryWriter writer;
    writer.write(mainLoopRunningRequest);
    writer.write(running);
    exchange(client, writer, wait);
}

void Client::enableEvent(Client* client, std::int32_t eventID, std::int32_t instanceID, bool enable)
{
    Kestravion::Utils::BinaryWriter writer;
    writer.write(eventID);
    writer.write(instanceID);
    writer.write(enable);
    exchange(client, writer);
}

} // namespace KVR
