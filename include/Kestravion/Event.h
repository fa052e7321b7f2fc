// Kestravion::Event<C, D>: one kind of event of one object, with the handlers connected to it.
#pragma once

#include <Kestravion/EventBase.h>
#include <Kestravion/EventHandler.h>

namespace KVR {
class InstanceBase;
}

namespace Kestravion {

class EventPrivate;

// The program reaches an event through an accessor of a handle (DepthNode::newSampleReceivedEvent()) and
// connects handlers to it; the library raises it on the thread that runs Context::run, calling every
// handler with its own copies of the sender C and the record D, in the order they were connected. An
// occurrence reaches the handlers only through a run of the loop: one raised while the context runs no loop
// is dropped (Context.h).
//
// The first handler connected enables the event of the object for this process's context, and taking the
// last one out disables it, so the object sends an occurrence only while someone listens. The event owns
// every handler passed to connect() or disconnect(), whatever the outcome: the program makes them with new
// and never deletes them.
//
// Threads: any thread may connect, disconnect and raise. A raise holds the event's lock while its handlers
// run, so a handler that another thread disconnects is not running once disconnect() has returned; a
// handler may itself connect, disconnect (itself too) or raise on the same event. The members are defined
// in the library for the fifteen event kinds.
template <typename C, typename D>
class Event : public EventBase
{
public:
    // eventId names the kind of event in this process; enableId is what a client sends to enable it.
    // Everything that makes events passes the same id for both.
    Event(KVR::InstanceBase* owner, int eventId, int enableId);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Deletes the handlers still connected; sends nothing and disables nothing.
    ~Event() override;

    // Appends handler. A null handler, or one equal to a connected handler, raises ArgumentException
    // ("handler"). When this makes the first handler, the event is enabled; if enabling fails the handler
    // is taken out (and deleted) again before the failure passes on, so the same connect can be retried.
    // Through the server a refusal of the enabling raises ArgumentException whose parameter name is "FIXME":
    // the protocol gives that name, as it is, to every refusal of its bookkeeping requests (taking and giving
    // back a reference, the loop's state, enabling an event), and the message is "argument \"FIXME\": " with
    // the server's ("argument \"FIXME\": argument \"eventID\": event is already enabled for the provided
    // context", for an event object of the program's own on an event already enabled). In a standalone
    // process the same refusal is the object's own ArgumentException (parameter "eventID"). A broken
    // connection raises TransportException.
    void connect(EventHandler<C, D>* handler);
    // Removes and deletes the connected handler equal to handler, then deletes handler. None equal (or a
    // null handler) raises ArgumentException ("handler"). Taking the last one out disables the event; a
    // failure of that passes on with the handler already gone.
    void disconnect(EventHandler<C, D>* handler);
    // Calls the handlers connected when the raise begins, except those disconnected meanwhile. A handler
    // that throws ends the raise and its exception passes on.
    void raise(C sender, D data);
    // Enables or disables the event of the owner for this process's context: in-process for an object of
    // a standalone context, else one request to the server. Called by connect() and disconnect().
    void setEnable(bool enable);

private:
    EventPrivate* d;
};

} // namespace Kestravion
