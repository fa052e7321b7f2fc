// The base of the device proxies: the node plug-ins' way to their back end, with the I/O request thread
// reference and the rules by which a request's failure reaches the caller.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/PluginException.h"

#include <memory>
#include <string>
#include <utility>

namespace Kestravion::IO {

class AVDeviceInterface;
class AVDeviceProxyThread;
class deviceRequest;

// Owned by the node plug-in that made it (not reference counted). A proxified proxy runs its back end's
// requests on the process-wide I/O request thread, holding one reference on that thread from construction
// to dispose; a direct proxy calls the back end on the caller's thread under its own mutex.
//
// A request's failure reaches the caller as its request type's row of one table says: a time-out or I/O
// failure becomes the kind the caller expects (streaming for opening and streaming, configuration for camera
// controls, configuration queries, audio level and mute, I/O for extension-unit and USB transfers), or is
// only logged (closing, disabling); any other failure keeps its kind and message.
//
// Threads: any thread may call a proxy. In proxified mode the I/O request thread serialises the requests of
// every proxy and the proxy takes no lock; frame reads take no lock in either mode.
class AVDeviceProxy
{
public:
    // When proxified, takes the I/O request thread (starting it for the first proxy of the process).
    explicit AVDeviceProxy(bool proxified);
    // dispose().
    virtual ~AVDeviceProxy();
    AVDeviceProxy(const AVDeviceProxy&) = delete;
    AVDeviceProxy& operator=(const AVDeviceProxy&) = delete;

    // The back end's per-thread set-up and tear-down, called directly on the caller's thread.
    virtual void threadInitialize() = 0;
    virtual void threadUninitialize() = 0;
    // The back end's frame read, called directly on the caller's thread.
    virtual int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) = 0;
    virtual void open() = 0;
    // Closing and disabling never throw for a back-end failure: they log it as a WARNING.
    virtual void close() = 0;
    virtual void disableStreaming(bool keepOpen) = 0;
    // Releases the I/O request thread, once.
    virtual void dispose();

    bool isProxified() const;
    // Null when not proxified and after dispose.
    AVDeviceProxyThread* getProxy() const;

    // Throws a new exception of the class of kind with message. A kind outside the known range is still a
    // failure: it is thrown as a Plugin::PluginException carrying that kind.
    [[noreturn]] static void PluginException_throw(Plugin::PluginExceptionType kind, std::string message);

protected:
    // The end of a proxy's construction, given what the plug-in manager made of guid: throws
    // Plugin::InitializationPluginException "Couldn't instantiate object <GUID>" for a null backend,
    // otherwise runs the back end's per-thread set-up as a request and throws its failure.
    void startBackend(AVDeviceInterface* backend, GUID guid, Utils::Threading::Mutex& directLock) const;
    // Runs request: posted to the I/O request thread with the standard time-out when proxified, otherwise
    // executed on the calling thread under directLock. A failure is converted as the request type's row of
    // the conversion table says and thrown, or logged: true when the request succeeded, false when its
    // failure was only logged. The caller keeps its own reference on the request and drops it afterwards.
    bool execute(deviceRequest& request, Utils::Threading::Mutex& directLock) const;
    // The back end's per-thread tear-down for dispose: a request on the I/O request thread when proxified,
    // otherwise a direct call (under directLock when one is given). A failure is logged as failureText, never
    // thrown. Waits for the I/O request thread to let go of the request, but no longer than the thread gives
    // a request before it counts as stuck: false when it still holds the request then, so that the back end
    // is not called from two threads at once.
    bool tearDownBackend(AVDeviceInterface& backend, Utils::Threading::Mutex* directLock,
                         const char* failureText);
    // A proxy's dispose while it has a back end: tearDownBackend, the release of the I/O request thread, then
    // the back end's own dispose unless the tear-down left the back end busy. A failure of that dispose is
    // logged as "<kind> device dispose failed: <message>"; nothing is thrown.
    void disposeBackend(AVDeviceInterface& backend, Utils::Threading::Mutex* directLock,
                        const char* tearDownFailureText, const char* kind);

private:
    struct AVDeviceProxyPrivate;
    std::unique_ptr<AVDeviceProxyPrivate> d;
};

} // namespace Kestravion::IO
