// What the udev-based enumerator plug-ins share: the wake-up pipe, the monitoring loop, the list of known
// node events with its removal and seen-again rules, and the posting of events into the core's queue.
#pragma once

#include "foundation/threads/Mutex.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/common/udev/UdevContext.h"

#include <initializer_list>
#include <list>
#include <memory>
#include <string>

namespace Kestravion::Plugin {

// A subclass says which udev devices are its functions (deviceKey, acceptsAdd) and builds their node
// events (buildEvent), may widen what a removal takes away (removedWith); it sets up udev in its initialize
// through setUpUdev and may poll one descriptor of its own (extraDescriptor) between the udev monitor and
// the pipe.
//
// Known events are the node events reported as present and not yet removed; this object owns them. An
// event handed out by enumerateDevices stays owned here (the caller must not delete it); every posted event
// is a separate copy that the queue's consumer owns. An add of a known node marks the known event seen
// again (code 3) on "DeviceEnumerator", while the core may hold it: no lock of the core's covers that write.
//
// Threads: enumerateDevices and releaseNodeEvent on the device manager's thread; monitorDevices on
// "DeviceEnumerator" (run); interruptMonitoring on the thread that stops the enumerator (exit). The list
// mutex guards the known events; the state mutex the monitoring flag and the write to the pipe, so "EXIT"
// is written at most once per monitoring run and never before the loop's descriptors are set up. Events
// are built, copied and posted outside both. Lock order: state mutex, then list mutex (never held together
// today). libudev is used by enumerateDevices and by the loop, which the core runs one after the other
// (enumerateDevices before execute; see UdevContext).
class UdevEnumeratorBase : public IO::EnumeratorInterface
{
public:
    // Accepts a queued event when both are node events, the posted one is a removal and their device paths
    // are equal: a removal discards the events for that device that the core has not handled yet.
    class MatchSourceFunc : public EventQueue::MatchFunc
    {
    public:
        bool operator()(Core::ExternalEvent* queued, const Core::ExternalEvent& posted) override;
    };

    // Destroys a discarded event; returns 0.
    class DisposeFunc : public EventQueue::DisposeFunc
    {
    public:
        int operator()(Core::ExternalEvent* event) override;
    };

    ~UdevEnumeratorBase() override;

    // Appends to events, and to the known events, one event per device of the initial scan that has a
    // key and yields an event; an exception of buildEvent reaches the caller. A second call reports the
    // same scan again.
    void enumerateDevices(std::list<Core::NodeEvent*>& events) override;
    // Forgets the first known event that is this one, without destroying it.
    void releaseNodeEvent(Core::NodeEvent* event) override;
    // Wakes a running monitoring loop by writing "EXIT" to the pipe; the flag is cleared only when all four
    // bytes were written, so a failed write is tried again by the next call.
    void interruptMonitoring() override;
    // Polls the udev monitor, the subclass's descriptor and the pipe until the pipe wakes it; handles one
    // ready descriptor per wake-up, in that order. Then waits for the exit request. Returns at once when the
    // exit was requested before the loop began.
    void monitorDevices() override;
    int run(void* argument) override;

protected:
    // Makes the wake-up pipe: InitializationPluginException "cannot create pipe (<reason>)" on failure.
    explicit UdevEnumeratorBase(GUID guid);

    // Called by the subclass's initialize: see UdevContext.
    void setUpUdev(std::initializer_list<const char*> scanned, std::initializer_list<const char*> monitored);

    // The text a device is known by (its device node or its sysfs path), or null when it has none and is
    // no function: enumeration skips it, monitoring ignores it, a removal is matched by it (removedWith).
    virtual const char* deviceKey(udev_device* device) const = 0;
    // Whether an "add" of this device (which has a key) builds an event.
    virtual bool acceptsAdd(udev_device* device) const = 0;
    // The added event of the device, selected and filled, or null when it is no function with a
    // descriptor. May throw a plug-in exception (a file of the device that cannot be read).
    virtual std::unique_ptr<Core::NodeEvent> buildEvent(udev_device* device) = 0;
    // Whether the removal of the device known by key removes this known event: by default when the event's
    // parent path is the key, so removing a USB device removes its functions and a function node alone
    // removes nothing. Called under the list mutex.
    virtual bool removedWith(const Core::NodeEvent& known, const std::string& key) const;
    // A descriptor the loop also polls for reading, -1 for none, and its handler ("DeviceEnumerator").
    virtual int extraDescriptor() const { return -1; }
    virtual void extraDescriptorReadable() {}

    // Takes the queue's ownership of the event: a node event first discards the queued events that
    // MatchSourceFunc accepts.
    void post(std::unique_ptr<Core::ExternalEvent> event);

private:
    void deviceArrived(udev_device* device);
    void deviceRemoved(const char* key);
    void handleMonitorEvent();

    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    bool m_monitoring KESTRAVION_GUARDED_BY(m_stateMutex) = false;
    Utils::Threading::Mutex m_stateMutex;
    Utils::Threading::Mutex m_listMutex;
    std::list<std::unique_ptr<Core::NodeEvent>> m_known KESTRAVION_GUARDED_BY(m_listMutex);
    std::unique_ptr<UdevContext> m_udev;
};

} // namespace Kestravion::Plugin
