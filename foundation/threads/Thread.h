// A worker thread that runs a Runnable once, or again and again, between a start and a stop.
#pragma once

#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/Signal.h"
#include "foundation/threads/ThreadBase.h"

#include <optional>
#include <string>

namespace Kestravion::Utils::Threading {

class Runnable;

// The worker exists from construction and waits for start(). start(false) calls the runnable's enter(),
// run(data) and leave() again as soon as run returns, until stop(); start(true) runs it once and ends the
// worker. After exit() (also called by the destructor) start, stop and wait do nothing and the worker ends.
//
// The control operations are for threads other than the worker; the runnable is not owned and must outlive
// the Thread. The flags are guarded by m_mutex, which is held while the runnable's exit() is called;
// signal waits happen with it released.
class Thread : public ThreadBase
{
public:
    Thread(Runnable* runnable, void* data, const char* name);
    virtual ~Thread();

    // Returns once the runnable has entered its run; does nothing when started already or exiting.
    virtual void start(bool once);
    // Asks the runnable to exit; with wait true, returns once its run has returned.
    virtual void stop(bool wait);
    // Returns once the current run has returned.
    virtual void wait();
    // Ends the worker for good, waiting for a run in progress to return.
    virtual void exit();
    virtual bool exitRequested() const;
    // The name is kept here only; it is not given to the operating system.
    virtual void setName(const char* name);
    virtual const char* getName() const;

    // The body of the worker thread; argument is the Thread.
    static void execute(void* argument);

private:
    // Marks the worker as ended and releases anyone waiting for it to enter or stop.
    void workerEnding();

    Runnable* m_runnable;
    void* m_data;
    bool m_exitRequested KESTRAVION_GUARDED_BY(m_mutex) = false;
    bool m_started KESTRAVION_GUARDED_BY(m_mutex) = false;
    bool m_active KESTRAVION_GUARDED_BY(m_mutex) = false;
    bool m_once KESTRAVION_GUARDED_BY(m_mutex) = false;
    // Set once execute() has returned for good: no stopped signal will come any more, so nobody may wait
    // for one (a run-once thread whose stopped signal was already consumed by wait()).
    bool m_workerEnded KESTRAVION_GUARDED_BY(m_mutex) = false;
    mutable RecursiveMutex m_mutex;
    Signal m_start;
    Signal m_entered;
    Signal m_stopped;
    std::optional<std::string> m_name KESTRAVION_GUARDED_BY(m_mutex);
};

} // namespace Kestravion::Utils::Threading
