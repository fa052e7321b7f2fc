// A client connection served inside the test process: a loopback KVR::Client and the server context it
// talks to.
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/Interface.h>

#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/threads/RecursiveMutex.h"
#include "remote/Client.h"
#include "remote/Instance.h"
#include "support/FakeObjects.h"
#include "types/TypePrivate.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Kestravion::Test {

// Stands in for the transport: the reserved requests go straight to the server context's registry and are
// answered as the server answers them, method requests go to the test's method handler, and the context's
// object-removed notifications come back through deliverNotifications(). Requests are counted by kind.
class LoopbackClient : public KVR::Client
{
public:
    // Serves one method request: given the method id and the request after it, writes the whole reply
    // (status and results) as the server's request handler does.
    using MethodHandler = std::function<void(std::int32_t method, Utils::BinaryReader& request,
                                             Utils::BinaryWriter& reply)>;

    explicit LoopbackClient(TestContext& server);

    // Method requests without a handler fail in the transport.
    void setMethodHandler(MethodHandler handler);

    void lock() override KESTRAVION_ACQUIRE(m_lock);
    void unlock() override KESTRAVION_RELEASE(m_lock);
    void connect(unsigned channelCount, const std::string& host) override;
    void disconnect() override;
    bool isConnected() override;
    Utils::ByteArray call(const Utils::ByteArray& request) override;
    // The next notification the server context sent; Utils::UIOException when there is none.
    Utils::ByteArray receiveNotification() override;
    void acknowledgeNotification() override;
    void interruptReceive() override;
    bool hasPendingNotification() override;

    // Hands each object-removed notification the server context sent to removeInstance, as the client's
    // notification decoder does.
    void deliverNotifications();
    // The connection breaks under the client: every later request fails in the transport.
    void breakConnection();

    int requests(std::int32_t kind) const;
    int disconnects() const { return m_disconnects; }

private:
    TestContext& m_server;
    MethodHandler m_methodHandler;
    Utils::Threading::RecursiveMutex m_lock;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_disconnects{0};
    std::map<std::int32_t, int> m_requests KESTRAVION_GUARDED_BY(m_requestsLock);
    mutable Utils::Threading::Mutex m_requestsLock;
};

// One connection as the server's listener and Context::create set it up: the server context registered
// under id 0 in its own registry, and the client's Context handle on the proxy of id 0. The fixture keeps
// one more reference on the client, so that tests can read its counters after the connection closed.
class LoopbackConnection
{
public:
    explicit LoopbackConnection(Lifetimes* serverLifetimes = nullptr);
    // Delivers the pending notifications, then ends the server side as the listener does.
    ~LoopbackConnection();

    TestContext& server() { return *m_server; }
    LoopbackClient& client() { return *m_client; }

    // Sends an object to the client as a reply does: the server writes it (one transit count), the client
    // makes its handle (one acquire) and gives the transit count back (one release).
    template <typename H>
    H send(InterfaceImpl* object)
    {
        return m_client->receiveObject<H>(object ? TypePrivate::fromTypeID(object->typeID()) : Type(),
                                          m_server->getObjectID(object));
    }
    // The same for an object whose type the client cannot find by its id (a class of the tests): the proxy
    // is made with the given type.
    Interface send(InterfaceImpl* object, const Type& type);

    Context context;

private:
    TestContext* m_server;
    LoopbackClient* m_client;
};

} // namespace Kestravion::Test
