// Core::DeviceManager: the singleton, the enumerators, the "DeviceManager" thread and its events, the
// device list, the registered contexts, suspend, resume and the shut-down.
#include "core/devices/DeviceManager.h"

#include "core/context/ContextServer.h"
#include "core/devices/DeviceNotices.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/NodeServer.h"
#include "events/EventRaise.h"
#include "foundation/counting/CountedSingleton.h"
#include "foundation/counting/Immortal.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Thread.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <Kestravion/Context.h>

#include <algorithm>
#include <list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>

namespace Kestravion::Core {

namespace {

Utils::CountedSingleton<DeviceManager>& managers()
{
    static Utils::CountedSingleton<DeviceManager> singleton("DeviceManager");
    return singleton;
}

// The thread that destroys a manager whose last reference ended on the manager's own thread.
struct PendingDestruction
{
    Utils::Threading::Mutex lock;
    std::thread thread KESTRAVION_GUARDED_BY(lock);
};

PendingDestruction& pendingDestruction()
{
    // Never destroyed: a joinable std::thread left at exit would end the process.
    static Utils::Immortal<PendingDestruction> pending;
    return pending.get();
}

void waitForPendingDestruction()
{
    std::thread destroyer;
    {
        PendingDestruction& pending = pendingDestruction();
        Utils::Threading::AutoLock lock(pending.lock);
        destroyer = std::move(pending.thread);
    }
    if (destroyer.joinable())
        destroyer.join();
}

// Hands a removed node's event back to the enumerator that reported it, before the core deletes it; a
// failure of the enumerator is logged and the event goes all the same.
void releaseEnumeratedEvent(IO::EnumeratorInterface& enumerator, NodeEvent& event)
{
    try {
        enumerator.releaseNodeEvent(&event);
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "DeviceManager: % cannot release the event of %: %",
                        GUID_toString(enumerator.getGUID()), event.devicePath, messageOf(failure));
    }
}

// Tells whoever waits on the event that it has been handled, even when handling it failed.
void notifyCompletion(ExternalEvent& event)
{
    auto* nodeEvent = dynamic_cast<NodeEvent*>(&event);
    if (!nodeEvent || !nodeEvent->completion)
        return;
    Utils::Threading::Condition* completion = std::exchange(nodeEvent->completion, nullptr);
    completion->lock();
    completion->notify(false);
    completion->unlock();
}

} // namespace

DeviceManager* DeviceManager::instance()
{
    waitForPendingDestruction();
    return managers().acquire([] {
        // A manager whose enumerators cannot be loaded is destroyed here and never counted.
        std::unique_ptr<DeviceManager> manager(new DeviceManager());
        manager->loadEnumerators();
        return manager;
    });
}

DeviceManager* DeviceManager::existingInstance()
{
    return managers().acquireExisting();
}

void DeviceManager::release()
{
    // The caller holds a reference, so the current manager stays while it is asked.
    DeviceManager* current = managers().current();
    if (!current || !current->onOwnThread()) {
        managers().release();
        return;
    }
    std::unique_ptr<DeviceManager> last = managers().releaseToCaller();
    if (!last)
        return;
    waitForPendingDestruction();
    PendingDestruction& pending = pendingDestruction();
    Utils::Threading::AutoLock lock(pending.lock);
    pending.thread = std::thread([doomed = std::move(last)]() mutable { doomed.reset(); });
}

bool DeviceManager::onOwnThread() const
{
    return m_threadId.load() == Utils::Threading::ThreadBase::getCurrentThreadId();
}

DeviceManager::DeviceManager()
    : m_readyCondition(std::make_unique<Utils::Threading::Condition>(&m_readyLock))
{}

DeviceManager::~DeviceManager()
{
    shutdown();
    while (const std::unique_ptr<ExternalEvent> event = m_events.tryPop())
        notifyCompletion(*event);
    // Each holder drops the enumerator object, then its plug-in manager reference.
    m_enumerators.clear();
    // What the cameras' threads held stays in the allocator's arenas, one per thread that ran: a program
    // that opens and closes its standalone context again and again would grow by it with every context.
    ::malloc_trim(0);
}

void DeviceManager::loadEnumerators()
{
    PluginManager* plugins = PluginManager::instance();
    std::vector<GUID> guids;
    try {
        guids = plugins->getGUIDs(IO::EnumeratorInterface::getImplType());
    } catch (...) {
        PluginManager::release();
        throw;
    }
    PluginManager::release();
    for (const GUID& guid : guids) {
        PluginImplPtr<IO::EnumeratorInterface> enumerator(guid);
        if (!enumerator)
            continue;
        try {
            // The enumerator owns the store from here on; its dispose deletes it.
            enumerator->initialize(&m_events.plainQueue(), new DescriptorStore());
        } catch (const Kestravion::Plugin::InitializationPluginException& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to initialize enumerator %: %",
                            GUID_toString(guid), failure.what());
            enumerator->dispose();
            continue;
        }
        m_enumerators.push_back(std::move(enumerator));
    }
    if (m_enumerators.empty()) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "no usable enumerator plug-in in %",
                        PluginManager::pluginDirectory());
        throw PInitializationException::create("no enumerator found, some dll files are missing");
    }
}

std::vector<Utils::SmartPtr<DeviceServer>> DeviceManager::getDevices(bool start)
{
    if (start) {
        Utils::Threading::ConditionAutoLock lock(*m_readyCondition);
        m_readyLock.assertHeld();
        if (!m_thread) {
            m_thread = std::make_unique<Utils::Threading::Thread>(this, nullptr, "DeviceManager");
            m_thread->start(true);
        }
        while (!m_ready && !exitRequested())
            m_readyCondition->timedWait(readyPollMs);
    }
    Utils::Threading::AutoLock lock(m_devicesLock);
    return Utils::shareCounted(m_devices);
}

template <typename Raise>
void DeviceManager::raiseToContexts(Raise raise)
{
    // The list cannot change meanwhile: registering and leaving take the manager lock, and no context ends
    // on this thread. While held, the context cannot begin to end, whatever references the raises give
    // back; the hold, if the last, goes to the context-release thread.
    for (ContextServer* context : m_contexts) {
        if (const Utils::SmartPtr<ContextServer> held = context->tryHold())
            raise(held.get());
    }
}

void DeviceManager::lock()
{
    m_managerLock.acquire();
}

void DeviceManager::unlock()
{
    m_managerLock.release();
}

void DeviceManager::registerContext(ContextServer* context)
{
    if (std::find(m_contexts.begin(), m_contexts.end(), context) != m_contexts.end()) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "DeviceManager: context % is already registered",
                        static_cast<const void*>(context));
        return;
    }
    m_contexts.push_back(context);
}

void DeviceManager::unregisterContext(ContextServer* context)
{
    const auto position = std::find(m_contexts.begin(), m_contexts.end(), context);
    if (position == m_contexts.end()) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "DeviceManager: context % is not registered",
                        static_cast<const void*>(context));
        return;
    }
    m_contexts.erase(position);
}

bool DeviceManager::containsDevice(DeviceServer* device)
{
    Utils::Threading::AutoLock lock(m_devicesLock);
    return std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end();
}

bool DeviceManager::findNode(NodeServer* node)
{
    // The devices are asked outside the devices lock.
    for (const auto& device : getDevices(false)) {
        if (device->containsNode(node))
            return true;
    }
    return false;
}

void DeviceManager::refreshDeviceNodes(DeviceServer* device)
{
    std::int32_t model = 0;
    try {
        model = device->getModel();
    } catch (const InvalidOperationException&) {
        return; // already gone
    }
    const std::string parentPath = device->getDevicePath();
    for (const auto& node : device->getNodeServers()) {
        auto event = std::make_unique<NodeEvent>(nullptr);
        event->setCode(CORE_EVENT_NODE_REMOVED);
        event->nodeType = node->getNodeType();
        event->model = model;
        event->parentPath = parentPath;
        event->devicePath = node->getDevicePath();
        m_events.push(std::move(event));
    }
}

int DeviceManager::run(void*)
{
    // A context's end takes the manager lock, which this thread holds across each event: the last reference
    // of a context that this thread gives back goes to the context-release thread.
    const ContextImpl::EndsElsewhere mark;
    m_threadId = Utils::Threading::ThreadBase::getCurrentThreadId();
    {
        Utils::Threading::ConditionAutoLock lock(*m_readyCondition);
        m_readyLock.assertHeld();
        handleFirstEnumeration();
        m_ready = true;
        m_readyCondition->notify(false);
    }
    for (const auto& enumerator : m_enumerators) {
        try {
            enumerator->execute();
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "DeviceManager: cannot start the monitoring of %: %",
                            GUID_toString(enumerator->getGUID()), messageOf(failure));
        }
    }
    while (!exitRequested()) {
        const std::unique_ptr<ExternalEvent> event = m_events.pop();
        if (!event)
            continue;
        if (handleEvent(*event))
            break;
    }
    m_threadId = 0;
    return 0;
}

void DeviceManager::handleFirstEnumeration()
{
    for (const auto& enumerator : m_enumerators) {
        std::list<NodeEvent*> events;
        try {
            enumerator->enumerateDevices(events);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "DeviceManager: enumeration of % failed: %",
                            GUID_toString(enumerator->getGUID()), messageOf(failure));
        }
        // The events the core deletes, held before any is handled so that a failure leaks none: every one
        // but those of added nodes, which stay the enumerator's.
        std::vector<std::unique_ptr<NodeEvent>> owned(events.size());
        auto slot = owned.begin();
        for (NodeEvent* event : events) {
            if (event && event->getCode() != CORE_EVENT_NODE_ADDED)
                slot->reset(event);
            ++slot;
        }
        slot = owned.begin();
        for (NodeEvent* event : events) {
            const std::unique_ptr<NodeEvent> mine = std::move(*slot++);
            if (!event)
                continue;
            switch (event->getCode()) {
            case CORE_EVENT_NODE_ADDED:
                handleEvent(*event);
                break;
            case CORE_EVENT_NODE_REMOVED:
                handleEvent(*event);
                releaseEnumeratedEvent(*enumerator, *event);
                break;
            default:
                break;
            }
        }
    }
}

bool DeviceManager::handleEvent(ExternalEvent& event)
{
    bool exit = false;
    try {
        auto* nodeEvent = dynamic_cast<NodeEvent*>(&event);
        switch (event.getCode()) {
        case CORE_EVENT_NODE_ADDED:
            if (nodeEvent)
                onNodeAdded(*nodeEvent);
            break;
        case CORE_EVENT_NODE_REMOVED:
            if (nodeEvent)
                onNodeRemoved(*nodeEvent);
            break;
        case CORE_EVENT_SYSTEM_SUSPEND:
            suspend();
            break;
        case CORE_EVENT_SYSTEM_RESUME:
            resume();
            break;
        case CORE_EVENT_EXIT:
            exit = true;
            break;
        default:
            break;
        }
    } catch (const std::exception& failure) {
        // One event's failure must not end the thread that handles every camera.
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "DeviceManager: handling event % failed: %", event.getCode(),
                        messageOf(failure));
    }
    notifyCompletion(event);
    return exit;
}

Utils::SmartPtr<DeviceServer> DeviceManager::findDevice(const std::string& parentPath)
{
    for (auto& device : getDevices(false)) {
        if (device->getDevicePath() == parentPath)
            return std::move(device);
    }
    return {};
}

void DeviceManager::onNodeAdded(NodeEvent& event)
{
    Utils::Threading::AutoLock lock(m_managerLock);
    Utils::SmartPtr<DeviceServer> device = findDevice(event.parentPath);
    const bool added = !device;
    if (added) {
        device = Utils::makeCounted<DeviceServer>();
        {
            Utils::Threading::AutoLock devicesLock(m_devicesLock);
            m_devices.push_back(Utils::shareCounted(device.get()).detach());
        }
        raiseToContexts([&device](ContextServer* context) {
            KVR::raiseEventTo<Context::DeviceAddedEvent>(
                    *context, context, KVR::recordOf<Context::DeviceAddedEvent>(device.get()), true);
            raisePropertyChangedTo(*context, context, "devices", false);
        });
    }
    try {
        device->addNode(event);
    } catch (...) {
        // A camera whose only function could not be built is no camera: it goes as on unplug.
        if (!device->hasNodes())
            removeDevice(device);
        throw;
    }
}

void DeviceManager::onNodeRemoved(const NodeEvent& event)
{
    Utils::Threading::AutoLock lock(m_managerLock);
    const Utils::SmartPtr<DeviceServer> device = findDevice(event.parentPath);
    if (!device)
        return;
    device->removeNode(event);
    if (!device->hasNodes())
        removeDevice(device);
}

void DeviceManager::removeDevice(const Utils::SmartPtr<DeviceServer>& device)
{
    {
        Utils::Threading::AutoLock devicesLock(m_devicesLock);
        const auto position = std::find(m_devices.begin(), m_devices.end(), device.get());
        if (position == m_devices.end())
            return;
        m_devices.erase(position);
    }
    device->dispose();
    raiseToContexts([this, &device](ContextServer* context) KESTRAVION_REQUIRES(m_managerLock) {
        KVR::raiseEventTo<Context::DeviceRemovedEvent>(
                *context, context, KVR::recordOf<Context::DeviceRemovedEvent>(device.get()), false);
        if (m_removalHooks.afterDeviceRemoved)
            m_removalHooks.afterDeviceRemoved(*context);
        raisePropertyChangedTo(*context, context, "devices", false);
    });
    device->decref(); // the list's reference
    if (m_removalHooks.removed)
        m_removalHooks.removed();
}

void DeviceManager::setRemovalHooks(RemovalHooks hooks)
{
    RemovalHooks former;
    Utils::Threading::AutoLock lock(m_managerLock);
    former = std::exchange(m_removalHooks, std::move(hooks));
}

void DeviceManager::suspend()
{
    for (const auto& device : getDevices(false))
        device->suspendNodes();
}

void DeviceManager::resume()
{
    Utils::writeLog(Utils::ZQ_LOG_INFO, "DeviceManager: resuming devices...");
    Utils::Threading::ThreadBase::sleep(resumeDelayMs);
    for (const auto& device : getDevices(false)) {
        try {
            device->resumeNodes();
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "DeviceManager: resuming device % failed: %",
                            device->getDevicePath(), messageOf(failure));
        }
    }
    Utils::writeLog(Utils::ZQ_LOG_INFO, "DeviceManager: resuming devices... done");
}

void DeviceManager::exit()
{
    Runnable::exit();
    auto event = std::make_unique<NodeEvent>(nullptr);
    event->setCode(CORE_EVENT_EXIT);
    m_events.push(std::move(event));
}

void DeviceManager::shutdown()
{
    if (m_shutDown)
        return;
    // The thread ends first: it starts the enumerators' monitoring after its first enumeration, which could
    // otherwise start again an enumerator already disposed. Events posted meanwhile wait in the queue.
    {
        Utils::Threading::RecursiveAutoLock lock(m_readyLock);
        if (m_thread) {
            m_thread->exit();
            m_thread.reset();
        }
    }
    for (const auto& enumerator : m_enumerators)
        enumerator->dispose();
    std::vector<DeviceServer*> devices;
    {
        Utils::Threading::AutoLock lock(m_devicesLock);
        devices.swap(m_devices);
    }
    for (DeviceServer* device : devices) {
        device->dispose();
        device->decref();
    }
    m_shutDown = true;
}

} // namespace Kestravion::Core
