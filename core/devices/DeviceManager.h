// Core::DeviceManager, the process's owner of the cameras: the enumerator plug-ins, the "DeviceManager"
// thread that turns their node and power events into device servers, and the contexts told of them.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/OwningQueue.h"
#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/Runnable.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/interfaces/CoreEvent.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"
#include "plugin-framework/interfaces/NodeEvent.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Kestravion::Utils::Threading {
class Condition;
class Thread;
} // namespace Kestravion::Utils::Threading

namespace Kestravion::Core {

class ContextServer;
class DeviceServer;
class NodeServer;

// A counted process singleton (instance, release). Enumeration is lazy: the thread starts with the first
// getDevices(true), which returns once every enumerator's first enumeration has been handled.
//
// Threads: the "DeviceManager" thread alone creates, opens, closes and removes device and node servers and
// runs suspend and resume; a failure handling one event is logged and the loop goes on, and an event's
// completion condition is always notified. Enumerator threads and the depth temperature watch only post
// into the external queue. Contexts and connections call instance, release, getDevices, the registration
// and the membership tests. The last release runs the shut-down on its own thread.
//
// Locks: the manager lock serialises node-event handling with context registration and guards the context
// list (held across the DeviceAdded raise, whose wait is bounded); the devices lock guards the device list
// only and is never held while calling into a device; the ready lock guards the ready flag and the thread.
// Order: manager lock, then devices lock.
//
// Contexts: the list holds no reference. A context leaves it in its dispose, under the manager lock, before
// its memory goes; so while the thread holds that lock every listed context is there, though one may be on
// its way out (its count at 0, its destruction waiting for the lock). The thread raises to a context only
// while it holds a counted reference on it, taken as the context's turn comes, and passes over one that is
// on its way out. No context is destroyed on the thread: a context's end waits for the manager lock, which
// the thread holds across each event, so a last reference the thread gives back goes to the
// context-release thread (ContextImpl::EndsElsewhere), whose destruction goes on once the event is done.
class DeviceManager : public Utils::Threading::Runnable
{
public:
    // Owns the events it holds; the enumerators push into its plain queue, the plug-in interface.
    using EventQueue = Utils::Collection::OwningQueue<ExternalEvent, ExternalEvent>;

    // How long a getDevices(true) waits between looks at the ready flag.
    static constexpr int readyPollMs = 50;
    // How long a resume waits before it touches the devices, for the cameras to come back on the bus.
    static constexpr int resumeDelayMs = 1000;

    // One more reference; the first creates the manager and loads the enumerator plug-ins. When that
    // fails (InitializationException "no enumerator found, some dll files are missing", or an enumerator's
    // failure other than its initialisation), no manager is left and nothing is counted: the next call
    // tries again.
    static DeviceManager* instance();
    // One more reference on the manager when there is one, else null: for callers that must not create one
    // (a node's streamer thread while the manager may be shutting down).
    static DeviceManager* existingInstance();
    // Drops one reference; the last one shuts the manager down and destroys it. On the manager's own thread
    // the thread cannot wait for itself: a thread of its own destroys the manager, and the next instance()
    // waits for that first.
    static void release();

    ~DeviceManager() override;
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // With start: starts the thread when needed and waits for the first enumeration (or an exit request).
    // Then the devices in order of arrival, one reference each.
    std::vector<Utils::SmartPtr<DeviceServer>> getDevices(bool start);

    // Not re-entrant: nothing the thread does while it handles an event takes it again, since no context
    // ends there.
    void lock() KESTRAVION_ACQUIRE(m_managerLock);
    void unlock() KESTRAVION_RELEASE(m_managerLock);
    // The caller holds the manager lock. A second registration, or the removal of an unknown context, is
    // logged at ERROR and changes nothing. The list holds no reference.
    void registerContext(ContextServer* context) KESTRAVION_REQUIRES(m_managerLock);
    void unregisterContext(ContextServer* context) KESTRAVION_REQUIRES(m_managerLock);

    bool containsDevice(DeviceServer* device);
    // Whether some device of the list has the node.
    bool findNode(NodeServer* node);
    // Posts a removal event for every node of the device: the thread then removes them and the device as
    // on unplug.
    void refreshDeviceNodes(DeviceServer* device);

    // The body of the "DeviceManager" thread.
    int run(void* data) override;
    // Asks the loop to end and wakes it.
    void exit() override;

    // Test seams of a device's removal, run on the "DeviceManager" thread with the manager lock held:
    // afterDeviceRemoved for each context once its DeviceRemoved raise has returned, before its "devices"
    // change is raised; removed once the removal has ended (every raise returned, every reference it took
    // given back). An empty one runs nothing.
    struct RemovalHooks
    {
        std::function<void(ContextServer& context)> afterDeviceRemoved;
        std::function<void()> removed;
    };
    // Replaces the hooks; takes the manager lock, so no removal runs the former ones afterwards.
    void setRemovalHooks(RemovalHooks hooks) KESTRAVION_EXCLUDES(m_managerLock);

private:
    DeviceManager();

    // Every enumerator plug-in that initialises; InitializationException when none does.
    void loadEnumerators();
    // Hands one event to its handler; logs a failure instead of passing it on, and notifies the event's
    // completion condition whatever happened. True for the exit event.
    bool handleEvent(ExternalEvent& event);
    void handleFirstEnumeration();
    void onNodeAdded(NodeEvent& event);
    void onNodeRemoved(const NodeEvent& event);
    // Unlinks, disposes and announces a device left without nodes. The caller holds the manager lock.
    void removeDevice(const Utils::SmartPtr<DeviceServer>& device) KESTRAVION_REQUIRES(m_managerLock);
    // Runs raise for every registered context in order that is not on its way out when its turn comes,
    // holding a reference on it for the call.
    template <typename Raise>
    void raiseToContexts(Raise raise) KESTRAVION_REQUIRES(m_managerLock);
    bool onOwnThread() const;
    Utils::SmartPtr<DeviceServer> findDevice(const std::string& parentPath);
    void suspend();
    void resume();
    void shutdown();

    Utils::Threading::Mutex m_devicesLock;
    std::vector<DeviceServer*> m_devices KESTRAVION_GUARDED_BY(m_devicesLock); // one reference each

    Utils::Threading::RecursiveMutex m_readyLock;
    std::unique_ptr<Utils::Threading::Condition> m_readyCondition; // over m_readyLock
    bool m_ready KESTRAVION_GUARDED_BY(m_readyLock) = false;
    std::unique_ptr<Utils::Threading::Thread> m_thread KESTRAVION_GUARDED_BY(m_readyLock);

    // Read by the thread after the constructor filled it; emptied by the destructor after the thread ended.
    std::vector<PluginImplPtr<IO::EnumeratorInterface>> m_enumerators;
    EventQueue m_events;
    bool m_shutDown = false;
    // The kernel id of the thread while it runs, else 0.
    std::atomic<unsigned long> m_threadId{0};

    Utils::Threading::Mutex m_managerLock;
    std::vector<ContextServer*> m_contexts KESTRAVION_GUARDED_BY(m_managerLock);
    RemovalHooks m_removalHooks KESTRAVION_GUARDED_BY(m_managerLock);
};

} // namespace Kestravion::Core
