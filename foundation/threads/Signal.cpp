// Auto-reset event over a POSIX mutex and a condition variable on the monotonic clock.
#include "foundation/threads/Signal.h"

#include "foundation/threads/Clock.h"

#include <cerrno>
#include <cstdlib>
#include <pthread.h>

namespace Kestravion::Utils::Threading {

struct Signal::Private
{
    pthread_cond_t cond;
    pthread_mutex_t mutex;
    bool flag = false; // guarded by mutex
};

Signal::Signal()
    : d(std::make_unique<Private>())
{
    pthread_condattr_t attributes;
    if (pthread_condattr_init(&attributes) != 0 ||
        pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) != 0 ||
        pthread_cond_init(&d->cond, &attributes) != 0 || pthread_mutex_init(&d->mutex, nullptr) != 0)
        std::abort();
    pthread_condattr_destroy(&attributes);
}

Signal::~Signal()
{
    pthread_cond_destroy(&d->cond);
    pthread_mutex_destroy(&d->mutex);
}

void Signal::set()
{
    pthread_mutex_lock(&d->mutex);
    d->flag = true;
    pthread_cond_signal(&d->cond);
    pthread_mutex_unlock(&d->mutex);
}

void Signal::wait()
{
    pthread_mutex_lock(&d->mutex);
    while (!d->flag)
        pthread_cond_wait(&d->cond, &d->mutex);
    d->flag = false;
    pthread_mutex_unlock(&d->mutex);
}

int Signal::timedWait(unsigned long ms)
{
    pthread_mutex_lock(&d->mutex);
    if (ms != 0) {
        const timespec deadline = Clock::deadlineAfter(ms);
        while (!d->flag) {
            if (pthread_cond_timedwait(&d->cond, &d->mutex, &deadline) == ETIMEDOUT)
                break;
        }
    }
    // A set() that raced the deadline still counts: dropping it would report a time-out for an event
    // that did happen.
    const int result = d->flag ? 0 : -1;
    d->flag = false;
    pthread_mutex_unlock(&d->mutex);
    return result;
}

bool Signal::isSet()
{
    pthread_mutex_lock(&d->mutex);
    const bool wasSet = d->flag;
    d->flag = false;
    pthread_mutex_unlock(&d->mutex);
    return wasSet;
}

} // namespace Kestravion::Utils::Threading
