// Core::EventQueue: the purging post and the match of a source.
#include "core/context/EventQueue.h"

#include <utility>

namespace Kestravion::Core {

// Purging posts and source removal both select events through one shared functor that compares
// source pointers, so a null entry never matches.
bool EventQueue::MatchSourceFunc::operator()(CoreEvent* event, CoreEvent::Source* const& source)
{
    return event && event->getSource() == source;
}

EventQueue::MatchSourceFunc EventQueue::matchSource;

void EventQueue::postPurging(std::unique_ptr<CoreEvent> event)
{
    // Read before the move below gives the event away; the event must not be null.
    CoreEvent::Source* const source = event->getSource();
    pushMatching(std::move(event), source, matchSource, purgeThreshold);
}

void EventQueue::removeSource(CoreEvent::Source* source)
{
    removeMatching(source, matchSource);
}

} // namespace Kestravion::Core
