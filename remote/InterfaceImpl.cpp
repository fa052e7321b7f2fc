// The base of every implementation object: reference counting, registry exit and enabled events.
#include "remote/InterfaceImpl.h"

#include <Kestravion/ExceptionFactory.h>
#include <Kestravion/Interface.h>

#include "remote/ClassTable.h"
#include "remote/ContextImpl.h"

namespace Kestravion {

namespace {
// Room for the event kinds and the contexts one object meets before a table grows.
constexpr std::size_t initialBuckets = 10;
} // namespace

InterfaceImpl::InterfaceImpl()
    : m_enabledEvents(initialBuckets)
{}

InterfaceImpl::~InterfaceImpl()
{
    for (ContextImpl* context : ContextImpl::getContexts()) {
        context->removeObject(this);
        context->decref();
    }
    Utils::Threading::AutoLock lock(m_enabledEventsLock);
    for (auto& [eventID, contexts] : m_enabledEvents) {
        for (ContextImpl* context : contexts) {
            context->removeWeakReference<InterfaceImpl, EnableEventWeakReferenceInfo>(
                    this, &InterfaceImpl::onContextDestroyed, {context, &contexts});
        }
    }
}

std::int32_t InterfaceImpl::typeID() const
{
    return typeIDOf<Interface>;
}

void InterfaceImpl::incref()
{
    Utils::Refcounted::incref();
}

void InterfaceImpl::decref()
{
    Utils::Refcounted::decref();
}

Type InterfaceImpl::getType() const
{
    return Interface::type();
}

void InterfaceImpl::enableEvent(std::int32_t eventID, ContextImpl* context, bool enable)
{
    Utils::Threading::AutoLock lock(m_enabledEventsLock);
    ContextSet& contexts = eventContexts(eventID);
    const EnableEventWeakReferenceInfo info{context, &contexts};
    if (enable) {
        if (contexts.contains(context))
            throw PArgumentException::create("eventID", "event is already enabled for the provided context");
        contexts.insert(context);
        try {
            context->addWeakReference<InterfaceImpl, EnableEventWeakReferenceInfo>(
                    this, &InterfaceImpl::onContextDestroyed, info);
        } catch (...) {
            contexts.erase(context);
            throw;
        }
    } else {
        if (!contexts.contains(context))
            throw PArgumentException::create("eventID", "event is not enabled for the provided context");
        context->removeWeakReference<InterfaceImpl, EnableEventWeakReferenceInfo>(
                this, &InterfaceImpl::onContextDestroyed, info);
        contexts.erase(context);
    }
}

bool InterfaceImpl::isEventEnabled(std::int32_t eventID, ContextImpl* context)
{
    Utils::Threading::AutoLock lock(m_enabledEventsLock);
    return eventContexts(eventID).contains(context);
}

std::vector<ContextImpl*> InterfaceImpl::getEventContexts(std::int32_t eventID)
{
    Utils::Threading::AutoLock lock(m_enabledEventsLock);
    const ContextSet& contexts = eventContexts(eventID);
    return std::vector<ContextImpl*>(contexts.begin(), contexts.end());
}

void InterfaceImpl::onContextDestroyed(Utils::Refcounted*, EnableEventWeakReferenceInfo info)
{
    Utils::Threading::AutoLock lock(m_enabledEventsLock);
    info.set->erase(info.context);
}

InterfaceImpl::ContextSet& InterfaceImpl::eventContexts(std::int32_t eventID)
{
    const auto found = m_enabledEvents.find(eventID);
    if (found != m_enabledEvents.end())
        return found->second;
    return m_enabledEvents.try_emplace(eventID, initialBuckets).first->second;
}

} // namespace Kestravion
