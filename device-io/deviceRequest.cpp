// The base of every device request: outcome, hand-over signals and cancellation.
#include "device-io/deviceRequest.h"

#include "device-io/AVDeviceInterface.h"

namespace Kestravion::IO {

deviceRequest::deviceRequest(AVDeviceInterface* device, RequestType type)
    : m_type(type)
    , m_device(device)
{
    if (m_device)
        m_device->incref();
}

deviceRequest::~deviceRequest()
{
    if (m_device)
        m_device->decref();
}

void deviceRequest::ackStartOfIO()
{
    m_startOfIO.set();
}

void deviceRequest::ack()
{
    m_ackSignal.set();
}

int deviceRequest::waitAck(unsigned long timeout, bool waitForStart)
{
    if (waitForStart)
        m_startOfIO.wait();
    return m_ackSignal.timedWait(timeout);
}

void deviceRequest::waitAck()
{
    m_ackSignal.wait();
}

int deviceRequest::waitStartOfIO(unsigned long timeout)
{
    return m_startOfIO.timedWait(timeout);
}

void deviceRequest::setFailure(Plugin::PluginExceptionType kind, std::string message)
{
    m_failed = true;
    m_failureType = kind;
    m_failureMessage = std::move(message);
}

void deviceRequest::lock()
{
    m_mutex.acquire();
}

void deviceRequest::unlock()
{
    m_mutex.release();
}

bool deviceRequest::cancelIO()
{
    ScopedLock lock(*this);
    m_cancelled = true;
    // Only a transfer the back end has marked pending can be aborted; otherwise there is nothing to ask.
    if (m_ioPending && m_device)
        return m_device->cancelIO();
    return false;
}

} // namespace Kestravion::IO
