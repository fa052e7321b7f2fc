// The handler list of one event and the enabling that follows it.
#include "events/EventPrivate.h"

#include "remote/Client.h"
#include "remote/ContextImpl.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/InstanceBase.h"
#include "remote/InterfaceImpl.h"

#include <algorithm>
#include <utility>

namespace Kestravion {

EventPrivate::EventPrivate(KVR::InstanceBase* owner, std::int32_t eventID, std::int32_t enableID)
    : m_owner(owner)
    , m_eventID(eventID)
    , m_enableID(enableID)
{}

// A raise still under way on this event would be a use of its owner after death: the slots go with it.
EventPrivate::~EventPrivate() = default;

void EventPrivate::connect(EventHandlerBase* handler)
{
    if (!handler)
        throw PArgumentException::create("handler", "handler is null");
    std::shared_ptr<Slot> slot;
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        for (const std::shared_ptr<Slot>& connected : m_slots) {
            // The connected object itself passed again stays where it is, deleted once by its slot.
            if (connected->handler.get() == handler)
                throw PArgumentException::create("handler", "handler already connected");
        }
        std::unique_ptr<EventHandlerBase> owned(handler);
        for (const std::shared_ptr<Slot>& connected : m_slots) {
            if (*connected->handler == *owned)
                throw PArgumentException::create("handler", "handler already connected");
        }
        slot = std::make_shared<Slot>();
        slot->handler = std::move(owned);
        m_slots.push_back(slot);
        m_wanted = true;
    }
    try {
        settle();
    } catch (...) {
        {
            Utils::Threading::RecursiveAutoLock lock(m_lock);
            takeOut(slot);
        }
        throw;
    }
}

void EventPrivate::disconnect(EventHandlerBase* handler)
{
    if (!handler)
        throw PArgumentException::create("handler", "handler is null");
    std::shared_ptr<Slot> found;
    std::unique_ptr<EventHandlerBase> given;
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        for (const std::shared_ptr<Slot>& connected : m_slots) {
            if (connected->handler.get() == handler || *connected->handler == *handler) {
                found = connected;
                break;
            }
        }
        // The connected object itself is deleted by its slot alone.
        if (!found || found->handler.get() != handler)
            given.reset(handler);
        if (!found)
            throw PArgumentException::create("handler", "handler not connected");
        takeOut(found);
    }
    // Deletes the connected handler now, or when a raise that holds it has finished calling it.
    found.reset();
    given.reset();
    settle();
}

void EventPrivate::takeOut(const std::shared_ptr<Slot>& slot)
{
    const auto position = std::find(m_slots.begin(), m_slots.end(), slot);
    if (position == m_slots.end())
        return;
    slot->connected = false;
    m_slots.erase(position);
    m_wanted = !m_slots.empty();
}

void EventPrivate::settle()
{
    Utils::Threading::AutoLock lock(m_enableLock);
    for (;;) {
        const bool wanted = m_wanted;
        if (wanted == m_enabled)
            return;
        setEnable(wanted);
        m_enabled = wanted;
    }
}

void EventPrivate::setEnable(bool enable)
{
    // The owner's kind chooses the path: an implementation object is enabled in this process for its
    // standalone context, a proxy through its connection.
    if (auto* object = dynamic_cast<InterfaceImpl*>(m_owner)) {
        ContextImpl* context = ContextImpl::getStandalone();
        if (!context)
            throw PInvalidOperationException::create("the standalone context of this object is gone");
        object->enableEvent(m_eventID, context, enable);
        return;
    }
    KVR::Client::enableEvent(m_owner->getClient(), m_enableID, m_owner->getInstanceID(), enable);
}

} // namespace Kestravion
