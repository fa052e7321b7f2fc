// The process-wide I/O request thread "AVDeviceProxyThread", which runs the requests of every back end one at
// a time, and the waits of the threads that post them.
#pragma once

#include "device-io/deviceRequest.h"
#include "foundation/counting/CountedSingleton.h"
#include "foundation/threads/Runnable.h"

#include <memory>
#include <optional>

namespace Kestravion::IO {

// A counted singleton: every proxified device proxy takes it with instance() and gives it back with
// release(); the first instance() starts the thread and the last release() stops it.
//
// Time-outs. A posted request waits for its turn as long as the thread makes progress, then at most the
// time-out for its own completion: the time-out measures the back end's work, not the queue. When the
// request times out the back end is asked to cancel it; when it accepts, the poster waits at most one more
// time-out for the completion. Either way the poster then gets Plugin::TimeoutPluginException
// "processRequest: I/O timeout: <type name>". A back end that runs one request for longer than
// stuckFactor times that request's time-out counts as stuck: requests still waiting for their turn then fail
// with the same time-out, without being run, and the last release() leaves the stuck thread behind instead
// of waiting for it.
//
// A failure of the back end comes back to the poster as a new exception of the same kind and message. Any
// other exception a back end throws becomes an I/O failure of its request.
//
// Threads: instance() and release() from any thread, serialised by the singleton's lock, which also guards
// the objects left behind. processRequest from any thread but the I/O request thread itself.
class AVDeviceProxyThread : public Utils::Threading::Runnable
{
public:
    // The time-out every caller in the system passes, in milliseconds.
    static constexpr unsigned long defaultTimeout = 2000;
    // A request running longer than this many of its own time-outs has overrun for good.
    static constexpr unsigned long stuckFactor = 5;

    // Counts one reference; builds the object and starts its thread when there was none.
    static AVDeviceProxyThread* instance();
    // Drops one reference; the last one stops the thread and destroys the object. One without a reference is
    // refused and logged.
    static void release();

    // Posts request and waits for it as described above: its failure, the time-out, or an I/O failure
    // "<type name>: I/O request rejected" once the thread is stopping; none when it succeeded. The caller
    // keeps its own reference on the request and drops it afterwards, whatever the outcome.
    std::optional<RequestFailure> postAndWait(deviceRequest* request, unsigned long timeout);
    // postAndWait, raising the failure as a new exception of its kind.
    void processRequest(deviceRequest* request, unsigned long timeout);
    // Runs the back-end slot of the request's type on the calling thread, passing the request, and records
    // any failure in the request: a plug-in exception with its kind and message, anything else as an I/O
    // failure. This is the one place where a back end's exception becomes a request's failure record. Types 0
    // and above 25 run nothing. Non-proxified proxies call it directly.
    static void executeRequest(deviceRequest* request);

    // The thread's loop; returns 0 once it has seen the stop request.
    int run(void* data) override;
    // Raises the exit request and posts the stop request (once); requests queued before it and not yet
    // started are failed as rejected.
    void exit() override;
    // Whether the request is posted and waits for its turn (tests).
    bool isWaiting(deviceRequest* request) const;

private:
    AVDeviceProxyThread();
    ~AVDeviceProxyThread() override;

    // Posts the stop request; true when the thread acknowledged it, so its loop ends at once.
    bool postStop();
    // Whether the request the thread is running has run for more than stuckFactor of its time-outs.
    bool isStuck() const;
    // Executes one request taken from the queue: start of I/O, the operation, completion.
    void serve(deviceRequest* request, bool reject);
    // Stops the thread and deletes the object, or, when the thread is stuck in a back end, leaves both
    // behind to be reclaimed once the back end returns. Called without the singleton's lock held.
    static void shutDown(AVDeviceProxyThread* thread);
    // Deletes the objects left behind whose thread has ended since, unless it was detached. Called with the
    // singleton's lock held.
    static void reclaimAbandoned();
    // Joins, at process exit, the abandoned threads that have ended by then, and detaches the others.
    static void reclaimAtExit();
    // Detaches the threads left behind: once the process exits nothing joins them, even when they end a
    // moment later. Their objects are never deleted, as such a thread may still use its own. Called with the
    // singleton's lock held.
    static void detachAbandoned();

    struct AVDeviceProxyThreadPrivate;
    std::unique_ptr<AVDeviceProxyThreadPrivate> d;

    static Utils::CountedSingleton<AVDeviceProxyThread>& singleton();
    // Only the singleton's last release destroys the object.
    friend struct std::default_delete<AVDeviceProxyThread>;
};

} // namespace Kestravion::IO
