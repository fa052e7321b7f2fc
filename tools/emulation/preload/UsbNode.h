// The emulated kernel's usbdevfs node of a described USB device that carries descriptors: libusb's calls on
// it answered from the device's board model, or from its descriptors alone.
#pragma once

#include "emulation/ControlArea.h"

#include <chrono>
#include <memory>

namespace Kestravion::Emulation {

class UsbFile;

// Opens the node when path names one ("/dev/bus/usb/001/005"): its descriptor, or -1 with errno (ENOENT
// while unplugged). handled is false for any other path, which the caller passes on.
int openUsbNode(const ControlArea& control, const char* path, int flags, bool& handled);
// The open node of fd, or none.
std::shared_ptr<UsbFile> usbFileOf(int fd);
// Forgets fd (close); URBs still pending end with it.
void forgetUsbFile(int fd);
// The result of an ioctl that umockdev answered for a node of its own (a replayed capture): its handler
// has no driver query, which the kernel answers with ENODATA when no driver is bound, as none is here.
int usbfsPassedOn(unsigned long request, int result);

// One open file of the node. Control and bulk OUT URBs complete when submitted (a control request the board
// never answers stays pending until discarded), bulk IN URBs of the frame endpoint one frame period apart;
// a completed URB makes the file writable (POLLOUT) until it is reaped. While unplugged every call fails with
// ENODEV and poll answers POLLERR | POLLHUP.
//
// Threads: any; the file's state is guarded by its mutex, the board's by the board's.
class UsbFile
{
public:
    virtual ~UsbFile() = default;
    // 0 or a positive result, or -errno.
    virtual int ioctl(unsigned long request, void* argument) = 0;
    // The ready events among events; wakeAt is lowered to the next time a URB falls due.
    virtual short poll(short events, std::chrono::steady_clock::time_point& wakeAt) = 0;
};

} // namespace Kestravion::Emulation
