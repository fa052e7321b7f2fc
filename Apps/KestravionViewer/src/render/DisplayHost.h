// What a display widget asks of the viewer around it: streaming state, locks, mirroring, sibling views.
#pragma once

#include "foundation/threads/Mutex.h"

class BaseBufferDisplayWidget;
class BufferData;
class NodeData;

// The main window's sub-windows hand their display widgets one host, which answers from the context holder
// (streaming state, the depth-statistics and palette locks, the displayed buffers, the time reference) and
// from the main window (the mirror-view action). Tests give a host of their own.
// Threads: every operation is called on the main thread; the two locks are also taken by the library's
// event thread, in the order depth statistics, then a buffer's mutex.
class DisplayHost
{
public:
    // The context holder's streaming states.
    enum StreamingState
    {
        Stopped = 0,
        Streaming = 1,
        Frozen = 2
    };

    virtual ~DisplayHost() = default;

    virtual int getStreamingState() const = 0;
    // Held around a paint, before the buffer's mutex; the sample handler flips a depth node's slots under it.
    virtual Kestravion::Utils::Threading::Mutex& depthStatisticsMutex() = 0;
    // Held while a region of interest changes; the sample handler reads the region under it.
    virtual Kestravion::Utils::Threading::Mutex& paletteMutex() = 0;
    virtual bool isViewMirrored() const = 0;
    // The display widget in the buffer's sub-window; null without one.
    virtual BaseBufferDisplayWidget* findDisplayWidget(const BufferData& buffer) = 0;
    // Marks dirty the display widget of every displayed buffer of the node, so a new region shows in all.
    virtual void markNodeViewsDirty(const NodeData& node) = 0;
    // A clock time in microseconds relative to the session's time reference.
    virtual long long getRelativeTime(long long time) const = 0;
};
