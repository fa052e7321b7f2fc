// Intrusive atomic reference counting, with weak references that are told when the object dies.
#pragma once

#include "foundation/threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Kestravion::Utils {

// Base of every object handed between components, plug-ins or threads. A new object holds one reference,
// its creator's; the decref() that drops the count to 0 deletes it through the virtual destructor. Any
// thread may take and drop references without a lock. incref() and decref() are virtual so that a derived
// class (a plug-in library record, a plug-in object) can move other counts along with the object's.
class Refcounted
{
public:
    // An observer of a Refcounted object, told once when the object dies.
    class WeakReference
    {
    public:
        virtual ~WeakReference();
        // dying: only its Refcounted part is still alive; use it to identify the object, never call into it.
        virtual void notify(Refcounted* dying) = 0;
        // Whether both stand for the same registration.
        virtual bool equals(const WeakReference* other) const = 0;

        bool operator==(const WeakReference& other) const { return equals(&other); }
        bool operator!=(const WeakReference& other) const { return !equals(&other); }
    };

    // Calls (target->*method)(dying, info) when the object dies.
    template <typename T, typename Info>
    class MethodWeakReference : public WeakReference
    {
    public:
        using Method = void (T::*)(Refcounted*, Info);

        MethodWeakReference(T* target, Method method, const Info& info)
            : m_target(target)
            , m_method(method)
            , m_info(info)
        {}

        void notify(Refcounted* dying) override { (m_target->*m_method)(dying, m_info); }

        bool equals(const WeakReference* other) const override
        {
            if (!other || typeid(*other) != typeid(*this))
                return false;
            const auto* same = static_cast<const MethodWeakReference*>(other);
            return same->m_target == m_target && same->m_method == m_method && same->m_info == m_info;
        }

    private:
        T* m_target;
        Method m_method;
        Info m_info;
    };

    Refcounted();
    // A copy is a new object: count 1 and no weak references; assignment leaves both alone.
    Refcounted(const Refcounted& other);
    Refcounted& operator=(const Refcounted& other);

    virtual void incref();
    virtual void decref();
    // Notifies the weak references in registration order, then deletes them.
    virtual ~Refcounted();

    // Takes a reference unless the count has already reached 0 (the object is on its way out).
    bool tryIncref();
    // Deletes the object when the caller's reference is the only one; otherwise changes nothing.
    bool decrefIfLastRef();
    // Drops the caller's reference unless it is the only one; false, and nothing changed, when it is.
    bool decrefUnlessLast();

    // Registers an observer; registering the same triple twice gives two notifications.
    template <typename T, typename Info>
    void addWeakReference(std::type_identity_t<T>* target, void (T::*method)(Refcounted*, Info),
                          const std::type_identity_t<Info>& info);
    // Drops the first registration equal to the triple; nothing when there is none.
    template <typename T, typename Info>
    void removeWeakReference(std::type_identity_t<T>* target, void (T::*method)(Refcounted*, Info),
                             const std::type_identity_t<Info>& info);

protected:
    // For a destructor: whether the object dies with references still counted (one on the stack, one whose
    // constructor failed, one deleted directly) rather than through the decref() of its last reference.
    bool diesReferenced() const;

private:
    using WeakReferenceList = std::vector<std::unique_ptr<WeakReference>>;

    // The first registered weak reference equal to the probe, or the end of the list. The caller holds
    // m_listLock.
    WeakReferenceList::iterator findWeakReference(const WeakReference* probe) KESTRAVION_REQUIRES(m_listLock);

    std::atomic<std::int32_t> m_count{1};
    WeakReferenceList m_weakReferences KESTRAVION_GUARDED_BY(m_listLock);
    Threading::Mutex m_listLock;
};

template <typename T, typename Info>
void Refcounted::addWeakReference(std::type_identity_t<T>* target, void (T::*method)(Refcounted*, Info),
                                  const std::type_identity_t<Info>& info)
{
    auto reference = std::make_unique<MethodWeakReference<T, Info>>(target, method, info);
    Threading::AutoLock lock(m_listLock);
    m_weakReferences.push_back(std::move(reference));
}

template <typename T, typename Info>
void Refcounted::removeWeakReference(std::type_identity_t<T>* target, void (T::*method)(Refcounted*, Info),
                                     const std::type_identity_t<Info>& info)
{
    const MethodWeakReference<T, Info> probe(target, method, info);
    std::unique_ptr<WeakReference> removed; // deleted after the lock is released
    Threading::AutoLock lock(m_listLock);
    const auto position = findWeakReference(&probe);
    if (position != m_weakReferences.end()) {
        removed = std::move(*position);
        m_weakReferences.erase(position);
    }
}

} // namespace Kestravion::Utils
