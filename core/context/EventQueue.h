// Kestravion::Core::EventQueue, a context's unbounded queue of new-sample events, and the two functors that
// purge one node's events from it.
#pragma once

#include "foundation/Queue.h"
#include "plugin-framework/CoreEvent.h"

namespace Kestravion::Core {

// The queue owns the events it holds: whoever takes one out deletes it, a purge deletes what it removes.
// The streamers of the context's nodes post; only the context's dispatch thread takes.
class EventQueue : public Utils::Collection::Queue<CoreEvent, CoreEvent::Source*>
{
public:
    // True for a queued event whose source is the given one.
    class MatchSourceFunc : public MatchFunc
    {
    public:
        bool operator()(CoreEvent* event, CoreEvent::Source* const& source) override;
    };

    // Deletes the event: 0, or -1 for none.
    class DisposeFunc : public Queue::DisposeFunc
    {
    public:
        int operator()(CoreEvent* event) override;
    };

    // Shared by every context: both are stateless.
    static MatchSourceFunc matchSource;
    static DisposeFunc dispose;

    EventQueue();
    ~EventQueue() override;
};

} // namespace Kestravion::Core
