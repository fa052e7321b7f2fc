// KVR::InstanceBase: the object behind a public handle, with the table of its event objects.
#pragma once

#include <Kestravion/EventBase.h>
#include <Kestravion/Type.h>

#include "foundation/threads/Mutex.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace KVR {

class Client;

// Base of both kinds of object a handle can hold: the implementation objects of a process that runs the
// cameras (Kestravion::InterfaceImpl) and the client proxies of objects in the server (KVR::Instance). A
// handle knows its object only through this class: its reference counting, its type and, on a proxy, the
// connection and id through which requests reach the object.
class InstanceBase
{
public:
    // Makes the event object of an id for its owner.
    using EventFactory = std::unique_ptr<Kestravion::EventBase> (*)(InstanceBase* owner,
                                                                    std::int32_t eventID);

    InstanceBase();
    InstanceBase(const InstanceBase&) = delete;
    InstanceBase& operator=(const InstanceBase&) = delete;
    // Deletes the event objects.
    virtual ~InstanceBase();

    // The type id of the object's public class.
    virtual std::int32_t typeID() const = 0;
    // Reference counting; in a client process each is one request to the server.
    virtual void incref() = 0;
    virtual void decref() = 0;
    // The references of public handles, which every handle takes and gives back through these: the same
    // references as incref() and decref(), counted apart as well by an object that must know whether a
    // handle of the program still holds it (the standalone context). adoptHandleReference hands a reference
    // the caller already holds to a handle.
    void takeHandleReference();
    void adoptHandleReference();
    void giveHandleReference();
    // The object's public class.
    virtual Kestravion::Type getType() const = 0;
    // On a client proxy: the connection it belongs to and the id under which the server knows the object.
    // Null and -1 on an implementation object.
    virtual Client* getClient() const;
    virtual std::int32_t getInstanceID() const;

    // The event object of an id, made with make the first time it is asked for; it lives as long as this
    // object. Any thread.
    Kestravion::EventBase& getEvent(std::int32_t eventID, EventFactory make);

protected:
    // Told of every change of the handles' references; nothing here.
    virtual void handleReferencesChanged(int change);

private:
    std::unordered_map<std::int32_t, std::unique_ptr<Kestravion::EventBase>>
            m_events KESTRAVION_GUARDED_BY(m_eventsLock);
    Kestravion::Utils::Threading::Mutex m_eventsLock;
};

} // namespace KVR
