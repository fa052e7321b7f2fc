// The holder of one of the viewer's process singletons: built on first use, destroyed on request, each
// under a lock of its own.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <memory>

// Keep one at namespace scope per singleton class. Threads: any; get, exists and destroy serialise on the
// holder's lock, which is held while the object is built and while it is destroyed.
template <typename T>
class ViewerSingleton
{
public:
    // The object, built by make() (a std::unique_ptr<T>) when there is none; an exception of make leaves
    // none and passes on.
    template <typename Make>
    T* get(Make make)
    {
        Kestravion::Utils::Threading::AutoLock lock(m_mutex);
        if (!m_object)
            m_object = make();
        return m_object.get();
    }

    bool exists()
    {
        Kestravion::Utils::Threading::AutoLock lock(m_mutex);
        return m_object != nullptr;
    }

    void destroy()
    {
        Kestravion::Utils::Threading::AutoLock lock(m_mutex);
        m_object.reset();
    }

private:
    Kestravion::Utils::Threading::Mutex m_mutex;
    std::unique_ptr<T> m_object KESTRAVION_GUARDED_BY(m_mutex);
};
