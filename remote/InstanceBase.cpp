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
