// Re-entrant mutex: a hold count and an owner thread kept under a POSIX mutex, waited for on a condition
// variable.
#include "foundation/threads/RecursiveMutex.h"

#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>

namespace Kestravion::Utils::Threading {

struct RecursiveMutex::Private
{
    int count = 0;
    pthread_t owner{}; // meaningful only while count is above 0
    int waiters = 0;   // threads parked on released; a release with none skips the wake-up
    pthread_mutex_t mutex;
    pthread_cond_t released;
};

RecursiveMutex::RecursiveMutex()
    : d(std::make_unique<Private>())
{
    if (pthread_mutex_init(&d->mutex, nullptr) != 0 || pthread_cond_init(&d->released, nullptr) != 0)
        std::abort();
}

RecursiveMutex::~RecursiveMutex()
{
    const int result = pthread_cond_destroy(&d->released);
    if (result == EBUSY) {
        // A waiter is still parked on the condition: let it go before the mutex disappears.
        if (pthread_mutex_trylock(&d->mutex) != 0)
            std::abort();
        pthread_cond_signal(&d->released);
        pthread_mutex_unlock(&d->mutex);
        sched_yield();
    } else if (result != 0) {
        std::abort();
    }
    if (pthread_mutex_destroy(&d->mutex) == EBUSY) {
        if (pthread_mutex_unlock(&d->mutex) != 0)
            std::abort();
        pthread_mutex_destroy(&d->mutex);
    }
}

void RecursiveMutex::acquire()
{
    const pthread_t self = pthread_self();
    pthread_mutex_lock(&d->mutex);
    if (d->count > 0 && pthread_equal(d->owner, self)) {
        ++d->count;
    } else {
        while (d->count != 0) {
            ++d->waiters;
            pthread_cond_wait(&d->released, &d->mutex);
            --d->waiters;
        }
        d->count = 1;
        d->owner = self;
    }
    pthread_mutex_unlock(&d->mutex);
}

void RecursiveMutex::release()
{
    pthread_mutex_lock(&d->mutex);
    if (--d->count == 0) {
        d->owner = pthread_t{};
        if (d->waiters > 0)
            pthread_cond_signal(&d->released);
    }
    pthread_mutex_unlock(&d->mutex);
}

} // namespace Kestravion::Utils::Threading
