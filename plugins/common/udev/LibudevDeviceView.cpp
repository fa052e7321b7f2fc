// The enumerators' device view over libudev, and the bounded read of a sysfs file.
#include "plugins/common/udev/LibudevDeviceView.h"

#include "foundation/messages/StringUtils.h"
#include "plugin-framework/PluginException.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace Kestravion::Plugin {

// Answers the device view's questions straight from libudev, using a borrowed device pointer, and
// reads files with plain system calls. The USB ancestor is wrapped in a second view that this one
// owns and hands out as a raw pointer, valid only while this view lives.
LibudevDeviceView::LibudevDeviceView(udev_device* device)
    : m_device(device)
{}

LibudevDeviceView::~LibudevDeviceView() = default;

const char* LibudevDeviceView::devnode() const
{
    return udev_device_get_devnode(m_device);
}

const char* LibudevDeviceView::syspath() const
{
    return udev_device_get_syspath(m_device);
}

const char* LibudevDeviceView::subsystem() const
{
    return udev_device_get_subsystem(m_device);
}

const char* LibudevDeviceView::attribute(const char* name) const
{
    return udev_device_get_sysattr_value(m_device, name);
}

const UdevDeviceView* LibudevDeviceView::usbDeviceAbove() const
{
    // The flag records that the search was made, so a device without a USB ancestor, whose pointer
    // stays null, is not searched again.
    if (!m_looked) {
        m_looked = true;
        if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(m_device, "usb", "usb_device"))
            m_usbAbove = std::make_unique<LibudevDeviceView>(usb);
    }
    return m_usbAbove.get();
}

std::optional<std::string> LibudevDeviceView::readFile(const std::string& path, std::size_t maxBytes) const
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw IOPluginException(Utils::formatLastError("unable to open device"));
    std::vector<char> text(maxBytes);
    // One read, so at most maxBytes arrive and a longer file is cut there.
    const ssize_t got = read(fd, text.data(), text.size());
    close(fd);
    if (got <= 0)
        return std::nullopt;
    // The explicit length keeps every byte read: a file holding "03" and a newline gives three
    // characters, the newline included.
    return std::string(text.data(), static_cast<std::size_t>(got));
}

} // namespace Kestravion::Plugin
