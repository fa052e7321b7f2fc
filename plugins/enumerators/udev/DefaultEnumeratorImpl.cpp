// The udev enumerator: node events of video and PCM nodes, the power watch, and the plug-in's exports.
#include "plugins/enumerators/udev/DefaultEnumeratorImpl.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugins/common/udev/LibudevDeviceView.h"
#include "plugins/common/udev/UdevNodeEvents.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace Kestravion::Plugin {
namespace {

// The kernel file to which a sleep state is written to suspend the system; the watch sees the
// write, not the state itself.
constexpr const char* powerStatePath = "/sys/power/state";
// One inotify record without a name.
constexpr ssize_t powerRecordBytes = sizeof(inotify_event);

} // namespace

DefaultEnumeratorImpl::DefaultEnumeratorImpl()
    : UdevEnumeratorBase(defaultEnumeratorGUID)
    , m_nextPowerCode(Core::CORE_EVENT_SYSTEM_SUSPEND)
{}

// Runs also after an initialize that threw halfway, hence the two tests against -1. The watch goes
// first because removing it needs the open inotify descriptor.
DefaultEnumeratorImpl::~DefaultEnumeratorImpl()
{
    if (m_powerWatch >= 0)
        inotify_rm_watch(m_inotify, m_powerWatch);
    if (m_inotify >= 0)
        close(m_inotify);
}

void DefaultEnumeratorImpl::initialize(EventQueue* queue, Core::DescriptorStore* store)
{
    EnumeratorInterface::initialize(queue, store);
    // "usb" is monitored but not scanned: acceptsAdd refuses USB devices, so they matter for their
    // other events, such as the unplugging of a camera's parent.
    setUpUdev({"video4linux", "sound"}, {"usb", "video4linux", "sound"});
    m_inotify = inotify_init1(IN_CLOEXEC);
    if (m_inotify < 0)
        throw InitializationPluginException(Utils::Format("unable to get notify handle: %") % errno);
    m_powerWatch = inotify_add_watch(m_inotify, powerStatePath, IN_MODIFY);
    if (m_powerWatch < 0)
        throw InitializationPluginException(Utils::Format("unable to add inotify watch: %") % errno);
}

const char* DefaultEnumeratorImpl::deviceKey(udev_device* device) const
{
    return udev_device_get_devnode(device);
}

bool DefaultEnumeratorImpl::acceptsAdd(udev_device* device) const
{
    const char* subsystem = udev_device_get_subsystem(device);
    // A device without a subsystem is accepted; the null test also keeps strcmp from being given a
    // null pointer.
    return !subsystem || std::strcmp(subsystem, "usb") != 0;
}

std::unique_ptr<Core::NodeEvent> DefaultEnumeratorImpl::buildEvent(udev_device* device)
{
    const LibudevDeviceView view(device);
    return functionNodeEvent(view, this, [this](Core::NodeEvent& event) {
        if (!selectNodeDescriptor(&event, Core::PROFILE_DISCOVERY))
            return false;
        fillEvent(&event);
        return true;
    });
}

void DefaultEnumeratorImpl::extraDescriptorReadable()
{
    inotify_event record;
    // The descriptor is opened without IN_NONBLOCK, so this read would block if called with
    // nothing pending. A watch on a plain file yields records without a name, which is why one
    // bare record is the full length.
    if (read(m_inotify, &record, sizeof record) != powerRecordBytes || record.wd != m_powerWatch)
        return;
    post(std::make_unique<Core::PowerEvent>(m_nextPowerCode, this));
    // The record does not say which way the system went, so the code just alternates: the first
    // write posts suspend, the second resume, the third suspend again.
    m_nextPowerCode = m_nextPowerCode == Core::CORE_EVENT_SYSTEM_SUSPEND ? Core::CORE_EVENT_SYSTEM_RESUME
                                                                         : Core::CORE_EVENT_SYSTEM_SUSPEND;
}

} // namespace Kestravion::Plugin

KESTRAVION_PLUGIN(Kestravion::Plugin::DefaultEnumeratorImpl, Kestravion::Plugin::defaultEnumeratorGUID,
                  Kestravion::IMPL_TYPE_ENUMERATOR)
