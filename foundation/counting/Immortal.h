// A process-wide object that is built on first use of its holder and never destroyed.
#pragma once

#include "foundation/threads/ThreadSafety.h"

#include <new>
#include <utility>

namespace Kestravion::Utils {

// Holds a T that is never destroyed, not even by the static destructors at process exit. Locks and tables
// that threads may still use while the process exits (a thread left behind with a stuck back end, for
// instance) are kept in one, so that no thread can reach a destroyed object. Converts to T& so that it can
// be handed to the scoped guards directly: Threading::AutoLock guard(s_lock). The conversion names get() as
// the lock it returns, so members of a held lock are annotated GUARDED_BY(s_lock.get()).
template <typename T>
class Immortal
{
public:
    template <typename... Args>
    explicit Immortal(Args&&... args)
    {
        new (m_storage) T(std::forward<Args>(args)...);
    }
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
    operator T&() KESTRAVION_RETURN_CAPABILITY(get()) { return get(); }
    T* operator->() { return &get(); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

} // namespace Kestravion::Utils
