// The base of every device request: its kind, target back end, outcome, hand-over signals and cancellation.
#pragma once

#include "device-io/RequestType.h"
#include "foundation/counting/Refcounted.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/Signal.h"
#include "plugin-framework/PluginException.h"

#include <string>
#include <utility>

namespace Kestravion::IO {

class AVDeviceInterface;

// A request's failure: the plug-in exception kind and the message it is raised with.
using RequestFailure = std::pair<Plugin::PluginExceptionType, std::string>;

// One operation a device proxy asks of a back end. Reference counted: the proxy holds the creation
// reference, AVDeviceProxyThread::processRequest one while it waits and the I/O request thread one while it
// executes, so a poster that gave up after a time-out never frees a request still being executed. The
// request holds one reference on its back end (none for the stop marker, whose device is null).
//
// Everything a back end writes (received bytes, result integers, range records, configuration lists) lives
// in the request itself, never in the poster's memory: a back end still running after its poster timed out
// writes only into the request. The proxy copies results out after a completion within the time-out. Input
// buffers are copied in by the constructors for the same reason.
//
// Threads: ackStartOfIO, ack and setFailure are called by the I/O request thread; waitStartOfIO and waitAck
// by the posting thread; cancelIO by the posting thread after a time-out; lock, the ioPending and cancelled
// accessors by the back end on the I/O request thread. The failure fields (and every result) are written
// before the completion signal is raised and read only after it was waited for. ioPending and cancelled are
// guarded by the request's mutex (lock()).
class deviceRequest : public Utils::Refcounted
{
public:
    // Holds the request's mutex for its own lifetime: the scoped form of lock() and unlock().
    class KESTRAVION_SCOPED_CAPABILITY ScopedLock
    {
    public:
        explicit ScopedLock(deviceRequest& request) KESTRAVION_ACQUIRE(request.m_mutex)
            : m_lock(request.m_mutex)
        {}
        ~ScopedLock() KESTRAVION_RELEASE() = default;

    private:
        Utils::Threading::AutoLock m_lock;
    };

    // Count 1, not failed, both signals lowered, not pending, not cancelled; takes a reference on device
    // when it is not null.
    deviceRequest(AVDeviceInterface* device, RequestType type);
    // Drops the reference on the device.
    ~deviceRequest() override;
    deviceRequest(const deviceRequest&) = delete;
    deviceRequest& operator=(const deviceRequest&) = delete;

    RequestType type() const { return m_type; }
    AVDeviceInterface* device() const { return m_device; }

    // Raise the start-of-I/O and the completion signal.
    void ackStartOfIO();
    void ack();
    // Waits at most timeout ms for the completion signal, first waiting without limit for the start of I/O
    // when waitForStart is true: 0 when it came, negative when the time ran out.
    int waitAck(unsigned long timeout, bool waitForStart);
    // Waits without limit for the completion signal.
    void waitAck();
    // Waits at most timeout ms for the start-of-I/O signal: 0 when it came, negative when the time ran out.
    int waitStartOfIO(unsigned long timeout);

    void setFailure(Plugin::PluginExceptionType kind, std::string message);
    bool failed() const { return m_failed; }
    RequestFailure getFailure() const { return {m_failureType, m_failureMessage}; }

    // The request's mutex, which orders cancellation against the start and end of a transfer.
    void lock() KESTRAVION_ACQUIRE(m_mutex);
    void unlock() KESTRAVION_RELEASE(m_mutex);
    // Callers hold lock() around these.
    void setIOPending(bool pending) KESTRAVION_REQUIRES(m_mutex) { m_ioPending = pending; }
    bool getIOPending() const KESTRAVION_REQUIRES(m_mutex) { return m_ioPending; }
    void setCancelled(bool cancelled) KESTRAVION_REQUIRES(m_mutex) { m_cancelled = cancelled; }
    bool getCancelled() const KESTRAVION_REQUIRES(m_mutex) { return m_cancelled; }

    // Marks the request cancelled and, while the back end has a transfer pending, asks the back end to abort
    // it: true when the back end will still complete the request, false when there is nothing to wait for.
    bool cancelIO();

    // The time-out its poster gave processRequest, in milliseconds; the I/O request thread judges by it
    // whether the request has overrun for good. Set before the request is queued.
    void setTimeout(unsigned long timeout) { m_timeout = timeout; }
    unsigned long getTimeout() const { return m_timeout; }

private:
    const RequestType m_type;
    bool m_failed = false;
    Plugin::PluginExceptionType m_failureType = Plugin::PLUGIN_EXCEPTION_STREAMING;
    std::string m_failureMessage;
    Utils::Threading::Signal m_startOfIO;
    Utils::Threading::Signal m_ackSignal;
    AVDeviceInterface* const m_device;
    Utils::Threading::Mutex m_mutex;
    bool m_ioPending KESTRAVION_GUARDED_BY(m_mutex) = false;
    bool m_cancelled KESTRAVION_GUARDED_BY(m_mutex) = false;
    unsigned long m_timeout = 0;
};

} // namespace Kestravion::IO
