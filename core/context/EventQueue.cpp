// Core::EventQueue: the purging post and the shared functors.
#include "core/context/EventQueue.h"

namespace Kestravion::Core {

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

// By now every node stopped streaming for the context and removed its events; whatever is left (a test's
// queue, a node that failed half-way) is still deleted rather than leaked.
EventQueue::~EventQueue()
{
    while (CoreEvent* event = tryPop())
        delete event;
}

EventQueue::MatchSourceFunc EventQueue::matchSource;
EventQueue::DisposeFunc EventQueue::dispose;

void EventQueue::postPurging(CoreEvent* event)
{
    pushMatching(event, event->getSource(), matchSource, dispose, purgeThreshold);
}

void EventQueue::removeSource(CoreEvent::Source* source)
{
    removeMatching(source, matchSource, dispose);
}

} // namespace Kestravion::Core
