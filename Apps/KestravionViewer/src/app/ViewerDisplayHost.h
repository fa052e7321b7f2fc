// The display widgets' host in the viewer: the context holder's state and locks, the main window's mirroring.
#pragma once

#include "render/DisplayHost.h"

#include "foundation/threads/Mutex.h"

class KestravionSession;
class KestravionViewer;
class MainWindowSession;

// The main window owns one and gives it to its MDI area, whose sub-windows hand it to their display widgets.
// With the context holder it answers from the holder; a window built without one (a test's, on a session of
// its own) gets the session's frozen mark as its state, locks of the host's own and times as they are.
// Threads: as DisplayHost; the holder and the window outlive the host.
class ViewerDisplayHost : public DisplayHost
{
public:
    ViewerDisplayHost(const KestravionViewer& window, const MainWindowSession& session,
                      KestravionSession* holder);

    int getStreamingState() const override;
    Kestravion::Utils::Threading::Mutex& depthStatisticsMutex() override;
    Kestravion::Utils::Threading::Mutex& paletteMutex() override;
    bool isViewMirrored() const override;
    BaseBufferDisplayWidget* findDisplayWidget(const BufferData& buffer) override;
    void markNodeViewsDirty(const NodeData& node) override;
    long long getRelativeTime(long long time) const override;

private:
    const KestravionViewer& m_window;
    const MainWindowSession& m_session;
    KestravionSession* m_holder;
    // Used only without a holder: no other thread then draws from or writes into the buffers.
    Kestravion::Utils::Threading::Mutex m_depthStatisticsMutex;
    Kestravion::Utils::Threading::Mutex m_paletteMutex;
};
