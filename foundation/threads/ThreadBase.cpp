// The raw thread object over POSIX threads: start-up handshake, suspension, join, detach, sleep, names.
#include "foundation/threads/ThreadBase.h"

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/Signal.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <system_error>
#include <unistd.h>

namespace Kestravion::Utils::Threading {

namespace {

// The ThreadBase whose thread is the calling thread, so that suspend() can find its own state.
thread_local ThreadBase* currentThreadBase = nullptr;

} // namespace

struct ThreadBase::Private
{
    bool joinable = false; // owner thread only
    pthread_t handle{};
    RecursiveMutex stateMutex;
    Condition stateChanged{&stateMutex}; // the suspended thread waits here for resume()
    Signal published;                    // the new thread has left state 0
};

ThreadBase::ThreadBase(EntryFunction entry, void* argument, bool startSuspended)
    : m_entry(entry)
    , m_argument(argument)
    , m_startSuspended(startSuspended)
    , d(std::make_unique<Private>())
{
    const int result = pthread_create(&d->handle, nullptr, &ThreadBase::threadEntry, this);
    if (result != 0)
        throw USystemException(
                std::string(Format("cannot create thread: %") % std::system_category().message(result)));
    d->joinable = true;
    while (getState() == Created)
        d->published.wait();
}

ThreadBase::~ThreadBase()
{
    RecursiveAutoLock lock(d->stateMutex);
    if (m_state != Finished)
        std::abort();
}

void* ThreadBase::threadEntry(void* self)
{
    auto* thread = static_cast<ThreadBase*>(self);
    currentThreadBase = thread;

    Condition& stateChanged = thread->d->stateChanged;
    stateChanged.lock();
    if (thread->m_startSuspended) {
        thread->m_state = Suspended;
        thread->d->published.set();
        while (thread->m_state != Running)
            stateChanged.wait();
    } else {
        thread->m_state = Running;
        thread->d->published.set();
    }
    stateChanged.unlock();

    thread->m_entry(thread->m_argument);

    RecursiveAutoLock lock(thread->d->stateMutex);
    thread->m_state = Finished;
    return nullptr;
}

void ThreadBase::join()
{
    if (!d->joinable)
        return;
    if (pthread_join(d->handle, nullptr) != 0)
        std::abort();
    d->joinable = false;
}

void ThreadBase::detach()
{
    if (!d->joinable)
        return;
    if (pthread_detach(d->handle) != 0)
        std::abort();
    d->joinable = false;
}

int ThreadBase::getState() const
{
    RecursiveAutoLock lock(d->stateMutex);
    return m_state;
}

void ThreadBase::resume()
{
    // Only a suspended thread is woken: marking a finished thread running would make its destruction abort.
    d->stateChanged.lock();
    if (m_state == Suspended) {
        m_state = Running;
        d->stateChanged.notify(false);
    }
    d->stateChanged.unlock();
}

void ThreadBase::suspend()
{
    ThreadBase* self = currentThreadBase;
    if (!self)
        return;
    Condition& stateChanged = self->d->stateChanged;
    stateChanged.lock();
    if (self->m_state != Suspended) {
        self->m_state = Suspended;
        while (self->m_state != Running)
            stateChanged.wait();
    }
    stateChanged.unlock();
}

void ThreadBase::sleep(unsigned long ms)
{
    if (ms == 0) {
        sched_yield();
        return;
    }
    // An absolute end on the monotonic clock: a signal handled meanwhile cuts the sleep short, and the
    // sleep goes on to the same end instead of ending early.
    const timespec end = Clock::deadlineAfter(ms);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR)
        continue;
}

unsigned long ThreadBase::getCurrentThreadId()
{
    return static_cast<unsigned long>(gettid());
}

void ThreadBase::setDebuggerThreadName(const char* name)
{
    if (!name)
        return;
    if (prctl(PR_SET_NAME, name) != 0) {
        const int error = errno;
        writeLog(ZQ_LOG_WARNING, "Could not set '%' thread name: %", name,
                 std::system_category().message(error));
    }
}

} // namespace Kestravion::Utils::Threading
