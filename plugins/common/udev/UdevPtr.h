// Owning pointers for the libudev objects: each drops its reference when it goes.
#pragma once

#include <libudev.h>

#include <memory>

namespace Kestravion::Plugin {

struct UdevReleaser
{
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};

template <typename T>
using UdevPtr = std::unique_ptr<T, UdevReleaser>;

} // namespace Kestravion::Plugin
