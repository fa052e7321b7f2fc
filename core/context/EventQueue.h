// Core::EventQueue: the queue through which the streamers of a context's nodes announce new samples.
#pragma once

#include "foundation/threads/OwningQueue.h"
#include "plugin-framework/interfaces/CoreEvent.h"

#include <memory>

namespace Kestravion::Core {

// Unbounded and without drop-oldest; it owns the events it holds and deletes those it purges. Producers are
// the streamers of the nodes streaming for the context; the only consumer is the context's sample dispatch.
class EventQueue : public Utils::Collection::OwningQueue<CoreEvent, CoreEvent::Source*>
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

    // The process-wide functor every context's queue shares (it holds no state).
    static MatchSourceFunc matchSource;

    // Appends an event of its source, purging that source's queued events first when the queue holds
    // purgeThreshold or more.
    void postPurging(std::unique_ptr<CoreEvent> event);
    // Deletes every queued event of a source.
    void removeSource(CoreEvent::Source* source);
};

} // namespace Kestravion::Core
