// The base of the camera chip access classes: their extension-unit transport and the running of command
// lists.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/requests/xuRequest.h"

#include <memory>
#include <vector>

namespace Kestravion::IO {

class VideoDeviceProxy;

// A chip class (OV0570Impl, VC0258Impl, VC0345Impl) reaches its bridge through the UVC extension-unit
// controls of the node's video device proxy, which it is bound to between initialize and dispose; it does
// not own the proxy. The node plug-in that made the chip object owns it.
//
// The transfers add nothing to the proxy's: no check, no retry, no lock. Their contract (of the proxy and the
// back end behind it): send writes size bytes to the control (SET_CUR); recv with readOnly clear first
// writes the buffer to the control, then reads size bytes of the control into the same buffer (GET_CUR),
// with readOnly set it only reads; len gives the control's length (GET_LEN), negative when the back end
// cannot ask the device. Failures, the I/O request thread's time-out included, arrive as
// Plugin::IOPluginException; so does a transfer while no proxy is bound ("couldn't perform I/O: no device
// bound").
//
// Threads: initialize and dispose on the node's thread while no command runs; processCommands runs on the
// caller's thread and takes no lock itself: each chip class takes its chip mutex inside processCommand, one
// command at a time.
class XUInterface
{
public:
    using CommandList = std::vector<Utils::SmartPtr<xuRequest>>;

    XUInterface();
    virtual ~XUInterface();

    XUInterface(const XUInterface&) = delete;
    XUInterface& operator=(const XUInterface&) = delete;

    // Binds the proxy, then calls setup(), so a setup that talks to the device already reaches it.
    void initialize(VideoDeviceProxy* proxy);
    // Unbinds the proxy.
    void dispose();

    // The chip's set-up hook.
    virtual void setup() = 0;
    // Hands every command of the list, in order, to processCommand; the first failure leaves at once with its
    // exception and the commands after it are not run. A null or empty list runs nothing.
    virtual void processCommands(const CommandList* commands);
    virtual void processCommand(Utils::SmartPtr<xuRequest> command) = 0;

    virtual void send(unsigned int unit, unsigned long selector, unsigned long size, void* data);
    virtual void recv(unsigned int unit, unsigned long selector, unsigned long size, void* data,
                      bool readOnly);
    virtual int len(unsigned int unit, unsigned long selector);

private:
    struct XUInterfacePrivate;
    std::unique_ptr<XUInterfacePrivate> d;
};

} // namespace Kestravion::IO
