// The device proxy base: the I/O request thread reference, running a request, and the failure conversions.
#include "device-io/AVDeviceProxy.h"

#include "device-io/AVDeviceInterface.h"
#include "device-io/AVDeviceProxyThread.h"
#include "device-io/RequestTable.h"
#include "device-io/ThreadRequests.h"
#include "device-io/deviceRequest.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace Kestravion::IO {
namespace {

// The creation reference of a request, which dispose may have to give up only once the I/O request thread
// has let go of the request.
class RequestReference
{
public:
    explicit RequestReference(deviceRequest* request)
        : m_request(request)
    {}
    ~RequestReference()
    {
        if (m_request)
            m_request->decref();
    }
    RequestReference(const RequestReference&) = delete;
    RequestReference& operator=(const RequestReference&) = delete;

    deviceRequest* get() const { return m_request; }
    // Deletes the request when this is its last reference; true then.
    bool releaseIfLast()
    {
        if (!m_request->decrefIfLastRef())
            return false;
        m_request = nullptr;
        return true;
    }

private:
    deviceRequest* m_request;
};

// Runs request on the I/O request thread when one is given, with the standard time-out, otherwise on the
// calling thread under directLock (when one is given): its failure, or none.
std::optional<RequestFailure> runRequest(AVDeviceProxyThread* thread, deviceRequest& request,
                                         Utils::Threading::Mutex* directLock)
{
    if (thread)
        return thread->postAndWait(&request, AVDeviceProxyThread::defaultTimeout);
    std::optional<Utils::Threading::AutoLock> lock;
    if (directLock)
        lock.emplace(*directLock);
    AVDeviceProxyThread::executeRequest(&request);
    if (request.failed())
        return request.getFailure();
    return std::nullopt;
}

// How often dispose looks whether the I/O request thread has let go of the tear-down request.
constexpr auto releasePollInterval = std::chrono::milliseconds(50);

} // namespace

struct AVDeviceProxy::AVDeviceProxyPrivate
{
    bool proxified = false;
    AVDeviceProxyThread* proxyThread = nullptr;
};

AVDeviceProxy::AVDeviceProxy(bool proxified)
    : d(std::make_unique<AVDeviceProxyPrivate>())
{
    d->proxified = proxified;
    if (proxified)
        d->proxyThread = AVDeviceProxyThread::instance();
}

AVDeviceProxy::~AVDeviceProxy()
{
    AVDeviceProxy::dispose();
}

void AVDeviceProxy::dispose()
{
    if (d->proxyThread) {
        AVDeviceProxyThread::release();
        d->proxyThread = nullptr;
    }
}

bool AVDeviceProxy::isProxified() const
{
    return d->proxified;
}

AVDeviceProxyThread* AVDeviceProxy::getProxy() const
{
    return d->proxyThread;
}

void AVDeviceProxy::PluginException_throw(Plugin::PluginExceptionType kind, std::string message)
{
    Plugin::kv_throw(Plugin::PluginException(kind, std::move(message)));
}

void AVDeviceProxy::startBackend(AVDeviceInterface* backend, GUID guid,
                                 Utils::Threading::Mutex& directLock) const
{
    if (!backend)
        throw Plugin::InitializationPluginException(Utils::Format("Couldn't instantiate object %") %
                                                    GUID_toString(guid));
    auto request = Utils::makeCounted<threadInitializeRequest>(backend);
    execute(*request, directLock);
}

bool AVDeviceProxy::execute(deviceRequest& request, Utils::Threading::Mutex& directLock) const
{
    std::optional<RequestFailure> failure = runRequest(d->proxyThread, request, &directLock);
    if (!failure)
        return true;
    // A type outside the table raises every failure as it is.
    const RequestTypeRow* row = requestTypeRow(request.type());
    if (row && row->outcome == FailureOutcome::Log) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "%", failure->second);
        return false;
    }
    PluginException_throw(row ? row->convert(failure->first) : failure->first, std::move(failure->second));
}

bool AVDeviceProxy::tearDownBackend(AVDeviceInterface& backend, Utils::Threading::Mutex* directLock,
                                    const char* failureText)
{
    RequestReference request(Utils::makeCounted<threadUninitializeRequest>(&backend).detach());
    // The thread gives up on a request that has run this long; so does dispose, rather than hang with it.
    const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(AVDeviceProxyThread::stuckFactor * AVDeviceProxyThread::defaultTimeout);
    if (runRequest(d->proxyThread, *request.get(), directLock))
        Utils::writeLog(Utils::ZQ_LOG_WARNING, failureText);
    if (!d->proxyThread)
        return true;
    while (!request.releaseIfLast()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "%: the back end is still busy; it is left to the I/O thread",
                            RequestType_toString(RequestType_THREAD_UNINITIALIZE));
            return false;
        }
        std::this_thread::sleep_for(releasePollInterval);
    }
    return true;
}

void AVDeviceProxy::disposeBackend(AVDeviceInterface& backend, Utils::Threading::Mutex* directLock,
                                   const char* tearDownFailureText, const char* kind)
{
    const bool backendFree = tearDownBackend(backend, directLock, tearDownFailureText);
    AVDeviceProxy::dispose();
    if (!backendFree)
        return;
    try {
        backend.dispose();
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "% device dispose failed: %", kind, failure.what());
    }
}

} // namespace Kestravion::IO
