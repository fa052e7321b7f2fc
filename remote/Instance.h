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
// its client's table after its last handle has gone, until the server reports that the object died. The
// proxy of the connection's context lives exactly as long as handles on it exist (localCount); its end
// closes the connection.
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
    // The last handle of a Context proxy destroys it.
    void decref() override;
    Kestravion::Type getType() const override;
    Client* getClient() const override;
    std::int32_t getInstanceID() const override;

    // Counts one more local handle on a Context proxy without a request, for a handle whose server
    // reference is already counted.
    void localIncref();
    bool isContext() const { return m_isContext; }

    bool isRunning() const;
    void setRunning(bool running);

private:
    Client* const m_client;
    const std::int32_t m_instanceID;
    const Kestravion::Type m_type;
    const bool m_isContext;
    std::atomic<bool> m_running{false};
    // Meaningful on a Context proxy only: the handles on it.
    std::atomic<std::int32_t> m_localCount{1};
};

} // namespace KVR
