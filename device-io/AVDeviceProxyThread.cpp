// The I/O request thread: posting and waiting, the dispatch of requests to back-end slots, the thread's loop,
// and the counted singleton's start and stop.
#include "device-io/AVDeviceProxyThread.h"

#include "device-io/AudioDeviceInterface.h"
#include "device-io/ThreadRequests.h"
#include "device-io/VideoDeviceInterface.h"
#include "foundation/Format.h"
#include "foundation/MakeCounted.h"
#include "foundation/Queue.h"
#include "foundation/SmartPtr.h"
#include "foundation/Thread.h"
#include "foundation/ZQLogger.h"
#include "plugin-framework/PluginException.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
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

// Runs one back-end slot for a request. The device and the request are checked against the classes the
// type names, so a request built for the other kind of back end fails instead of calling the wrong slot.
using Operation = void (*)(deviceRequest*);

template <typename Device>
Device* targetOf(deviceRequest* request)
{
    auto* device = dynamic_cast<Device*>(request->device());
    if (!device)
        throw Plugin::InvalidOperationPluginException(Utils::Format("%: request does not match its device") %
                                                      RequestType_toString(request->type()));
    return device;
}

template <typename Device, typename Request, void (Device::*slot)(Request*)>
void invoke(deviceRequest* request)
{
    Device* device = targetOf<Device>(request);
    auto* typed = dynamic_cast<Request*>(request);
    if (!typed)
        throw Plugin::InvalidOperationPluginException(Utils::Format("%: request does not match its type") %
                                                      RequestType_toString(request->type()));
    (device->*slot)(typed);
}

template <void (AVDeviceInterface::*slot)()>
void invokeWithoutArgument(deviceRequest* request)
{
    (targetOf<AVDeviceInterface>(request)->*slot)();
}

using Video = VideoDeviceInterface;
using Audio = AudioDeviceInterface;

// The back-end slot of each request type, indexed by the type's value; NONE runs nothing.
constexpr std::array<Operation, 26> operations = {
        nullptr,
        &invokeWithoutArgument<&AVDeviceInterface::threadInitialize>,
        &invokeWithoutArgument<&AVDeviceInterface::threadUninitialize>,
        &invoke<Video, xuSendRequest, &Video::send>,
        &invoke<Video, xuRecvRequest, &Video::recv>,
        &invoke<AVDeviceInterface, deviceRequest, &AVDeviceInterface::open>,
        &invoke<AVDeviceInterface, deviceRequest, &AVDeviceInterface::close>,
        &invoke<Video, enableDepthRequest, &Video::enableStreaming>,
        &invoke<Video, enableColorRequest, &Video::enableStreaming>,
        &invoke<Audio, enableAudioRequest, &Audio::enableStreaming>,
        &invoke<AVDeviceInterface, disableRequest, &AVDeviceInterface::disableStreaming>,
        &invoke<Video, setCameraControlRequest, &Video::setCameraControl>,
        &invoke<Video, isCameraControlAvailableRequest, &Video::isCameraControlAvailable>,
        &invoke<Video, getCameraControlRangesRequest, &Video::getCameraControlRanges>,
        &invoke<Video, getColorConfigurationsRequest, &Video::getConfigurations>,
        &invoke<Audio, getAudioDefaultConfigurationsRequest, &Audio::getDefaultConfiguration>,
        &invoke<Video, xuLenRequest, &Video::len>,
        &invoke<Audio, setAudioLevelRequest, &Audio::setInputMixerLevel>,
        &invoke<Audio, setAudioMuteRequest, &Audio::setMute>,
        &invoke<Video, readControlTransferRequest, &Video::read>,
        &invoke<Video, writeControlTransferRequest, &Video::write>,
        &invoke<Video, writeBulkTransferRequest, &Video::write>,
        &invoke<Video, pauseStreamingRequest, &Video::pauseStreaming>,
        &invoke<Video, resumeStreamingRequest, &Video::resumeStreaming>,
        &invoke<Video, setDeviceRegionOfInterestRequest, &Video::setRegionOfInterest>,
        &invoke<Video, setOutputFormatRequest, &Video::setOutputFormat>,
};

static_assert(operations.size() == RequestType_OutputFormat + 1);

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
    // The next object left behind with a stuck back end; guarded by the singleton's lock.
    AVDeviceProxyThread* nextAbandoned = nullptr;
};

namespace {

// Objects left behind by shutDown, linked through their private parts; guarded by the singleton's lock. A
// plain pointer, so that nothing is destroyed at process exit while such a thread may still run.
AVDeviceProxyThread* abandonedThreads = nullptr;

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
    // A thread that ends after the last instance() or release() would otherwise never be joined.
    static bool reclaimedAtExit = false;
    if (!reclaimedAtExit) {
        reclaimedAtExit = true;
        std::atexit(reclaimAtExit);
    }
}

void AVDeviceProxyThread::reclaimAtExit()
{
    Utils::Threading::AutoLock lock(singleton().lock());
    reclaimAbandoned();
}

void AVDeviceProxyThread::reclaimAbandoned()
{
    AVDeviceProxyThread** link = &abandonedThreads;
    while (*link) {
        AVDeviceProxyThread* thread = *link;
        if (!thread->d->loopEnded.load()) {
            link = &thread->d->nextAbandoned;
            continue;
        }
        *link = thread->d->nextAbandoned;
        delete thread;
    }
}

void AVDeviceProxyThread::processRequest(deviceRequest* request, unsigned long timeout)
{
    const RequestType type = request->type();
    const Utils::SmartPtr<deviceRequest> reference = hold(request);
    {
        Utils::Threading::AutoLock lock(d->mutex);
        if (d->rejecting)
            throw Plugin::IOPluginException(rejectedMessage(type));
        if (type == RequestType_NONE)
            d->rejecting = true;
    }
    request->setTimeout(timeout);
    d->queue.push(request);

    // The turn: no limit while the thread makes progress.
    while (request->waitStartOfIO(turnPollInterval) != 0) {
        if (!isStuck())
            continue;
        if (type != RequestType_NONE && d->queue.remove(request))
            throw Plugin::TimeoutPluginException(timeoutMessage(type));
        if (type == RequestType_NONE) {
            // The stop request stays queued, so that the loop still ends once the back end returns.
            Utils::Threading::AutoLock lock(d->mutex);
            d->keptAfterTimeout.push_back(reference);
            throw Plugin::TimeoutPluginException(timeoutMessage(type));
        }
        // The thread has just taken it; its start of I/O follows at once.
    }

    if (request->waitAck(timeout, false) < 0) {
        // The request stays alive for the thread through its own reference, and every result it writes goes
        // into the request, so giving up here never exposes the caller's memory.
        if (request->cancelIO() && request->waitAck(timeout, false) < 0)
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "processRequest: % not completed after its cancellation",
                            RequestType_toString(type));
        throw Plugin::TimeoutPluginException(timeoutMessage(type));
    }
    if (request->failed()) {
        const auto [kind, message] = request->getFailure();
        // A kind outside the known range is still a failure: kv_throw raises it as a PluginException.
        Plugin::kv_throw(Plugin::PluginException(kind, message));
    }
}

void AVDeviceProxyThread::executeRequest(deviceRequest* request)
{
    const auto index = static_cast<int64_t>(request->type());
    if (index < 0 || index >= static_cast<int64_t>(operations.size()))
        return;
    const Operation operation = operations[static_cast<std::size_t>(index)];
    if (!operation)
        return;
    try {
        operation(request);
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
    try {
        processRequest(stop.get(), defaultTimeout);
        d->stopAcknowledged = true;
    } catch (const Plugin::PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "AVDeviceProxyThread: stop request failed: %",
                        failure.message());
    }
    return d->stopAcknowledged;
}

} // namespace Kestravion::IO
