// The I/O request thread: posting and waiting, the dispatch of requests to back-end slots, the thread's loop,
// and the counted singleton's start and stop.
#include "device-io/AVDeviceProxyThread.h"

#include "device-io/RequestTable.h"
#include "device-io/deviceRequest.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Queue.h"
#include "foundation/threads/Thread.h"
#include "plugin-framework/PluginException.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::IO {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How often a request waiting for its turn checks whether the thread is stuck.
constexpr unsigned long turnPollInterval = 50;

std::string rejectedMessage(RequestType type)
{
    return Utils::Format("%: I/O request rejected") % RequestType_toString(type);
}

std::string timeoutMessage(RequestType type)
{
    return Utils::Format("processRequest: I/O timeout: %") % RequestType_toString(type);
}

// A new reference on request, dropped with the holder.
Utils::SmartPtr<deviceRequest> hold(deviceRequest* request)
{
    request->incref();
    return Utils::SmartPtr<deviceRequest>(request);
}

} // namespace

struct AVDeviceProxyThread::AVDeviceProxyThreadPrivate
{
    virtual ~AVDeviceProxyThreadPrivate() = default;

    // Plain pointers: the references are held by the posting and the executing threads.
    Utils::Collection::Queue<deviceRequest, Utils::Collection::unused> queue;
    std::unique_ptr<Utils::Threading::Thread> thread;
    mutable Utils::Threading::Mutex mutex;
    bool rejecting KESTRAVION_GUARDED_BY(mutex) = false;
    // The request the thread is executing, since when, and the time-out its poster gave it.
    const deviceRequest* running KESTRAVION_GUARDED_BY(mutex) = nullptr;
    SteadyClock::time_point runningSince KESTRAVION_GUARDED_BY(mutex);
    unsigned long runningTimeout KESTRAVION_GUARDED_BY(mutex) = 0;
    // Stop requests whose posters gave up while they were still queued: the queue must not outlive them.
    std::vector<Utils::SmartPtr<deviceRequest>> keptAfterTimeout KESTRAVION_GUARDED_BY(mutex);
    // Only the releasing thread posts the stop request and reads these.
    bool stopPosted = false;
    bool stopAcknowledged = false;
    std::atomic<bool> loopEnded{false};
    // The next object left behind with a stuck back end, and whether its thread was detached at process exit;
    // guarded by the singleton's lock.
    AVDeviceProxyThread* nextAbandoned = nullptr;
    bool detached = false;
};

namespace {

// Objects left behind by shutDown, linked through their private parts; guarded by the singleton's lock. A
// plain pointer, so that nothing is destroyed at process exit while such a thread may still run.
AVDeviceProxyThread* abandonedThreads = nullptr;
// Whether reclaimAtExit is registered, and whether it has run; guarded by the singleton's lock.
bool reclaimAtExitRegistered = false;
bool reclaimedAtExit = false;

} // namespace

AVDeviceProxyThread::AVDeviceProxyThread()
    : d(std::make_unique<AVDeviceProxyThreadPrivate>())
{
    d->thread = std::make_unique<Utils::Threading::Thread>(this, this, "AVDeviceProxyThread");
    d->thread->start(true);
}

AVDeviceProxyThread::~AVDeviceProxyThread()
{
    d->thread->exit();
    d->thread->join();
    d->thread.reset();
}

Utils::CountedSingleton<AVDeviceProxyThread>& AVDeviceProxyThread::singleton()
{
    static Utils::CountedSingleton<AVDeviceProxyThread> holder("AVDeviceProxyThread");
    return holder;
}

AVDeviceProxyThread* AVDeviceProxyThread::instance()
{
    {
        Utils::Threading::AutoLock lock(singleton().lock());
        reclaimAbandoned();
    }
    return singleton().acquire(
            [] { return std::unique_ptr<AVDeviceProxyThread>(new AVDeviceProxyThread()); });
}

void AVDeviceProxyThread::release()
{
    // The singleton's lock keeps a last release and a first instance from handing out an object that is
    // being destroyed or replacing one that is still in use; the object is stopped outside it, so that a
    // slow stop does not hold up the proxies being built meanwhile.
    std::unique_ptr<AVDeviceProxyThread> ending = singleton().releaseToCaller();
    {
        Utils::Threading::AutoLock lock(singleton().lock());
        reclaimAbandoned();
    }
    if (ending)
        shutDown(ending.release());
}

void AVDeviceProxyThread::shutDown(AVDeviceProxyThread* thread)
{
    thread->exit();
    if (thread->d->stopAcknowledged || thread->d->loopEnded.load()) {
        delete thread;
        return;
    }
    Utils::writeLog(Utils::ZQ_LOG_ERROR,
                    "AVDeviceProxyThread: a back end does not return from its request; the thread is left "
                    "behind until it does");
    Utils::Threading::AutoLock lock(singleton().lock());
    thread->d->nextAbandoned = abandonedThreads;
    abandonedThreads = thread;
    // Left behind during process exit, after reclaimAtExit: nothing will ever join it.
    if (reclaimedAtExit) {
        detachAbandoned();
        return;
    }
    // A thread that ends after the last instance() or release() would otherwise never be joined.
    if (!reclaimAtExitRegistered) {
        reclaimAtExitRegistered = true;
        std::atexit(reclaimAtExit);
    }
}

void AVDeviceProxyThread::reclaimAtExit()
{
    Utils::Threading::AutoLock lock(singleton().lock());
    reclaimedAtExit = true;
    reclaimAbandoned();
    detachAbandoned();
}

void AVDeviceProxyThread::detachAbandoned()
{
    for (AVDeviceProxyThread* thread = abandonedThreads; thread; thread = thread->d->nextAbandoned) {
        if (thread->d->detached)
            continue;
        thread->d->detached = true;
        thread->d->thread->detach();
    }
}

void AVDeviceProxyThread::reclaimAbandoned()
{
    AVDeviceProxyThread** link = &abandonedThreads;
    while (*link) {
        AVDeviceProxyThread* thread = *link;
        if (thread->d->detached || !thread->d->loopEnded.load()) {
            link = &thread->d->nextAbandoned;
            continue;
        }
        *link = thread->d->nextAbandoned;
        delete thread;
    }
}

std::optional<RequestFailure> AVDeviceProxyThread::postAndWait(deviceRequest* request, unsigned long timeout)
{
    const RequestType type = request->type();
    const Utils::SmartPtr<deviceRequest> reference = hold(request);
    {
        Utils::Threading::AutoLock lock(d->mutex);
        if (d->rejecting)
            return RequestFailure(Plugin::PLUGIN_EXCEPTION_IO, rejectedMessage(type));
        if (type == RequestType_NONE)
            d->rejecting = true;
    }
    request->setTimeout(timeout);
    d->queue.push(request);
    const RequestFailure timedOut(Plugin::PLUGIN_EXCEPTION_TIMEOUT, timeoutMessage(type));

    // The turn: no limit while the thread makes progress.
    while (request->waitStartOfIO(turnPollInterval) != 0) {
        if (!isStuck())
            continue;
        if (type != RequestType_NONE && d->queue.remove(request))
            return timedOut;
        if (type == RequestType_NONE) {
            // The stop request stays queued, so that the loop still ends once the back end returns.
            Utils::Threading::AutoLock lock(d->mutex);
            d->keptAfterTimeout.push_back(reference);
            return timedOut;
        }
        // The thread has just taken it; its start of I/O follows at once.
    }

    if (request->waitAck(timeout, false) < 0) {
        // The request stays alive for the thread through its own reference, and every result it writes goes
        // into the request, so giving up here never exposes the caller's memory.
        if (request->cancelIO() && request->waitAck(timeout, false) < 0)
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "processRequest: % not completed after its cancellation",
                            RequestType_toString(type));
        return timedOut;
    }
    if (request->failed())
        return request->getFailure();
    return std::nullopt;
}

void AVDeviceProxyThread::processRequest(deviceRequest* request, unsigned long timeout)
{
    // A kind outside the known range is still a failure: kv_throw raises it as a PluginException.
    if (const std::optional<RequestFailure> failure = postAndWait(request, timeout))
        Plugin::kv_throw(Plugin::PluginException(failure->first, failure->second));
}

bool AVDeviceProxyThread::isWaiting(deviceRequest* request) const
{
    return d->queue.contains(request);
}

void AVDeviceProxyThread::executeRequest(deviceRequest* request)
{
    const RequestTypeRow* row = requestTypeRow(request->type());
    if (!row || !row->run)
        return;
    try {
        row->run(request);
    } catch (const Plugin::PluginException& failure) {
        request->setFailure(failure.type(), failure.message());
    } catch (const std::exception& failure) {
        // Not a failure any back end should throw, but it must not end the process from this thread.
        const std::string message =
                Utils::Format("%: %") % RequestType_toString(request->type()) % failure.what();
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "back end threw an unexpected exception: %", message);
        request->setFailure(Plugin::PLUGIN_EXCEPTION_IO, message);
    } catch (...) {
        const std::string message =
                Utils::Format("%: unknown exception") % RequestType_toString(request->type());
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "back end threw an unexpected exception: %", message);
        request->setFailure(Plugin::PLUGIN_EXCEPTION_IO, message);
    }
}

bool AVDeviceProxyThread::isStuck() const
{
    Utils::Threading::AutoLock lock(d->mutex);
    if (!d->running)
        return false;
    const auto limit = std::chrono::milliseconds(stuckFactor * d->runningTimeout);
    return SteadyClock::now() - d->runningSince > limit;
}

void AVDeviceProxyThread::serve(deviceRequest* request, bool reject)
{
    const Utils::SmartPtr<deviceRequest> reference = hold(request);
    {
        Utils::Threading::AutoLock lock(d->mutex);
        d->running = request;
        d->runningSince = SteadyClock::now();
        d->runningTimeout = request->getTimeout();
    }
    request->ackStartOfIO();
    if (reject)
        request->setFailure(Plugin::PLUGIN_EXCEPTION_IO, rejectedMessage(request->type()));
    else
        executeRequest(request);
    {
        Utils::Threading::AutoLock lock(d->mutex);
        d->running = nullptr;
    }
    request->ack();
}

int AVDeviceProxyThread::run(void*)
{
    bool stopSeen = false;
    while (!exitRequested()) {
        deviceRequest* request = d->queue.pop();
        if (request->type() == RequestType_NONE)
            stopSeen = true;
        serve(request, false);
    }
    // The exit request came while a request ran: what was queued before the stop request is refused.
    while (!stopSeen) {
        deviceRequest* request = d->queue.pop();
        stopSeen = request->type() == RequestType_NONE;
        serve(request, !stopSeen);
    }
    d->loopEnded.store(true);
    return 0;
}

void AVDeviceProxyThread::exit()
{
    Runnable::exit();
    postStop();
}

bool AVDeviceProxyThread::postStop()
{
    if (d->stopPosted)
        return d->stopAcknowledged;
    d->stopPosted = true;
    const auto stop = Utils::makeCounted<deviceRequest>(nullptr, RequestType_NONE);
    if (const std::optional<RequestFailure> failure = postAndWait(stop.get(), defaultTimeout))
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "AVDeviceProxyThread: stop request failed: %", failure->second);
    else
        d->stopAcknowledged = true;
    return d->stopAcknowledged;
}

} // namespace Kestravion::IO
