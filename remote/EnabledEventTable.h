// Kestravion::EnabledEventTable: which contexts enabled which event on one implementation object.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Kestravion {

class ContextImpl;

// Each enabled context carries a weak reference back, so that a dying context leaves every set. The table
// is counted apart from its object and each of those weak references holds it: a context dying at the
// moment the object dies may already have taken its weak references out for notification, where the
// object can no longer withdraw them, and its notification then reaches this table, still alive, instead
// of the freed object.
//
// Threads: any thread; m_lock guards the sets. Lock order: m_lock, then a context's weak-reference lock;
// a dying context notifies without holding its own.
class EnabledEventTable : public Utils::Refcounted
{
public:
    // Each enabled context with its counted part, found while the context was whole: once its destruction
    // has begun, its virtual base can no longer be reached through the context's own pointer.
    using ContextSet = std::unordered_map<ContextImpl*, Utils::Refcounted*>;
    // The data of one enable registration, carried by the context's weak reference.
    struct WeakReferenceInfo
    {
        ContextImpl* context;
        ContextSet* set;
        Utils::SmartPtr<EnabledEventTable> table;
        bool operator==(const WeakReferenceInfo& other) const;
    };

    EnabledEventTable();

    // Enabling twice, or disabling what is not enabled, raises ArgumentException (parameter "eventID") and
    // changes nothing.
    void enableEvent(std::int32_t eventID, ContextImpl* context, bool enable);
    bool isEventEnabled(std::int32_t eventID, ContextImpl* context);
    // Without references taken on the contexts.
    std::vector<ContextImpl*> getEventContexts(std::int32_t eventID);
    // The object dies: every context's weak reference is withdrawn and every set emptied. A context whose
    // notification is already under way finds nothing left to erase.
    void withdrawAll();

private:
    // Called by a dying context's weak reference: the context leaves the set.
    void onContextDestroyed(Utils::Refcounted* dying, WeakReferenceInfo info);
    // The set of an event id, made empty on first use. The caller holds m_lock.
    ContextSet& eventContexts(std::int32_t eventID) KESTRAVION_REQUIRES(m_lock);
    // The registration of a context in a set, as its weak reference carries it.
    WeakReferenceInfo registration(ContextImpl* context, ContextSet& set);

    // Sets are never erased while the table lives, so the weak references may point at them.
    std::unordered_map<std::int32_t, ContextSet> m_sets KESTRAVION_GUARDED_BY(m_lock);
    Utils::Threading::Mutex m_lock;
};

} // namespace Kestravion
