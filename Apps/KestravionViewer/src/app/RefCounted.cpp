// The viewer's intrusive reference count.
#include "app/RefCounted.h"

using Kestravion::Utils::Threading::AutoLock;

void RefCounted::ref()
{
    AutoLock lock(m_mutex);
    ++m_refCount;
}

void RefCounted::unref()
{
    int left;
    {
        AutoLock lock(m_mutex);
        left = --m_refCount;
    }
    // Tested after the lock is released: the lock goes with the object.
    if (left == 0)
        delete this;
}

int RefCounted::getRefCount()
{
    AutoLock lock(m_mutex);
    return m_refCount;
}
