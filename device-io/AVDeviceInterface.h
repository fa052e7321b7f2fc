// The base class of every device back end: the node event and descriptor store it is given, and the slots
// common to video and audio back ends.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"

#include <memory>
#include <string>

namespace Kestravion::Core {
class DescriptorStore;
class NodeEvent;
} // namespace Kestravion::Core

namespace Kestravion::IO {

class deviceRequest;
class disableRequest;

// A back end talks to the operating system for one function of a camera. Node plug-ins reach it only through
// a device proxy, which creates it by GUID and either posts requests for it to the I/O request thread or
// calls it directly. Over its life: threadInitialize, initialize, then open, configuration and streaming,
// readBuffer for every frame, disableStreaming and close; threadUninitialize and dispose when its proxy is
// disposed; the last decref destroys it. Every request built for it holds a reference on it.
//
// A back end reports a failure by throwing a plug-in exception of the fitting kind. It reads its arguments
// from the request and writes its results into the request's own result places.
//
// Cancellation. A back end that can abort a transfer follows this protocol for it:
//   1. lock the request; when getCancelled() is true, unlock and throw Plugin::IOPluginException
//      "I/O has been cancelled";
//   2. otherwise clear its own abort flag, setIOPending(true), unlock;
//   3. run the transfer, stopping early when the abort flag is raised;
//   4. lock, setIOPending(false), unlock.
// cancelIO() is then called under the request's lock, only while the request has I/O pending: it raises the
// abort flag and answers true when the back end will still complete the request, false when there is nothing
// to abort.
//
// Threads: initialize, dispose, readBuffer and the video payload-size slots run on the caller's thread. All
// other slots run on the I/O request thread, one at a time for every back end of the process, when the proxy
// is proxified, and on the caller's thread otherwise. readBuffer may run on the streaming thread while a
// request runs on the I/O request thread, and cancelIO on a third thread. The base takes no lock: the node
// event is written only by initialize, before any other call.
class AVDeviceInterface : public Core::Plugin
{
public:
    ~AVDeviceInterface() override;

    // Slot 5: forgets the descriptor store; the node event copy stays.
    virtual void dispose();
    // Slot 6: copies the node type, maximum parent level, device path, parent path, serial number, hardware
    // ids, model, implementation id, bus and device number and completion pointer of event (the caller keeps
    // it), and keeps store (not owned).
    virtual void initialize(Core::NodeEvent* event, Core::DescriptorStore* store);
    // Slots 7 and 8: bracket the back end's use of the thread that runs its requests; the first runs before
    // any other request of this back end, the second after the last.
    virtual void threadInitialize() = 0;
    virtual void threadUninitialize() = 0;
    // Slot 9: see Cancellation above.
    virtual bool cancelIO() = 0;
    // Slot 10: waits for the next frame or audio buffer, copies at most size bytes of it into buffer, sets
    // *bytes to the number copied and *timestamp to its time stamp; returns 1 when it delivered data, 0 when
    // nothing arrived within its own wait, -1 on failure. Never run on the I/O request thread.
    virtual int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) = 0;
    // Slots 11 to 13.
    virtual void open(deviceRequest* request) = 0;
    virtual void close(deviceRequest* request) = 0;
    virtual void disableStreaming(disableRequest* request) = 0;

    // The device path of the stored node event; empty before initialize.
    std::string getPath() const;
    // The stored node event: never null, as long-lived as the back end.
    const Core::NodeEvent* getNodeEvent() const;
    // Null before initialize and after dispose.
    Core::DescriptorStore* getDescriptorStore() const;

    AVDeviceInterface(const AVDeviceInterface&) = delete;
    AVDeviceInterface& operator=(const AVDeviceInterface&) = delete;

protected:
    AVDeviceInterface(ImplType implType, GUID guid);

private:
    struct AVDeviceInterfacePrivate;
    std::unique_ptr<AVDeviceInterfacePrivate> d;
};

} // namespace Kestravion::IO
