// Plain mutex over a POSIX mutex with default attributes.
#include "foundation/threads/Mutex.h"

#include <cerrno>
#include <cstdlib>
#include <pthread.h>

namespace Kestravion::Utils::Threading {

struct Mutex::Private
{
    pthread_mutex_t mutex;
};

Mutex::Mutex()
    : d(std::make_unique<Private>())
{
    // Nothing above this layer can recover from a missing mutex.
    if (pthread_mutex_init(&d->mutex, nullptr) != 0)
        std::abort();
}

Mutex::~Mutex()
{
    if (pthread_mutex_destroy(&d->mutex) == EBUSY) {
        if (pthread_mutex_unlock(&d->mutex) != 0)
            std::abort();
        pthread_mutex_destroy(&d->mutex);
    }
}

void Mutex::acquire()
{
    pthread_mutex_lock(&d->mutex);
}

void Mutex::release()
{
    pthread_mutex_unlock(&d->mutex);
}

} // namespace Kestravion::Utils::Threading
