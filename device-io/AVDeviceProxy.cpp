// The device proxy base: the I/O request thread reference, running a request, and the failure conversions.
#include "device-io/AVDeviceProxy.h"

#include "device-io/AVDeviceInterface.h"
#include "device-io/AVDeviceProxyThread.h"
#include "device-io/RequestType.h"
#include "device-io/ThreadRequests.h"
#include "device-io/deviceRequest.h"
#include "foundation/Format.h"
#include "foundation/MakeCounted.h"
#include "foundation/ZQLogger.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace Kestravion::IO {
namespace {

using Plugin::PluginExceptionType;

// What becomes of a request's failure for the proxy's caller.
enum class FailureOutcome
{
    // Thrown: a time-out or I/O failure as the row's kinds, any other failure as it is.
    Raise,
    // Logged as a WARNING with its message; the call returns normally.
    Log,
};

struct FailureConversion
{
    RequestType type;
    FailureOutcome outcome;
    PluginExceptionType timeoutBecomes;
    PluginExceptionType ioBecomes;
};

constexpr PluginExceptionType STREAMING = Plugin::PLUGIN_EXCEPTION_STREAMING;
constexpr PluginExceptionType CONFIGURATION = Plugin::PLUGIN_EXCEPTION_CONFIGURATION;
constexpr PluginExceptionType TIMEOUT = Plugin::PLUGIN_EXCEPTION_TIMEOUT;
constexpr PluginExceptionType IO = Plugin::PLUGIN_EXCEPTION_IO;
constexpr FailureOutcome Raise = FailureOutcome::Raise;
constexpr FailureOutcome Log = FailureOutcome::Log;

// The rows of both proxies; a request type they share (opening, closing, disabling) converts alike.
constexpr FailureConversion failureConversions[] = {
        {RequestType_THREAD_INITIALIZE, Raise, TIMEOUT, IO},
        {RequestType_OPEN, Raise, STREAMING, STREAMING},
        {RequestType_CLOSE, Log, TIMEOUT, IO},
        {RequestType_DISABLE, Log, TIMEOUT, IO},
        {RequestType_ENABLE_DEPTH, Raise, STREAMING, STREAMING},
        {RequestType_ENABLE_COLOR, Raise, STREAMING, STREAMING},
        {RequestType_ENABLE_AUDIO, Raise, STREAMING, STREAMING},
        {RequestType_OutputFormat, Raise, STREAMING, IO},
        {RequestType_PauseStreaming, Raise, STREAMING, IO},
        {RequestType_ResumeStreaming, Raise, STREAMING, IO},
        {RequestType_RegionOfInterest, Raise, STREAMING, IO},
        {RequestType_GET_CAMERA_CONTROL_RANGES, Raise, CONFIGURATION, CONFIGURATION},
        {RequestType_GET_COLOR_CONFIGURATIONS, Raise, CONFIGURATION, CONFIGURATION},
        {RequestType_SET_CAMERA_CONTROL, Raise, CONFIGURATION, CONFIGURATION},
        {RequestType_GET_AUDIO_DEFAULT_CONFIGURATION, Raise, CONFIGURATION, CONFIGURATION},
        {RequestType_SET_AUDIO_LEVEL, Raise, CONFIGURATION, CONFIGURATION},
        {RequestType_SET_AUDIO_MUTE, Raise, CONFIGURATION, CONFIGURATION},
        {RequestType_IS_CAMERA_CONTROL_AVAILABLE, Raise, IO, IO},
        {RequestType_XUSEND, Raise, IO, IO},
        {RequestType_XURECV, Raise, IO, IO},
        {RequestType_XULEN, Raise, IO, IO},
        {RequestType_ReadControlTransfer, Raise, IO, IO},
        {RequestType_WriteControlTransfer, Raise, IO, IO},
        {RequestType_WriteBulkTransfer, Raise, IO, IO},
};

// A type without a row raises every failure as it is.
constexpr FailureConversion conversionOf(RequestType type)
{
    for (const FailureConversion& row : failureConversions) {
        if (row.type == type)
            return row;
    }
    return {type, Raise, TIMEOUT, IO};
}

PluginExceptionType convertedKind(const FailureConversion& row, PluginExceptionType kind)
{
    if (kind == TIMEOUT)
        return row.timeoutBecomes;
    if (kind == IO)
        return row.ioBecomes;
    return kind;
}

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
    std::optional<std::pair<PluginExceptionType, std::string>> failure;
    if (d->proxified) {
        try {
            d->proxyThread->processRequest(&request, AVDeviceProxyThread::defaultTimeout);
        } catch (const Plugin::PluginException& caught) {
            failure.emplace(caught.type(), caught.message());
        }
    } else {
        Utils::Threading::AutoLock lock(directLock);
        AVDeviceProxyThread::executeRequest(&request);
        if (request.failed())
            failure = request.getFailure();
    }
    if (!failure)
        return true;
    const FailureConversion row = conversionOf(request.type());
    if (row.outcome == FailureOutcome::Log) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "%", failure->second);
        return false;
    }
    PluginException_throw(convertedKind(row, failure->first), std::move(failure->second));
}

bool AVDeviceProxy::tearDownBackend(AVDeviceInterface& backend, Utils::Threading::Mutex* directLock,
                                    const char* failureText)
{
    RequestReference request(Utils::makeCounted<threadUninitializeRequest>(&backend).detach());
    if (!d->proxified) {
        std::optional<Utils::Threading::AutoLock> lock;
        if (directLock)
            lock.emplace(*directLock);
        AVDeviceProxyThread::executeRequest(request.get());
        if (request.get()->failed())
            Utils::writeLog(Utils::ZQ_LOG_WARNING, failureText);
        return true;
    }

    // The thread gives up on a request that has run this long; so does dispose, rather than hang with it.
    const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(AVDeviceProxyThread::stuckFactor * AVDeviceProxyThread::defaultTimeout);
    try {
        d->proxyThread->processRequest(request.get(), AVDeviceProxyThread::defaultTimeout);
    } catch (const Plugin::PluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, failureText);
    }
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
