// Core::EventQueue: the queue through which the streamers of a context's nodes announce new samples.
#pragma once

#include "foundation/Queue.h"
#include "plugin-framework/CoreEvent.h"

namespace Kestravion::Core {

// Unbounded and without drop-oldest. The queue owns the events it holds: whoever takes one out deletes it,
// and a purge deletes what it removes. Producers are the streamers of the nodes streaming for the context;
// the only consumer is the context's sample dispatch.
class EventQueue : public Utils::Collection::Queue<CoreEvent, CoreEvent::Source*>
{
public:
    // A node's post first drops every queued event of that node once this many events of any node wait,
    // so a context that falls behind keeps at most the newest announcement of each node.
    static constexpr int purgeThreshold = 5;

    // True for a queued event of the given source.
    class MatchSourceFunc : public MatchFunc
    {
    public:
        bool operator()(CoreEvent* event, CoreEvent::Source* const& source) override;
    };

    // Deletes a removed event: 0, or -1 for null.
    class DisposeFunc : public Queue::DisposeFunc
    {
    public:
        int operator()(CoreEvent* event) override;
    };

    EventQueue();
    ~EventQueue() override;

    // The process-wide functors every context's queue shares (they hold no state).
    static MatchSourceFunc matchSource;
    static DisposeFunc dispose;

    // Appends an event of its source, purging that source's queued events first when the queue holds
    // purgeThreshold or more. The queue takes the event.
    void postPurging(CoreEvent* event);
    // Deletes every queued event of a source.
    void removeSource(CoreEvent::Source* source);
};

} // namespace Kestravion::Core
