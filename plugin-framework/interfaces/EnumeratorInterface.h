// The base class of enumerator plug-ins, which find camera functions and report their arrival, removal and
// the system's power changes to the core.
#pragma once

#include "foundation/threads/Queue.h"
#include "foundation/threads/Runnable.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/interfaces/CoreEvent.h"
#include "plugin-framework/interfaces/NodeEvent.h"

#include <cstdint>
#include <list>
#include <memory>

namespace Kestravion::Core {
class DescriptorStore;
} // namespace Kestravion::Core

namespace Kestravion::IO {

// Kind 6. Lifecycle, driven by the core's device manager: created by GUID; initialize (the event queue and a
// new descriptor store, owned from then on); enumerateDevices once for the system as it is; execute, which
// starts the "DeviceEnumerator" thread running the plug-in's run() (its monitoring loop, monitorDevices);
// exit to stop it; dispose, which joins the thread and deletes the store; the last decref. The destructor
// frees only the private data, so dispose comes before the last decref.
//
// A plug-in implements the pure operations: enumerateDevices (on the caller's thread) and monitorDevices
// (in run(), on "DeviceEnumerator") post events for the functions that have a node descriptor (see
// selectNodeDescriptor and fillEvent); interruptMonitoring wakes a loop that waits for system events so
// that it sees the exit request (exitRequested()) and returns.
//
// Threads: the private mutex guards the thread pointer and serialises execute and dispose; exit may come
// from any thread. The descriptor store is used by one thread at a time: the caller of enumerateDevices,
// then "DeviceEnumerator".
class EnumeratorInterface : public Core::Plugin, public Utils::Threading::Runnable
{
public:
    using EventQueue = Utils::Collection::Queue<Core::ExternalEvent, Core::ExternalEvent>;

    static ImplType getImplType() { return IMPL_TYPE_ENUMERATOR; }

    ~EnumeratorInterface() override;

    // Records the queue (not owned) and takes ownership of the store. A plug-in that overrides it calls
    // this one; an InitializationPluginException it throws makes the core drop the enumerator.
    virtual void initialize(EventQueue* queue, Core::DescriptorStore* store);
    // Joins a started thread (asking it to exit first), then forgets the queue and deletes the store.
    virtual void dispose();
    // Starts the "DeviceEnumerator" thread running this object's run(this) once; returns once run() has
    // begun. A thread left from an earlier execute is ended first.
    virtual void execute();
    // Raises the exit request that the monitoring loop polls, then interruptMonitoring() to wake it.
    void exit() override;

    // Appends one event (code CORE_EVENT_NODE_ADDED, selected and filled) per camera function present now;
    // the enumerator keeps its own list of what it reported.
    virtual void enumerateDevices(std::list<Core::NodeEvent*>& events) = 0;
    // Removes the event from the enumerator's own list; the core calls it for a removed node before it
    // deletes the event.
    virtual void releaseNodeEvent(Core::NodeEvent* event) = 0;
    virtual void interruptMonitoring() = 0;
    // The loop that posts node events (added, removed) and power events until the exit request is raised.
    virtual void monitorDevices() = 0;

    EventQueue* getEventQueue() const;
    // Selects into the store the node descriptor of the event's hardware ids; true when one was selected.
    bool selectNodeDescriptor(Core::NodeEvent* event, Core::Profile profile);
    // Copies node type, maximum parent level, model and implementation id of the selected descriptor.
    void fillEvent(Core::NodeEvent* event) const;
    int32_t getNodeType() const;
    // The colour flags of a selected colour descriptor, the depth flags of a depth one, 0 for any other.
    uint64_t getNodeFlags() const;

protected:
    explicit EnumeratorInterface(GUID guid);

    // The owned store, or null before initialize and after dispose.
    Core::DescriptorStore* getDescriptorStore() const;

private:
    class EnumeratorInterfacePrivate;
    std::unique_ptr<EnumeratorInterfacePrivate> d;
};

} // namespace Kestravion::IO
