// The shared enumerator machinery: known events, the monitoring loop over udev and the wake-up pipe, and
// the posting rule.
#include "plugins/common/udev/UdevEnumeratorBase.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"

#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace Kestravion::Plugin {
namespace {

constexpr char exitMessage[4] = {'E', 'X', 'I', 'T'};
constexpr unsigned long exitRequestPollMs = 50;

// The loop's poll entries, in the order it serves them.
enum PollEntry
{
    MONITOR_ENTRY = 0,
    EXTRA_ENTRY = 1,
    PIPE_ENTRY = 2,
    POLL_ENTRIES = 3,
};

} // namespace

bool UdevEnumeratorBase::MatchSourceFunc::operator()(Core::ExternalEvent* queued,
                                                     const Core::ExternalEvent& posted)
{
    const auto* queuedNode = dynamic_cast<const Core::NodeEvent*>(queued);
    const auto* postedNode = dynamic_cast<const Core::NodeEvent*>(&posted);
    return queuedNode && postedNode && postedNode->getCode() == Core::CORE_EVENT_NODE_REMOVED &&
           queuedNode->devicePath == postedNode->devicePath;
}

int UdevEnumeratorBase::DisposeFunc::operator()(Core::ExternalEvent* event)
{
    std::unique_ptr<Core::ExternalEvent> discarded(event);
    return 0;
}

UdevEnumeratorBase::UdevEnumeratorBase(GUID guid)
    : EnumeratorInterface(guid)
{
    int ends[2];
    // Non-blocking, so that the loop can empty it whatever it holds.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw InitializationPluginException(Utils::formatLastError("cannot create pipe"));
    m_wakeRead = ends[0];
    m_wakeWrite = ends[1];
}

UdevEnumeratorBase::~UdevEnumeratorBase()
{
    close(m_wakeRead);
    close(m_wakeWrite);
    {
        Utils::Threading::AutoLock lock(m_listMutex);
        m_known.clear();
    }
    m_udev.reset();
}

void UdevEnumeratorBase::setUpUdev(std::initializer_list<const char*> scanned,
                                   std::initializer_list<const char*> monitored)
{
    m_udev = std::make_unique<UdevContext>(scanned, monitored);
}

void UdevEnumeratorBase::enumerateDevices(std::list<Core::NodeEvent*>& events)
{
    if (!m_udev)
        throw InvalidOperationPluginException("the enumerator is not initialized");
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(m_udev->enumeration()))
    {
        const UdevPtr<udev_device> device(
                udev_device_new_from_syspath(m_udev->library(), udev_list_entry_get_name(entry)));
        if (!device || !deviceKey(device.get()))
            continue;
        std::unique_ptr<Core::NodeEvent> event = buildEvent(device.get());
        if (!event)
            continue;
        Utils::Threading::AutoLock lock(m_listMutex);
        events.push_back(event.get());
        m_known.push_back(std::move(event));
    }
}

void UdevEnumeratorBase::releaseNodeEvent(Core::NodeEvent* event)
{
    Utils::Threading::AutoLock lock(m_listMutex);
    for (auto known = m_known.begin(); known != m_known.end(); ++known) {
        if (known->get() == event) {
            // The caller owns it from here on.
            static_cast<void>(known->release());
            m_known.erase(known);
            return;
        }
    }
}

void UdevEnumeratorBase::interruptMonitoring()
{
    Utils::Threading::AutoLock lock(m_stateMutex);
    if (!m_monitoring)
        return;
    if (write(m_wakeWrite, exitMessage, sizeof exitMessage) == static_cast<ssize_t>(sizeof exitMessage))
        m_monitoring = false;
}

void UdevEnumeratorBase::monitorDevices()
{
    pollfd entries[POLL_ENTRIES];
    {
        Utils::Threading::AutoLock lock(m_stateMutex);
        if (exitRequested())
            return;
        entries[MONITOR_ENTRY] = {m_udev ? udev_monitor_get_fd(m_udev->monitor()) : -1, POLLIN, 0};
        entries[EXTRA_ENTRY] = {extraDescriptor(), POLLIN, 0};
        entries[PIPE_ENTRY] = {m_wakeRead, POLLIN, 0};
        m_monitoring = true;
    }
    for (;;) {
        for (pollfd& entry : entries)
            entry.revents = 0;
        if (poll(entries, POLL_ENTRIES, -1) < 0) {
            if (exitRequested())
                break;
            continue;
        }
        const int ready = entries[MONITOR_ENTRY].revents ? MONITOR_ENTRY
                          : entries[EXTRA_ENTRY].revents ? EXTRA_ENTRY
                                                         : PIPE_ENTRY;
        const short events = entries[ready].revents;
        if (!(events & POLLIN) && ready != PIPE_ENTRY) {
            // A descriptor in error would wake every poll at once: the loop stops watching it.
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "DeviceEnumerator: descriptor % failed (poll events %{:x})", entries[ready].fd,
                            static_cast<int>(events));
            entries[ready].fd = -1;
            continue;
        }
        if (ready == MONITOR_ENTRY) {
            handleMonitorEvent();
        } else if (ready == EXTRA_ENTRY) {
            extraDescriptorReadable();
        } else if (events) {
            break;
        }
    }
    // The wake-up is taken off, so that a later monitoring run does not end at once.
    char message[sizeof exitMessage];
    while (read(m_wakeRead, message, sizeof message) > 0)
        continue;
    {
        Utils::Threading::AutoLock lock(m_stateMutex);
        m_monitoring = false;
    }
    while (!exitRequested())
        Utils::Threading::ThreadBase::sleep(exitRequestPollMs);
}

int UdevEnumeratorBase::run(void*)
{
    monitorDevices();
    return 0;
}

void UdevEnumeratorBase::handleMonitorEvent()
{
    const UdevPtr<udev_device> device(udev_monitor_receive_device(m_udev->monitor()));
    if (!device)
        return;
    const char* key = deviceKey(device.get());
    const char* action = udev_device_get_action(device.get());
    if (!key || !action)
        return;
    const std::string name = action;
    if (name == "remove") {
        deviceRemoved(key);
    } else if (name == "add" && acceptsAdd(device.get())) {
        // A device that vanishes while it is read is skipped; monitoring goes on.
        try {
            deviceArrived(device.get());
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "DeviceEnumerator: device % skipped: %", key,
                            failure.what());
        }
    }
}

void UdevEnumeratorBase::deviceArrived(udev_device* device)
{
    std::unique_ptr<Core::NodeEvent> event = buildEvent(device);
    if (!event)
        return;
    std::unique_ptr<Core::NodeEvent> copy;
    {
        Utils::Threading::AutoLock lock(m_listMutex);
        for (const std::unique_ptr<Core::NodeEvent>& known : m_known) {
            if (known->devicePath == event->devicePath) {
                known->setCode(Core::CORE_EVENT_NODE_SEEN_AGAIN);
                return;
            }
        }
        copy = std::make_unique<Core::NodeEvent>(*event);
        m_known.push_back(std::move(event));
    }
    post(std::move(copy));
}

bool UdevEnumeratorBase::removedWith(const Core::NodeEvent& known, const std::string& key) const
{
    return known.parentPath == key;
}

void UdevEnumeratorBase::deviceRemoved(const char* key)
{
    const std::string removedKey = key;
    std::vector<std::unique_ptr<Core::NodeEvent>> removed;
    {
        Utils::Threading::AutoLock lock(m_listMutex);
        for (auto known = m_known.begin(); known != m_known.end();) {
            if (removedWith(**known, removedKey) && (*known)->getCode() != Core::CORE_EVENT_NODE_REMOVED) {
                removed.push_back(std::move(*known));
                known = m_known.erase(known);
            } else {
                ++known;
            }
        }
    }
    for (const std::unique_ptr<Core::NodeEvent>& event : removed) {
        event->setCode(Core::CORE_EVENT_NODE_REMOVED);
        post(std::make_unique<Core::NodeEvent>(*event));
    }
}

void UdevEnumeratorBase::post(std::unique_ptr<Core::ExternalEvent> event)
{
    static MatchSourceFunc match;
    static DisposeFunc dispose;
    EventQueue* queue = getEventQueue();
    if (!queue)
        return;
    const Core::ExternalEvent& posted = *event;
    if (dynamic_cast<const Core::NodeEvent*>(&posted))
        queue->pushMatching(event.release(), posted, match, dispose, 0);
    else
        // A queue that drops its oldest event to make room hands that one back.
        const std::unique_ptr<Core::ExternalEvent> dropped(queue->push(event.release()));
}

} // namespace Kestravion::Plugin
