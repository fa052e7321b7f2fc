// The extension-unit interface: proxy binding, the transfers and the command-list loop.
#include "device-io/chips/XUInterface.h"

#include "device-io/VideoDeviceProxy.h"
#include "plugin-framework/PluginException.h"

namespace Kestravion::IO {

struct XUInterface::XUInterfacePrivate
{
    virtual ~XUInterfacePrivate() = default;

    // Not owned; null while unbound.
    VideoDeviceProxy* proxy = nullptr;

    VideoDeviceProxy& bound() const
    {
        if (!proxy)
            throw Plugin::IOPluginException("couldn't perform I/O: no device bound");
        return *proxy;
    }
};

XUInterface::XUInterface()
    : d(std::make_unique<XUInterfacePrivate>())
{}

XUInterface::~XUInterface() = default;

void XUInterface::initialize(VideoDeviceProxy* proxy)
{
    d->proxy = proxy;
    setup();
}

void XUInterface::dispose()
{
    d->proxy = nullptr;
}

void XUInterface::processCommands(const CommandList* commands)
{
    if (!commands)
        return;
    for (std::size_t index = 0; index < commands->size(); ++index)
        processCommand((*commands)[index]);
}

void XUInterface::send(unsigned int unit, unsigned long selector, unsigned long size, void* data)
{
    d->bound().send(unit, selector, size, data);
}

void XUInterface::recv(unsigned int unit, unsigned long selector, unsigned long size, void* data,
                       bool readOnly)
{
    d->bound().recv(unit, selector, size, data, readOnly);
}

int XUInterface::len(unsigned int unit, unsigned long selector)
{
    return d->bound().len(unit, selector);
}

} // namespace Kestravion::IO
