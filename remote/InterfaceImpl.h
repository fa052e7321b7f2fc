// Kestravion::InterfaceImpl: the base of every implementation object, with its table of enabled events.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "remote/EnabledEventTable.h"
#include "remote/InstanceBase.h"

#include <cstdint>
#include <vector>

namespace Kestravion {

class ContextImpl;

// The objects that do the work, in the server program or in a process with a standalone context. Each is
// counted (the last decref() destroys it) and is reached by handles of this process and by the registries
// of client contexts, which hold one reference while their client holds any (ContextImpl).
//
// For each event id the object keeps the set of contexts that enabled the event on it; the raising side
// delivers to those contexts only. The sets live in an EnabledEventTable that the contexts' weak
// references share, so that a context and the object may die at the same moment.
class InterfaceImpl : public KVR::InstanceBase, public Utils::Refcounted
{
public:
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
    const Utils::SmartPtr<EnabledEventTable> m_enabledEvents;
};

} // namespace Kestravion
