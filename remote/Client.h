// KVR::Client: the client end of a server connection, with the table of the proxies made for it.
#pragma once

#include <Kestravion/Type.h>

#include "foundation/counting/Refcounted.h"
#include "foundation/serialisation/ByteArray.h"
#include "foundation/threads/Mutex.h"
#include "remote/HandleField.h"
#include "remote/Instance.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace KVR {

// The transport (connection, channels, framing) is the derived class's; this base keeps one proxy per
// instance id, so that every object reference to one server object on this connection yields the same
// proxy, and sends the reserved requests with which proxies count their references in the server.
//
// Counting: the connection's Context proxy owns the reference the client is made with, and every proxy
// holds one more. The table owns the ordinary proxies it holds (one local count each, see Instance) and
// lists the Context proxy, which its handles own. Since the proxies it owns hold references on the client
// that owns it, the table is dropped when the Context proxy ends: nothing else would break that cycle, as
// no removal notice arrives on a closed connection. Threads: any thread may call any operation; the proxy
// table is guarded by m_instancesLock, which is never held while a request is sent or a proxy is
// destroyed.
class Client : public Kestravion::Utils::Refcounted
{
public:
    Client();
    ~Client() override;

    // How long the caller of a request may wait for its reply: the transport gives each kind its bound
    // (IPC::Client says which). Quick: a request that a working server answers at once (the set-up, the
    // handshake, the reserved requests and event enabling); Quit: one of the quit path (the loop's stop and
    // the context's own release), which also waits for another caller's request only that long, so that a
    // program can always end; Method: any other method; Control: a request for control, which the server
    // answers once controlTimeoutMs has passed (-1: without limit).
    struct ReplyWait
    {
        enum class Kind
        {
            Quick,
            Quit,
            Method,
            Control,
        };
        Kind kind = Kind::Method;
        std::int32_t controlTimeoutMs = 0;
    };

    // The transport. call() sends one request and returns its reply, one exchange at a time per client, as
    // callWithin() with a Method wait; transport failures raise Utils::UException. The notification
    // operations serve the thread that runs the context's event loop.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void connect(unsigned channelCount, const std::string& host) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() = 0;
    virtual Kestravion::Utils::ByteArray call(const Kestravion::Utils::ByteArray& request) = 0;
    // A transport without bounds of its own (a test's) answers it as call().
    virtual Kestravion::Utils::ByteArray callWithin(const Kestravion::Utils::ByteArray& request,
                                                    ReplyWait wait);
    virtual Kestravion::Utils::ByteArray receiveNotification() = 0;
    virtual void acknowledgeNotification() = 0;
    virtual void interruptReceive() = 0;
    virtual bool hasPendingNotification() = 0;

    // The proxy of an instance id, made with the given type on first use (the type is ignored for an
    // existing proxy). Takes no reference: the caller wraps the proxy in a handle, which does. Once the
    // connection's Context proxy has ended, raises TransportException: a proxy made then would have no
    // table to end it.
    Instance* getInstance(std::int32_t instanceID, const Kestravion::Type& type);
    // An object reference that arrived in a reply or a notification, as a handle of class H; type is the
    // class its type id names (the caller looks it up, as it knows the type descriptors). The handle takes
    // over the reference the server counted for the transfer instead of taking one of its own and giving that
    // one back: the server's count ends the same, without the request pair. Instance id -1 gives an unset
    // handle.
    template <typename H>
    H receiveObject(const Kestravion::Type& type, std::int32_t instanceID);
    // The server's notice that the object of an id died: its proxy leaves the table, and is deleted at once
    // when no handle holds it, else marked vanished and deleted with its last handle. An unknown id, and
    // the connection's Context proxy (which lives as long as its handles), are left alone.
    void removeInstance(std::int32_t instanceID);
    // The connection's Context proxy with one local count taken for the caller, who gives it back with
    // Instance::releaseLocal(); null when there is none or its last handle is already going.
    Instance* holdContextInstance();

    // The id of the connection's context in the server; -1 until the handshake has given it.
    void setContextID(std::int32_t contextID);
    std::int32_t getContextID() const;

    // The reserved requests: acquire and release one reference on an instance id, and tell the server
    // whether the context's event loop runs, each a Quick request unless the quit path passes Quit. A
    // refusal raises ArgumentException (parameter "FIXME") with the server's message; a transport failure
    // and a reply that does not come in time raise TransportException.
    static void acquireInstance(Client* client, std::int32_t instanceID);
    static void releaseInstance(Client* client, std::int32_t instanceID,
                                ReplyWait::Kind wait = ReplyWait::Kind::Quick);
    static void setMainLoopRunning(Client* client, bool running,
                                   ReplyWait::Kind wait = ReplyWait::Kind::Quick);
    // Enables or disables an event of an instance id for the connection's context: the request carries
    // the event's id where a method call carries its method id. Refusals and failures as above.
    static void enableEvent(Client* client, std::int32_t eventID, std::int32_t instanceID, bool enable);

private:
    friend class Instance;

    // A proxy whose local count reached 0: destroys it, unless it is an ordinary proxy that the table
    // still holds (whose count then comes back to the table's one).
    void release(Instance* proxy);
    // The end of the connection's Context proxy: every ordinary proxy leaves the table as on a removal
    // notice (destroyed now without handles, else vanished and destroyed with its last handle), and no
    // proxy is made any more.
    void dropInstances();

    using InstanceTable = std::unordered_map<std::int32_t, std::unique_ptr<Instance>>;
    // Takes a listed ordinary proxy out of the table: from here its count owns it, and as the server may
    // give its id to another object, it sends nothing more.
    Instance* unlist(InstanceTable::iterator entry) KESTRAVION_REQUIRES(m_instancesLock);

    InstanceTable m_instances KESTRAVION_GUARDED_BY(m_instancesLock);
    bool m_dropped KESTRAVION_GUARDED_BY(m_instancesLock) = false;
    Kestravion::Utils::Threading::Mutex m_instancesLock;
    std::atomic<std::int32_t> m_contextID{-1};
};

template <typename H>
H Client::receiveObject(const Kestravion::Type& type, std::int32_t instanceID)
{
    // One named result on every path, so that it is returned without a copy: Handle has no move, and a
    // copy of a client handle costs a request pair.
    H handle;
    if (instanceID == -1)
        return handle;
    Instance* proxy = getInstance(instanceID, type);
    proxy->localIncref();
    HandleAccess::adopt(handle, proxy);
    return handle;
}

} // namespace KVR
