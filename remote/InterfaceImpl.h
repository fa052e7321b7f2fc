// Kestravion::InterfaceImpl: the base of every implementation object, with its table of enabled events.
#pragma once

#include "foundation/Mutex.h"
#include "foundation/Refcounted.h"
#include "remote/InstanceBase.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Kestravion {

class ContextImpl;

// The objects that do the work, in the server program or in a process with a standalone context. Each is
// counted (the last decref() destroys it) and is reached by handles of this process and by the registries
// of client contexts, which hold one reference while their client holds any (ContextImpl).
//
// For each event id the object keeps the set of contexts that enabled the event on it; the raising side
// delivers to those contexts only. Each enabled context carries a weak reference back, so a dying context
// leaves every set, and a dying object withdraws its weak references. Lock order: m_enabledEventsLock,
// then a context's weak-reference lock; never the other way round.
class InterfaceImpl : public KVR::InstanceBase, public Utils::Refcounted
{
public:
    // The data of one enable registration, carried by the context's weak reference.
    using ContextSet = std::unordered_set<ContextImpl*>;
    struct EnableEventWeakReferenceInfo
    {
        ContextImpl* context;
        ContextSet* set;
        bool operator==(const EnableEventWeakReferenceInfo& other) const = default;
    };

    InterfaceImpl();
    // Leaves the registry of every live context (telling their clients) and withdraws the weak references
    // of the contexts that enabled events on it.
    ~InterfaceImpl() override;

    std::int32_t typeID() const override;
    void incref() override;
    void decref() override;
    Type getType() const override;

    // Enables (enable true) or disables an event of this object for a context. Enabling twice, or
    // disabling what is not enabled, raises ArgumentException (parameter "eventID") and changes nothing.
    // Any thread.
    void enableEvent(std::int32_t eventID, ContextImpl* context, bool enable);
    // Whether the context enabled the event on this object. Any thread.
    bool isEventEnabled(std::int32_t eventID, ContextImpl* context);
    // The contexts that enabled the event, without references taken. Any thread.
    std::vector<ContextImpl*> getEventContexts(std::int32_t eventID);

private:
    // Called by a dying context's weak reference: the context leaves the set.
    void onContextDestroyed(Utils::Refcounted* dying, EnableEventWeakReferenceInfo info);
    // The set of an event id, made empty on first use. The caller holds m_enabledEventsLock.
    ContextSet& eventContexts(std::int32_t eventID) KESTRAVION_REQUIRES(m_enabledEventsLock);

    // Sets are never erased before the object dies, so the weak references may point at them.
    std::unordered_map<std::int32_t, ContextSet> m_enabledEvents KESTRAVION_GUARDED_BY(m_enabledEventsLock);
    Utils::Threading::Mutex m_enabledEventsLock;
};

} // namespace Kestravion
