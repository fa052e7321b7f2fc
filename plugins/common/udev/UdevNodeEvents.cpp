// The node events of the udev enumerators, built from what udev reports of a device.
#include "plugins/common/udev/UdevNodeEvents.h"

#include "foundation/messages/ZQLogger.h"
#include "plugins/common/udev/UdevAttributes.h"

#include <cstring>
#include <optional>
#include <string>

namespace Kestravion::Plugin {
namespace {

// The number in the file's first bytes, or none when it holds none that fits.
std::optional<int32_t> readInterfaceNumber(const UdevDeviceView& device, const std::string& path)
{
    const std::optional<std::string> text = device.readFile(path, UdevAttributes::interfaceNumberBytes);
    if (!text)
        return std::nullopt;
    return UdevAttributes::parseInterfaceNumber(*text);
}

} // namespace

void readUsbDevice(const UdevDeviceView& usb, Core::NodeEvent& event)
{
    UdevAttributes::parseUsbIds(usb.attribute("idVendor"), usb.attribute("idProduct"),
                                usb.attribute("bcdDevice"), event.hardwareIds);
    if (const char* serial = usb.attribute("serial"))
        event.serialNumber = serial;
    const auto number = [&](const char* name) -> uint8_t {
        const char* text = usb.attribute(name);
        return text ? UdevAttributes::parseByte(text).value_or(0) : 0;
    };
    event.busNumber = number("busnum");
    event.deviceNumber = number("devnum");
}

std::unique_ptr<Core::NodeEvent> functionNodeEvent(const UdevDeviceView& device,
                                                   IO::EnumeratorInterface* owner,
                                                   const DescriptorSelection& select)
{
    const char* node = device.devnode();
    if (!node)
        return nullptr;
    auto event = std::make_unique<Core::NodeEvent>(owner);
    event->devicePath = node;

    const UdevDeviceView* usb = device.usbDeviceAbove();
    if (!usb)
        return nullptr;
    bool nodesPresent = true;
    if (const char* usbNode = usb->devnode())
        event->parentPath = usbNode;
    else
        nodesPresent = false;
    // The camera's own USB device when the function sits behind an internal hub.
    std::string upperNode;
    if (const UdevDeviceView* upper = usb->usbDeviceAbove()) {
        if (const char* text = upper->devnode())
            upperNode = text;
        else
            nodesPresent = false;
    }

    readUsbDevice(*usb, *event);

    const char* subsystem = device.subsystem();
    const char* sysPath = device.syspath();
    // The interface-number file is found from the sysfs path; one that is not absolute would lead the read
    // to a file of the current directory.
    if (!subsystem || !sysPath || sysPath[0] != '/')
        return nullptr;
    const bool sound = std::strcmp(subsystem, "sound") == 0;
    // Control and other sound nodes are no camera functions.
    if (sound && !std::strstr(node, "pcm"))
        return nullptr;

    // A PCM node's card links to its USB interface; a video node's index tells its function.
    const std::string path = sysPath;
    const std::string numberPath =
            sound ? path.substr(0, path.rfind('/') + 1) + "device/bInterfaceNumber" : path + "/index";
    const std::optional<int32_t> interface = readInterfaceNumber(device, numberPath);
    if (!interface) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "DefaultEnumeratorImpl: no interface number in %", numberPath);
        return nullptr;
    }
    event->hardwareIds.interface = static_cast<uint32_t>(*interface);

    if (!select(*event) || !nodesPresent)
        return nullptr;
    if (event->maxParentLevel == 2)
        event->parentPath = upperNode;
    event->setCode(Core::CORE_EVENT_NODE_ADDED);
    return event;
}

std::unique_ptr<Core::NodeEvent> boardNodeEvent(const UdevDeviceView& device, IO::EnumeratorInterface* owner,
                                                const DescriptorSelection& select)
{
    const char* sysPath = device.syspath();
    if (!sysPath)
        return nullptr;
    auto event = std::make_unique<Core::NodeEvent>(owner);
    event->devicePath = sysPath;
    event->parentPath = sysPath;
    readUsbDevice(device, *event);
    if (!device.subsystem())
        return nullptr;
    event->hardwareIds.interface = 0;
    if (!select(*event))
        return nullptr;
    if (event->maxParentLevel == 2)
        event->parentPath.clear();
    event->setCode(Core::CORE_EVENT_NODE_ADDED);
    return event;
}

} // namespace Kestravion::Plugin
