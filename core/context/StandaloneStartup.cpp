// The standalone context's start-up under the single-instance lock, and its event loop over the pending-event
// list.
#include "core/context/StandaloneStartup.h"

#include "core/context/ContextServer.h"
#include "events/PendingEventQueue.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/ZQLogger.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/InstanceBase.h"
#include "remote/SdkVersion.h"

#include <chrono>
#include <thread>

namespace Kestravion::Core {

namespace {

constexpr int lockAttempts = 10;
constexpr auto lockRetryDelay = std::chrono::milliseconds(500);

// A context server that owns the single-instance lock, attached to the device manager; null when another
// process holds the lock. A failure on the way destroys the context, which frees the lock.
Utils::SmartPtr<ContextServer> tryCreate()
{
    Utils::SmartPtr<ContextServer> context = Utils::makeCounted<ContextServer>(true);
    if (!context->ownsInstanceLock())
        return {};
    context->attachToDeviceManager();
    context->setClientInfo(ContextImpl::ClientInfo{true, 0, sdkVersion()});
    return context;
}

} // namespace

Context createStandaloneContext()
{
    return createStandaloneContext(standaloneEndBound, {});
}

Context createStandaloneContext(std::chrono::milliseconds endBound, const std::function<void()>& waiting)
{
    // Before the logger is touched: a refused call leaves the process's logger references as they were.
    if (!ContextImpl::awaitStandaloneEnd(endBound, waiting))
        throw PInvalidOperationException::create("a standalone context is already active");

    Utils::ZQLogger* logger =
            Utils::ZQLogger::createInstance(Utils::ZQ_LOG_INFO, "KestravionStandalone", "/dev/null");
    logger->info("KestravionStandalone version %", std::string(sdkVersionText));
    Utils::SmartPtr<ContextServer> context;
    try {
        for (int attempt = 1; attempt <= lockAttempts && !context; ++attempt) {
            context = tryCreate();
            if (!context && attempt < lockAttempts)
                std::this_thread::sleep_for(lockRetryDelay);
        }
    } catch (...) {
        Utils::ZQLogger::release();
        throw;
    }
    if (!context) {
        Utils::ZQLogger::release();
        throw PInvalidOperationException::create("another instance of KestravionSDK is already running");
    }
    // The context gives the logger reference back when it is destroyed.
    context->adoptLoggerReference();
    ContextImpl::setStandalone(context.get());
    return Context(static_cast<void*>(static_cast<KVR::InstanceBase*>(context.get())));
}

void runStandalone(ContextImpl& context)
{
    KVR::PendingEventQueue& queue = KVR::PendingEventQueue::instance();
    queue.clear();
    context.setRunning(true);
    try {
        while (Utils::SmartPtr<KVR::EventInstanceBase> entry = queue.pop())
            entry->execute();
    } catch (...) {
        // A handler's exception ends the loop; no raiser may be left waiting on an instance that will not
        // run, and the next run starts afresh.
        context.setRunning(false);
        queue.clear();
        throw;
    }
    queue.clear();
}

void quitStandalone(ContextImpl& context)
{
    context.setRunning(false);
    KVR::PendingEventQueue::instance().pushQuit();
}

} // namespace Kestravion::Core
