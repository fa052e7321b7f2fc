// Core::DepthPeriodicPolls, a depth node's periodic polls: the plug-in's operations, those due and waiting
// their turn, the holds that other nodes of the camera put on them, and the pace of one poll per frame.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "rom/sensors/PeriodicOperation.h"

#include <cstdint>
#include <functional>
#include <list>

namespace Kestravion::Core {

// Owned by the depth node server, which runs a turn after each frame on its streamer thread and does the
// polls themselves (the plug-in's reads, the temperature watch) in the node's steps.
//
// Threads: suspend and resume on the threads starting or stopping another node of the camera; setOperations
// and clear on the "DeviceManager" thread (open, the plug-in's release); runTurn on the streamer thread.
//
// Lock: m_lock, held through a whole turn, the node's steps included, so that a suspend, or a change of the
// list, returns only once no poll runs. It comes after the device server's device lock (a node starting
// suspends the others) and before every lock the node's steps take (the node's context-lists lock, its
// record, settings and sensor locks); the steps never come back here.
class DepthPeriodicPolls
{
public:
    using OperationPtr = Utils::SmartPtr<PeriodicOperation>;
    using OperationList = DepthNodeInterface::PeriodicOperationList;

    // What a turn asks of the node, on the streamer thread with m_lock held.
    struct NodeSteps
    {
        // The node's reads are stopped or its streams are being recovered: nothing is queued or run.
        std::function<bool()> interrupted;
        // Whether any context wants the accelerometer; asked at most once a turn.
        std::function<bool()> accelerometerWanted;
        // Microseconds of the monotonic clock.
        std::function<std::int64_t()> now;
        // One poll, its operation's own lock held; a failure leaves as an exception.
        std::function<void(PeriodicOperation&)> run;
    };

    // A turn runs a poll at most once per this many microseconds (and once per frame).
    static constexpr std::int64_t interval = 50000;

    explicit DepthPeriodicPolls(NodeSteps steps);
    DepthPeriodicPolls(const DepthPeriodicPolls&) = delete;
    DepthPeriodicPolls& operator=(const DepthPeriodicPolls&) = delete;

    // Holds nest: a turn does nothing while one is held.
    void suspend();
    void resume();
    // The plug-in's operations; the queue of due ones starts empty. clear forgets both.
    void setOperations(OperationList operations);
    void clear();
    // Queues the frame-synchronised operations due now (the accelerometer's only when a context wants it)
    // and, unless the last poll is less than the interval old, runs the oldest queued one. A poll that fails
    // is logged ("Failed to perform Periodic Operation: %", what failed at the detail level) and the turn
    // ends as if it had run.
    void runTurn();

private:
    const NodeSteps m_steps;

    Utils::Threading::Mutex m_lock;
    int m_suspendCount KESTRAVION_GUARDED_BY(m_lock) = 0;
    OperationList m_operations KESTRAVION_GUARDED_BY(m_lock);
    std::list<OperationPtr> m_pending KESTRAVION_GUARDED_BY(m_lock);
    std::int64_t m_lastRun KESTRAVION_GUARDED_BY(m_lock) = 0;
    bool m_runDone KESTRAVION_GUARDED_BY(m_lock) = false;
};

} // namespace Kestravion::Core
