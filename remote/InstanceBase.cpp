// The object behind a public handle, with the table of its event objects.
#include "remote/InstanceBase.h"

namespace KVR {

namespace {
// Room for the few kinds of event a program connects to on one object.
constexpr std::size_t initialBuckets = 10;
} // namespace

InstanceBase::InstanceBase()
    : m_events(initialBuckets)
{}

InstanceBase::~InstanceBase() = default;

void InstanceBase::takeHandleReference()
{
    incref();
    handleReferencesChanged(1);
}

void InstanceBase::adoptHandleReference()
{
    handleReferencesChanged(1);
}

void InstanceBase::giveHandleReference()
{
    // Before the reference goes: the object may go with it.
    handleReferencesChanged(-1);
    decref();
}

void InstanceBase::handleReferencesChanged(int)
{}

Client* InstanceBase::getClient() const
{
    return nullptr;
}

std::int32_t InstanceBase::getInstanceID() const
{
    return -1;
}

Kestravion::EventBase& InstanceBase::getEvent(std::int32_t eventID, EventFactory make)
{
    Kestravion::Utils::Threading::AutoLock lock(m_eventsLock);
    std::unique_ptr<Kestravion::EventBase>& event = m_events[eventID];
    if (!event)
        event = make(this, eventID);
    return *event;
}

} // namespace KVR
