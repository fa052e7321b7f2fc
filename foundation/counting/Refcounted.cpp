// Intrusive atomic reference counting and the death notification of weak references.
#include "foundation/counting/Refcounted.h"

namespace Kestravion::Utils {

Refcounted::WeakReference::~WeakReference() = default;

Refcounted::Refcounted() = default;

Refcounted::Refcounted(const Refcounted&)
    : Refcounted()
{}

Refcounted& Refcounted::operator=(const Refcounted&)
{
    return *this;
}

Refcounted::~Refcounted()
{
    // The list is taken out whole, so that an observer that removes a registration of this dying object
    // from its notify() finds nothing left to remove instead of deleting an entry still being walked.
    WeakReferenceList dying;
    {
        Threading::AutoLock lock(m_listLock);
        dying.swap(m_weakReferences);
    }
    for (const auto& reference : dying)
        reference->notify(this);
}

void Refcounted::incref()
{
    m_count.fetch_add(1, std::memory_order_relaxed);
}

void Refcounted::decref()
{
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool Refcounted::tryIncref()
{
    std::int32_t count = m_count.load(std::memory_order_seq_cst);
    while (count != 0) {
        if (m_count.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst))
            return true;
    }
    return false;
}

bool Refcounted::decrefIfLastRef()
{
    std::int32_t expected = 1;
    if (!m_count.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        return false;
    delete this;
    return true;
}

bool Refcounted::decrefUnlessLast()
{
    std::int32_t count = m_count.load(std::memory_order_relaxed);
    while (count > 1) {
        if (m_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                          std::memory_order_relaxed))
            return true;
    }
    return false;
}

bool Refcounted::diesReferenced() const
{
    return m_count.load(std::memory_order_acquire) > 0;
}

Refcounted::WeakReferenceList::iterator Refcounted::findWeakReference(const WeakReference* probe)
{
    for (auto position = m_weakReferences.begin(); position != m_weakReferences.end(); ++position) {
        if (**position == *probe)
            return position;
    }
    return m_weakReferences.end();
}

} // namespace Kestravion::Utils
