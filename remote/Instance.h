// KVR::Instance: the client proxy of one server object, which counts its references in the server.
#pragma once

#include "remote/InstanceBase.h"

#include <atomic>
#include <cstdint>

namespace KVR {

class Client;

// Made by its client (Client::getInstance) for the first object reference to an id; the type that came
// with that reference stays the proxy's type, so type tests and comparisons need no request.
//
// Every reference taken or given back is one request to the server's registry of this connection, which
// keeps the server object alive while the client holds references. A proxy of an ordinary object stays in
// its client's table after its last handle has gone, until the server reports that the object died or the
// connection closes. The proxy of the connection's context lives exactly as long as handles on it exist;
// its end closes the connection and empties the table, so that the ordinary proxies give back their
// references on the client (Client::dropInstances).
//
// Local count: the handles on the proxy, and for an ordinary proxy one more while its client's table holds
// it; whoever brings it to 0 hands the proxy to its client (Client::release), which destroys it unless the
// table still holds it. So a removal notice for an object the client still holds never deletes the proxy
// under its handles: the proxy is only marked vanished, and its last handle ends it; so too at the
// connection's end. A vanished proxy sends
// nothing more (the server may give its id to another object): taking a reference raises
// ArgumentException "invalid object ID", as the server does for an id it no longer knows.
//
// Threads: reference counting from any thread; the running flag is set by the thread of the context's
// event loop.
class Instance : public InstanceBase
{
public:
    // Takes a reference on client.
    Instance(Client* client, std::int32_t instanceID, Kestravion::Type type);
    ~Instance() override;

    std::int32_t typeID() const override;
    // Acquire request; its failures pass to the caller.
    void incref() override;
    // Release request; a transport failure is ignored, since the connection has gone with the reference.
    // The last handle of a Context proxy destroys it, and that of a vanished proxy.
    void decref() override;
    Kestravion::Type getType() const override;
    Client* getClient() const override;
    std::int32_t getInstanceID() const override;

    // Counts one more local handle without a request, for a handle whose server reference is already
    // counted.
    void localIncref();
    // Drops one local count without a request; the last hands the proxy to its client, which may destroy
    // it.
    void releaseLocal();
    // Gives back the server reference counted for an object reference that brought this proxy (release
    // request), leaving the local count alone; nothing on a vanished proxy. A transport failure is
    // ignored; a refusal raises ArgumentException.
    void releaseTransfer();
    bool isContext() const { return m_isContext; }

    bool isRunning() const;
    void setRunning(bool running);

private:
    friend class Client;

    Client* const m_client;
    const std::int32_t m_instanceID;
    const Kestravion::Type m_type;
    const bool m_isContext;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_vanished{false};
    // 1 when new: on a Context proxy the count its maker gives back with decref() once the proxy is wrapped
    // in the first handle; on an ordinary proxy its table's count.
    std::atomic<std::int32_t> m_localCount{1};
};

} // namespace KVR
