// The table of enabled events of one implementation object, shared with its contexts' weak references.
#include "remote/EnabledEventTable.h"

#include <Kestravion/ExceptionFactory.h>

#include "remote/ContextImpl.h"

namespace Kestravion {

namespace {
// Room for the event kinds and the contexts one object meets before a table grows.
constexpr std::size_t eventTableBuckets = 10;
} // namespace

// Two registrations are equal only when context, set and table all match. The set tells apart one
// context's registrations for different events: enabled for events 3 and 5, it has two that differ
// in that pointer alone, and disabling 3 must leave the one for 5.
bool EnabledEventTable::WeakReferenceInfo::operator==(const WeakReferenceInfo& other) const
{
    return context == other.context && set == other.set && table.get() == other.table.get();
}

// The number sets the initial buckets, not entries: the table starts without sets.
EnabledEventTable::EnabledEventTable()
    : m_sets(eventTableBuckets)
{}

void EnabledEventTable::enableEvent(std::int32_t eventID, ContextImpl* context, bool enable)
{
    Utils::Threading::AutoLock lock(m_lock);
    ContextSet& contexts = eventContexts(eventID);
    if (enable) {
        if (contexts.contains(context))
            throw PArgumentException::create("eventID", "event is already enabled for the provided context");
        Utils::Refcounted* counted = context;
        // The entry goes in before the weak reference is added, so a failed insertion leaves no
        // weak reference to withdraw. If adding it fails, the entry is erased again.
        contexts.emplace(context, counted);
        try {
            counted->addWeakReference<EnabledEventTable, WeakReferenceInfo>(
                    this, &EnabledEventTable::onContextDestroyed, registration(context, contexts));
        } catch (...) {
            contexts.erase(context);
            throw;
        }
    } else {
        if (!contexts.contains(context))
            throw PArgumentException::create("eventID", "event is not enabled for the provided context");
        // The rebuilt registration equals the one stored at enabling, since it names the same
        // context, set and table.
        context->removeWeakReference<EnabledEventTable, WeakReferenceInfo>(
                this, &EnabledEventTable::onContextDestroyed, registration(context, contexts));
        contexts.erase(context);
    }
}

bool EnabledEventTable::isEventEnabled(std::int32_t eventID, ContextImpl* context)
{
    Utils::Threading::AutoLock lock(m_lock);
    return eventContexts(eventID).contains(context);
}

// The list is a copy in no particular order, so the caller can walk it without m_lock.
std::vector<ContextImpl*> EnabledEventTable::getEventContexts(std::int32_t eventID)
{
    Utils::Threading::AutoLock lock(m_lock);
    std::vector<ContextImpl*> contexts;
    for (const auto& entry : eventContexts(eventID))
        contexts.push_back(entry.first);
    return contexts;
}

void EnabledEventTable::withdrawAll()
{
    // A context still in a set has not finished its notification of this table (which waits for m_lock),
    // so it is still alive here.
    Utils::Threading::AutoLock lock(m_lock);
    for (auto& [eventID, contexts] : m_sets) {
        for (const auto& [context, counted] : contexts) {
            counted->removeWeakReference<EnabledEventTable, WeakReferenceInfo>(
                    this, &EnabledEventTable::onContextDestroyed, registration(context, contexts));
        }
        contexts.clear();
    }
}

void EnabledEventTable::onContextDestroyed(Utils::Refcounted*, WeakReferenceInfo info)
{
    Utils::Threading::AutoLock lock(m_lock);
    // Erasing uses the pointer only as a key and does nothing when withdrawAll() has already
    // emptied the set. The by-value info outlives the lock, so its reference keeps the table, and
    // m_lock in it, alive until the unlock.
    info.set->erase(info.context);
}

EnabledEventTable::ContextSet& EnabledEventTable::eventContexts(std::int32_t eventID)
{
    const auto found = m_sets.find(eventID);
    if (found != m_sets.end())
        return found->second;
    // Even a mere query adds an empty set for a new id. References to the map's elements survive
    // its growth, so the stored set pointers stay good.
    return m_sets.try_emplace(eventID, eventTableBuckets).first->second;
}

EnabledEventTable::WeakReferenceInfo EnabledEventTable::registration(ContextImpl* context, ContextSet& set)
{
    // The reference taken here is the one the registration's SmartPtr holds.
    incref();
    return {context, &set, Utils::SmartPtr<EnabledEventTable>(this)};
}

} // namespace Kestravion
