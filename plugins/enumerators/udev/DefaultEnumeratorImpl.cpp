// The udev enumerator: node events of video and PCM nodes, the power watch, and the plug-in's exports.
#include "plugins/enumerators/udev/DefaultEnumeratorImpl.h"

#include "foundation/Format.h"
#include "foundation/StringUtils.h"
#include "foundation/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugins/common/UdevAttributes.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace Kestravion::Plugin {
namespace {

constexpr const char* powerStatePath = "/sys/power/state";
// One inotify record without a name.
constexpr ssize_t powerRecordBytes = sizeof(inotify_event);

// The nearest USB device above the device, or null.
udev_device* usbDeviceAbove(udev_device* device)
{
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
}

// The number in the file's first bytes, or none when it holds none that fits. IOPluginException when the
// file cannot be opened (the device went meanwhile).
std::optional<int32_t> readInterfaceNumber(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw IOPluginException(Utils::formatLastError("unable to open device"));
    std::array<char, UdevAttributes::interfaceNumberBytes> text;
    const ssize_t got = read(fd, text.data(), text.size());
    close(fd);
    if (got <= 0)
        return std::nullopt;
    return UdevAttributes::parseInterfaceNumber(std::string_view(text.data(), static_cast<std::size_t>(got)));
}

} // namespace

DefaultEnumeratorImpl::DefaultEnumeratorImpl()
    : UdevEnumeratorBase(defaultEnumeratorGUID)
    , m_nextPowerCode(Core::CORE_EVENT_SYSTEM_SUSPEND)
{}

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
    return !subsystem || std::strcmp(subsystem, "usb") != 0;
}

std::unique_ptr<Core::NodeEvent> DefaultEnumeratorImpl::buildEvent(udev_device* device)
{
    const char* node = udev_device_get_devnode(device);
    if (!node)
        return nullptr;
    auto event = std::make_unique<Core::NodeEvent>(this);
    event->devicePath = node;

    udev_device* usb = usbDeviceAbove(device);
    if (!usb)
        return nullptr;
    bool nodesPresent = true;
    if (const char* usbNode = udev_device_get_devnode(usb))
        event->parentPath = usbNode;
    else
        nodesPresent = false;
    // The camera's own USB device when the function sits behind an internal hub.
    std::string upperNode;
    if (udev_device* upper = usbDeviceAbove(usb)) {
        if (const char* text = udev_device_get_devnode(upper))
            upperNode = text;
        else
            nodesPresent = false;
    }

    readUsbDevice(usb, *event);

    const char* subsystem = udev_device_get_subsystem(device);
    const char* sysPath = udev_device_get_syspath(device);
    if (!subsystem || !sysPath)
        return nullptr;
    const bool sound = std::strcmp(subsystem, "sound") == 0;
    // Control and other sound nodes are no camera functions.
    if (sound && !std::strstr(node, "pcm"))
        return nullptr;

    // A PCM node's card links to its USB interface; a video node's index tells its function.
    const std::string path = sysPath;
    const std::string numberPath =
            sound ? path.substr(0, path.rfind('/') + 1) + "device/bInterfaceNumber" : path + "/index";
    const std::optional<int32_t> interface = readInterfaceNumber(numberPath);
    if (!interface) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "DefaultEnumeratorImpl: no interface number in %", numberPath);
        return nullptr;
    }
    event->hardwareIds.interface = static_cast<uint32_t>(*interface);

    if (!selectNodeDescriptor(event.get(), Core::PROFILE_DISCOVERY) || !nodesPresent)
        return nullptr;
    fillEvent(event.get());
    if (event->maxParentLevel == 2)
        event->parentPath = upperNode;
    event->setCode(Core::CORE_EVENT_NODE_ADDED);
    return event;
}

void DefaultEnumeratorImpl::extraDescriptorReadable()
{
    inotify_event record;
    if (read(m_inotify, &record, sizeof record) != powerRecordBytes || record.wd != m_powerWatch)
        return;
    post(std::make_unique<Core::PowerEvent>(m_nextPowerCode, this));
    m_nextPowerCode = m_nextPowerCode == Core::CORE_EVENT_SYSTEM_SUSPEND ? Core::CORE_EVENT_SYSTEM_RESUME
                                                                         : Core::CORE_EVENT_SYSTEM_SUSPEND;
}

} // namespace Kestravion::Plugin

KESTRAVION_PLUGIN(Kestravion::Plugin::DefaultEnumeratorImpl, Kestravion::Plugin::defaultEnumeratorGUID,
                  Kestravion::IMPL_TYPE_ENUMERATOR)
