// Kestravion::Core::Streamer, the capture loop of a node's "Streamer" thread, with the node's newest-sample
// slot.
#pragma once

#include "foundation/threads/Queue.h"
#include "foundation/threads/Runnable.h"

namespace Kestravion::Core {

class NodeServer;
class Sample;

// The node owns its streamer from open to close; the streamer runs only on the node's "Streamer" thread,
// which the node starts when its first context streams and stops when the last one stops.
//
// Each run reads frames through the node (acquireSample), keeps the newest one in the slot (an older one
// no context took goes back to the pool) and posts one NewSampleEvent to every streaming context's event
// queue. When the node gives no sample while it still counts as streaming (suspended, or the back end said
// the stream ended), the run waits for the node to resume or stop before it returns, so the thread, which
// runs the streamer again at once, never spins.
class Streamer : public Utils::Threading::Runnable
{
public:
    explicit Streamer(NodeServer* node);
    ~Streamer() override;

    int run(void* data) override;
    // Also wakes a run that waits for the node (any thread; the node's Thread calls it on stop).
    void exit() override;

    // The newest sample with the slot's reference, waiting at most timeoutMs for one (negative: no limit,
    // 0: no wait); none on time-out or after the streamer stopped. Dispatch threads, through the node.
    virtual Sample* takeNewestSample(int timeoutMs);
    virtual NodeServer* getNode() const;
    // Removes the empty entry of the last stop, so that takes wait for the next sample again; by the node,
    // before it starts the streamer's thread.
    void openSlot();

private:
    // Releases every sample left in the slot, then leaves the empty entry that answers later takes at once.
    void closeSlot();

    NodeServer* const m_node;
    Utils::Collection::Queue<Sample, Utils::Collection::unused> m_newestSample;
};

} // namespace Kestravion::Core
