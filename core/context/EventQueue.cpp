// The context's event queue and its purge functors.
#include "core/context/EventQueue.h"

namespace Kestravion::Core {

EventQueue::MatchSourceFunc EventQueue::matchSource;
EventQueue::DisposeFunc EventQueue::dispose;

bool EventQueue::MatchSourceFunc::operator()(CoreEvent* event, CoreEvent::Source* const& source)
{
    return event && event->getSource() == source;
}

int EventQueue::DisposeFunc::operator()(CoreEvent* event)
{
    if (!event)
        return -1;
    delete event;
    return 0;
}

EventQueue::EventQueue()
    : Queue(0, false)
{}

EventQueue::~EventQueue() = default;

} // namespace Kestravion::Core
