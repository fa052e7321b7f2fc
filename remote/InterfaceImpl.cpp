// The base of every implementation object: reference counting, registry exit and enabled events.
#include "remote/InterfaceImpl.h"

#include <Kestravion/Interface.h>

#include "remote/ClassTable.h"
#include "remote/ContextImpl.h"

namespace Kestravion {

InterfaceImpl::InterfaceImpl()
    : m_enabledEvents(new EnabledEventTable)
{}

InterfaceImpl::~InterfaceImpl()
{
    for (ContextImpl* context : ContextImpl::getContexts()) {
        context->removeObject(this);
        context->decref();
    }
    m_enabledEvents->withdrawAll();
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
    m_enabledEvents->enableEvent(eventID, context, enable);
}

bool InterfaceImpl::isEventEnabled(std::int32_t eventID, ContextImpl* context)
{
    return m_enabledEvents->isEventEnabled(eventID, context);
}

std::vector<ContextImpl*> InterfaceImpl::getEventContexts(std::int32_t eventID)
{
    return m_enabledEvents->getEventContexts(eventID);
}

} // namespace Kestravion
