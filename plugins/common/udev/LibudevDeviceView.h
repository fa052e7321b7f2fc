// A udev device as libudev reports it, seen through the enumerators' device view.
#pragma once

#include "plugins/common/udev/UdevDeviceView.h"

#include <libudev.h>

#include <memory>

namespace Kestravion::Plugin {

// Borrows the device: the caller keeps its reference for the view's life. The USB device above is found on
// the first ask and kept; libudev owns it through the device.
class LibudevDeviceView : public UdevDeviceView
{
public:
    explicit LibudevDeviceView(udev_device* device);
    ~LibudevDeviceView() override;
    LibudevDeviceView(const LibudevDeviceView&) = delete;
    LibudevDeviceView& operator=(const LibudevDeviceView&) = delete;

    const char* devnode() const override;
    const char* syspath() const override;
    const char* subsystem() const override;
    const char* attribute(const char* name) const override;
    const UdevDeviceView* usbDeviceAbove() const override;
    std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) const override;

private:
    udev_device* m_device;
    mutable bool m_looked = false;
    mutable std::unique_ptr<LibudevDeviceView> m_usbAbove;
};

} // namespace Kestravion::Plugin
