// The viewer's intrusive reference count: devices, nodes and buffers are shared by the session's lists, the
// tree, the panels and the windows that show them.
#pragma once

#include "foundation/threads/Mutex.h"

#include <utility>

// Created with one reference, which belongs to whoever made it; the last unref deletes the object.
// Threads: ref and unref may be called from any thread; the count is guarded by the object's own lock.
class RefCounted
{
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    // The one way to make a counted item: its first reference goes to the caller.
    template <typename T, typename... Args>
    static T* create(Args&&... args)
    {
        return new T(std::forward<Args>(args)...);
    }

    void ref();
    void unref();
    int getRefCount();

protected:
    virtual ~RefCounted() = default;

private:
    Kestravion::Utils::Threading::Mutex m_mutex;
    int m_refCount KESTRAVION_GUARDED_BY(m_mutex) = 1;
};
