// Condition variable bound to either kind of mutex, on the monotonic clock.
#include "foundation/threads/Condition.h"

#include "foundation/threads/Clock.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/RecursiveMutex.h"

#include <cerrno>
#include <cstdlib>
#include <pthread.h>

namespace Kestravion::Utils::Threading {

struct Condition::Private
{
    pthread_cond_t cond;
    Mutex* mutex = nullptr;
    RecursiveMutex* recursiveMutex = nullptr;
    pthread_mutex_t internal;

    Private()
    {
        pthread_condattr_t attributes;
        if (pthread_condattr_init(&attributes) != 0 ||
            pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) != 0 ||
            pthread_cond_init(&cond, &attributes) != 0 || pthread_mutex_init(&internal, nullptr) != 0)
            std::abort();
        pthread_condattr_destroy(&attributes);
    }
};

Condition::Condition(Mutex* mutex)
    : d(std::make_unique<Private>())
{
    d->mutex = mutex;
}

Condition::Condition(RecursiveMutex* mutex)
    : d(std::make_unique<Private>())
{
    d->recursiveMutex = mutex;
}

Condition::~Condition()
{
    pthread_cond_destroy(&d->cond);
    if (pthread_mutex_destroy(&d->internal) == EBUSY) {
        pthread_mutex_unlock(&d->internal);
        pthread_mutex_destroy(&d->internal);
    }
}

void Condition::acquireBound()
{
    if (d->mutex)
        d->mutex->acquire();
    else
        d->recursiveMutex->acquire();
}

void Condition::releaseBound()
{
    if (d->mutex)
        d->mutex->release();
    else
        d->recursiveMutex->release();
}

void Condition::lock()
{
    pthread_mutex_lock(&d->internal);
    acquireBound();
}

void Condition::unlock()
{
    releaseBound();
    pthread_mutex_unlock(&d->internal);
}

void Condition::wait()
{
    releaseBound();
    pthread_cond_wait(&d->cond, &d->internal);
    acquireBound();
}

int Condition::timedWait(unsigned long ms)
{
    const timespec deadline = Clock::deadlineAfter(ms);
    releaseBound();
    const int result = pthread_cond_timedwait(&d->cond, &d->internal, &deadline);
    acquireBound();
    return result == ETIMEDOUT ? -1 : 0;
}

void Condition::notify(bool withLock)
{
    if (withLock) {
        pthread_mutex_lock(&d->internal);
        pthread_cond_signal(&d->cond);
        pthread_mutex_unlock(&d->internal);
    } else {
        pthread_cond_signal(&d->cond);
    }
}

void Condition::notifyAll()
{
    pthread_mutex_lock(&d->internal);
    pthread_cond_broadcast(&d->cond);
    pthread_mutex_unlock(&d->internal);
}

} // namespace Kestravion::Utils::Threading
