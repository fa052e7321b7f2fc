// Kestravion::ContextImpl: the implementation of a context, with the object registry of its client.
#pragma once

#include <Kestravion/Values.h>

#include "foundation/counting/SmartPtr.h"
#include "foundation/serialisation/ByteArray.h"
#include "foundation/threads/Mutex.h"
#include "remote/InterfaceImpl.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Kestravion {

class DeviceImpl;
class NodeImpl;

// The base of the context servers (one per client connection in the server program, or the standalone
// context of a process that runs the cameras itself). This class holds what the remote-object runtime
// rests on:
//
// - The object registry, which turns the objects sent to the context's client into instance ids and back.
//   Each entry counts the references the client holds on its id; while the count is above 0 the registry
//   holds one reference on the object. The context's own entry (id 0 on a connection) holds one reference
//   from its registration until detachSelf(), whatever its count. Entries leave only when their object
//   dies or the context is destroyed.
// - The process-wide standalone context, by which every public operation chooses between running here and
//   asking the server.
// - The process-wide list of live contexts, through which a dying object leaves every registry.
//
// Threads: the registry is used by the connection's request thread, the threads that raise events to the
// client and any thread on which an object dies; m_objectsLock guards it and is never held while an
// object's reference is given back or a notification is sent. The process-wide context list lock is
// recursive, held only while the list is read or changed, and comes before any context's or object's lock;
// no context is destroyed under it, since a destruction waits for threads that walk the list.
class ContextImpl : public virtual InterfaceImpl
{
public:
    ContextImpl();
    // Releases every registered object without telling the client, leaves the context list and, when it
    // was the standalone context, clears it.
    ~ContextImpl() override;

    // Marks the calling thread, for the object's life, as one that the end of a context waits for (a
    // context's generator, a node's streamer, the device manager's thread, whose lock a context's end
    // takes): the last reference of a context that such a thread gives back goes to the process's
    // context-release thread, which destroys the context there.
    class EndsElsewhere
    {
    public:
        EndsElsewhere();
        ~EndsElsewhere();
        EndsElsewhere(const EndsElsewhere&) = delete;
        EndsElsewhere& operator=(const EndsElsewhere&) = delete;

        static bool onThisThread();
    };

    std::int32_t typeID() const override;
    Type getType() const override;
    // Sets the released signal after it. The last reference, given back on a thread marked EndsElsewhere,
    // is handed to the context-release thread instead.
    void decref() override;

    // The operations of the Context's remote methods, the calling context first (the connection's context
    // in the server, the standalone context in-process; usually the target itself). Node and device
    // arguments may be null, which each operation refuses with its own message.
    virtual void registerNode(ContextImpl* caller, NodeImpl* node) = 0;
    virtual void unregisterNode(ContextImpl* caller, NodeImpl* node) = 0;
    virtual void startNodes(ContextImpl* caller) = 0;
    virtual void stopNodes(ContextImpl* caller) = 0;
    // Without a time-out: waits without limit.
    virtual void requestControl(ContextImpl* caller, DeviceImpl* device) = 0;
    virtual void requestControl(ContextImpl* caller, DeviceImpl* device, std::int32_t timeoutMs) = 0;
    virtual void requestControl(ContextImpl* caller, NodeImpl* node) = 0;
    virtual void requestControl(ContextImpl* caller, NodeImpl* node, std::int32_t timeoutMs) = 0;
    virtual void releaseControl(ContextImpl* caller, DeviceImpl* device) = 0;
    virtual void releaseControl(ContextImpl* caller, NodeImpl* node) = 0;
    virtual Version getServerVersion(ContextImpl* caller) = 0;
    // One reference each for the receiver.
    virtual std::vector<Utils::SmartPtr<NodeImpl>> getRegisteredNodes(ContextImpl* caller) = 0;
    virtual std::vector<Utils::SmartPtr<DeviceImpl>> getDevices(ContextImpl* caller) = 0;

    // Whether this is the own context of a process that runs the cameras itself, fixed when it is made: its
    // events become instances for the loop thread of the process's pending-event list, where any other
    // context's go to its client as notifications. False here. Any thread.
    virtual bool isStandalone() const;
    // Whether the context's event loop runs; events are delivered to running contexts only.
    virtual bool isRunning() const;
    virtual void setRunning(bool running);
    // Sends one notification payload to the context's client.
    virtual void sendNotification(const Utils::ByteArray& payload) = 0;
    // Waits for the client's acknowledgement of the synchronous notification sent last. A context without
    // a client connection has nothing to wait for; the context server's wait is bounded.
    virtual void waitAcknowledgement();

    // What the client told of itself in the version handshake. The PropertyChanged raise reads the flag.
    struct ClientInfo
    {
        bool flag = true;
        std::uint32_t value = 0;
        Version version;
    };
    // A new context holds {true, 0, 0.0.0.0}. Any thread.
    virtual ClientInfo getClientInfo() const;
    virtual void setClientInfo(const ClientInfo& info);

    // The id of an object in this registry, registering it when new, with one more client reference
    // counted; -1 for null. The caller keeps the object alive for the call.
    std::int32_t getObjectID(InterfaceImpl* object);
    // The object registered under an id; null for -1. An id the registry does not know, or on which the
    // client holds no reference, raises ArgumentException (parameterName, "invalid object ID"). The
    // object stays alive while the client's reference lasts.
    InterfaceImpl* getObject(const char* parameterName, std::int32_t id);
    // The client takes one more reference on an id, or gives one back; nothing for -1. An unknown id, an
    // object that is being destroyed, or a release without a reference raises ArgumentException ("this",
    // "invalid object ID") and changes nothing.
    void acquireObject(std::int32_t id);
    void releaseObject(std::int32_t id);
    // Passes the registry's reference on the context itself to the caller: its entry (id 0) is left
    // without object and count. Raises ArgumentException ("this", "invalid object ID") without one.
    void detachSelf();
    // Drops the entry of a dying object, if any, and tells a valid context's client.
    void removeObject(const InterfaceImpl* object);
    // Sends the object-removed notification [-1][id].
    void notifyObjectRemoved(std::int32_t id);
    // The context no longer talks to its client.
    void invalidate();
    bool isValid() const;

    // The standalone context of this process, or null; read without a lock. Set until the context's
    // destruction clears it: also while the library's own references outlast the program's last handle (a
    // raise under way on another thread), and while the context's end joins its threads.
    static ContextImpl* getStandalone();
    // The standalone context with a reference taken for the caller (given back with decref()), or null:
    // also while its end is under way, when its count has reached 0 and no reference can be taken.
    static ContextImpl* holdStandalone();
    static void setStandalone(ContextImpl* context);
    // For a new standalone context: true when the process has none, or once the one it has has ended. The
    // wait is for a context that no public handle holds (the program let its last one go, and the library's
    // own references end it), up to bound; false at once while a handle holds it, or when it has not ended
    // by then. waiting, when given, runs as the wait begins (tests).
    static bool awaitStandaloneEnd(std::chrono::milliseconds bound,
                                   const std::function<void()>& waiting = {});
    // The live contexts in order of publication, each with a reference taken (give it back with decref());
    // contexts not yet published or already being destroyed are left out.
    static std::vector<ContextImpl*> getContexts();
    // Waits until a context reference has been given back somewhere. Every waiter returns within a
    // fraction of a second even when other waiters took the signal, so each gets to try again.
    static void waitGlobalSignal();

protected:
    void handleReferencesChanged(int change) override;

    // Lists the context for getContexts(); again changes nothing. The constructor leaves it out, since a
    // thread that walks the list (an event raised to every context) would otherwise call into a context
    // still being built, or keep a reference on one whose constructor then fails: the most derived
    // constructor calls this last.
    void publish();

    // The id handed out last; the next new object gets the next free id after it (wrapping to 0).
    std::int32_t m_lastID KESTRAVION_GUARDED_BY(m_objectsLock) = -1;

private:
    struct ObjectEntry
    {
        InterfaceImpl* object; // null for the context's own entry after detachSelf()
        std::int32_t id;
        std::int32_t count;  // references the client holds
        bool holdsReference; // the registry holds one reference on object
    };

    // The entry of an id, or the failure "invalid object ID". The caller holds m_objectsLock.
    ObjectEntry& entry(const char* parameterName, std::int32_t id) KESTRAVION_REQUIRES(m_objectsLock);

    std::unordered_map<const InterfaceImpl*, ObjectEntry*> m_objects KESTRAVION_GUARDED_BY(m_objectsLock);
    // Owns the entries.
    std::unordered_map<std::int32_t, std::unique_ptr<ObjectEntry>> m_ids KESTRAVION_GUARDED_BY(m_objectsLock);
    Utils::Threading::Mutex m_objectsLock;
    ClientInfo m_clientInfo KESTRAVION_GUARDED_BY(m_clientInfoLock);
    mutable Utils::Threading::Mutex m_clientInfoLock;
    std::atomic<bool> m_valid{true};
    std::atomic<bool> m_running{false};
    // The references that public handles hold.
    std::atomic<int> m_handleReferences{0};
};

} // namespace Kestravion
