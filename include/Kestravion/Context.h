// Kestravion::Context: the handle on a program's session with the cameras, in-process or through the server.
#pragma once

#include <Kestravion/ContextEvents.h>
#include <Kestravion/Device.h>
#include <Kestravion/Handle.h>
#include <Kestravion/Node.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include <vector>

namespace Kestravion {

class Interface;

class Context : public KVR::Handle<Context>, public ContextEvents
{
public:
    Context() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Context.
    Context(const Interface& other);

    static Type type();

    // A context of the local server, started when none runs; the host is not used (the server is always
    // the local one), a port of 0 means 6809. Raises
    // - InvalidOperationException "a standalone context is active" while the process has a standalone
    //   context;
    // - InitializationException when no context can be made: "cannot find KestravionServer" (no server
    //   program under the installation root, or no pipe or process to start it with), "KestravionServer was
    //   closed prematurely (Some standalone application might be running)" (the server it started ended
    //   before it answered), "cannot connect to KestravionServer" (a server program runs but nothing
    //   answers on the port, after about 30 s); the reason of a server that can make no context for any
    //   client, such as "no enumerator found, some dll files are missing"; "Version mismatch between client
    //   and server - cannot create context" from a server of another version;
    // - TransportException "KestravionServer refused the connection: " with the reason when the server
    //   refuses this connection ("the server serves its maximum of 64 connections", "it serves only the
    //   processes of its own user"), or with the transport's reason when the connection fails.
    //
    // Should the server die, the first call that meets the closed connection (or the running loop) raises
    // TransportException with the transport's reason, such as "unable to receive message (connection
    // broken by peer)", and every call after it TransportException "IPC socket not opened"; a new create()
    // connects again, starting a server.
    static Context create();
    static Context create(const char* host);
    static Context create(const char* host, int port);
    // The process's own context, which runs the cameras in-process. One per machine: raises
    // InvalidOperationException "a standalone context is already active" when a handle of the process still
    // holds its standalone context (once the last has gone it waits for that context's end, up to 5 s, and
    // raises only when the end has not come by then), and "another instance of KestravionSDK is already
    // running" when another process holds the cameras after about 4.5 s of attempts: another standalone
    // program or a server (the one this process's client context uses too). Raises
    // InitializationException "no enumerator found, some dll files are missing" when the installation's
    // plug-in folder holds no device enumerator.
    static Context createStandalone();

    // Runs the context's event loop on the calling thread until quit() is called. Events reach handlers
    // only here, on this thread, while a run runs: an event raised while the context runs no loop (before
    // the first run, between two, after the last) is dropped, not kept for the next run, and so are those a
    // run finds already waiting when it begins; in client mode also those that arrived but were not yet
    // handled when quit() took effect. Connect the handlers and start run() before what the program waits
    // to hear of (a write on another thread, a sample, an unplug). An exception of a handler ends the loop
    // and passes on; the loop can be run again.
    //
    // There is no run with a time-out: to run for a time, quit() from another thread when the time is up,
    //     std::thread stopper([&] { std::this_thread::sleep_for(2s); context.quit(); });
    //     context.run();
    //     stopper.join();
    // or from a handler once the program has what it needs.
    //
    // In client mode a handler's call to a server that has stopped answering holds the loop until the
    // call's bound, 120 s, when it raises TimeoutException and the connection is closed. A quit() from
    // another thread meanwhile raises TransportException after its 5 s ("another request of this client
    // has been under way for 5000 ms"), and the loop ends only when the handler's call does, raising
    // TransportException "IPC socket not opened".
    void run() const;
    // Ends the running loop; any thread, a handler included. It ends only a run that has begun: in client
    // mode a quit() while no loop runs raises InvalidOperationException "the main event loop is not
    // running", in standalone mode it is dropped by the next run as it begins.
    void quit() const;
    // The client's version, for a context of the server.
    Version getClientVersion() const;

    // Node registration: the context receives the samples of its registered nodes while they stream.
    void registerNode(Node node);
    void unregisterNode(Node node);
    // Start or stop streaming on every registered node, one thread a node; audio nodes start first.
    void startNodes();
    void stopNodes();
    // Control of a device's or a node's settings: one context at a time holds it. Without a time-out the
    // call waits until the holder lets go; with one it waits up to timeoutMs milliseconds from the call and
    // then raises TimeoutException (0: it asks once). A device or node removed meanwhile ends the wait with
    // ArgumentException. Through the server a wait holds up neither the program's other calls nor its
    // samples: it asks again every 100 ms, each time with a time-out of 0, which any server answers at once,
    // so control that is let go comes within about that. The rounds have a cost: between two of them the wait
    // is not waiting in the server, so a device or node let go goes to a context that asks before the wait's
    // next round, up to 100 ms after the release, on this library's server and on any other (on this one, a
    // third context that asked with 0 10 ms after the release got the node first in 43 of 50 trials, 50 ms
    // after it in 24 of 50). A request that waits in the server itself, as a client of another build may send
    // one (holding its connection meanwhile), gets it at the release. This library's server logs the
    // TimeoutException of a wait once for each holding it meets, a wait granted in the end included, since it
    // cannot tell a wait's first ask from a single try: once for the same context, device or node, and
    // holder, again once that holder has let go, and again for an ask more than 250 ms after it answered the
    // context's last one (a new wait). A server of another build logs every refused ask: a line for each
    // round of a node, and for a device each round's node and device lines and a line for each node it gives
    // back (44 lines for a 1 s wait with one of the device's two nodes held).
    //
    // A time-out below -1 raises ArgumentException ("timeout") in both modes, before anything is sent, and
    // this library's server refuses it too. A server of another build would read it as an unsigned number
    // of milliseconds (-2: about 49 days) and hold the request, and with it the connection, for that long.
    // The refusal keeps a slip from becoming such a wait, and serves the clients of earlier builds of this
    // library, which asked in rounds of -2: refused, they ask with 0 instead; waited out, each of their
    // waits would hang for their 120 s reply bound and lose its connection.
    //
    // Setters, requestControl and releaseControl may be called from a handler, in both modes; a wait for
    // control there holds the loop, and no other handler runs until it ends, so a handler asks with a short
    // time-out or 0.
    //
    // stopNodes, unregisterNode and releaseControl may come in any order: unregisterNode stops that node's
    // stream for this context first, stopNodes those of the registered nodes, and releaseControl ends only
    // the right to change settings (the streams go on). None is needed before the end: once the last handle
    // of a Context has gone (its Device and Node handles do not keep it), its streams stop, its nodes are
    // unregistered and the control it holds is released, and the handles of its devices and nodes answer
    // with exceptions from then on: TransportException "IPC socket not opened" in client mode,
    // InvalidOperationException "the standalone context of this object is gone" in standalone mode. In
    // client mode the server does this as it sees the connection end, a moment later (a request that waits
    // for that control gets it then).
    void requestControl(Device device);
    void requestControl(Device device, int timeoutMs);
    void requestControl(Node node);
    void requestControl(Node node, int timeoutMs);
    void releaseControl(Device device);
    void releaseControl(Node node);
    Version getServerVersion();

    // The devices the system knows and the nodes registered with this context, in their lists' order. A
    // camera unplugged and plugged in again comes back as a new Device with new nodes (the old handles
    // answer InvalidOperationException); hook deviceAddedEvent() to find them, and register them, connect
    // their handlers and start them again. A removed node leaves the registered list by itself.
    KVR::Vector<Device> _p_getDevices();
    KVR::Vector<Node> _p_getRegisteredNodes();
    std::vector<Device> getDevices() { return _p_getDevices().unmarshal(); }
    std::vector<Node> getRegisteredNodes() { return _p_getRegisteredNodes().unmarshal(); }

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    ClientConnectedEvent& clientConnectedEvent() const;
    ClientDisconnectedEvent& clientDisconnectedEvent() const;
    DeviceAddedEvent& deviceAddedEvent() const;
    DeviceRemovedEvent& deviceRemovedEvent() const;
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Context> : KVR::HandleHash<Kestravion::Context>
{};
