// The display widgets' host in the viewer.
#include "app/ViewerDisplayHost.h"

#include "app/BufferData.h"
#include "app/BufferSubWindow.h"
#include "app/KestravionSession.h"
#include "app/KestravionViewer.h"
#include "app/NodeData.h"
#include "render/BaseBufferDisplayWidget.h"

ViewerDisplayHost::ViewerDisplayHost(const KestravionViewer& window, const MainWindowSession& session,
                                     KestravionSession* holder)
    : m_window(window)
    , m_session(session)
    , m_holder(holder)
{}

int ViewerDisplayHost::getStreamingState() const
{
    if (m_holder)
        return m_holder->getStreamingState();
    return m_session.isFrozen() ? Frozen : Stopped;
}

Kestravion::Utils::Threading::Mutex& ViewerDisplayHost::depthStatisticsMutex()
{
    return m_holder ? m_holder->depthStatisticsMutex() : m_depthStatisticsMutex;
}

Kestravion::Utils::Threading::Mutex& ViewerDisplayHost::paletteMutex()
{
    return m_holder ? m_holder->paletteMutex() : m_paletteMutex;
}

bool ViewerDisplayHost::isViewMirrored() const
{
    return m_window.isViewMirrored();
}

BaseBufferDisplayWidget* ViewerDisplayHost::findDisplayWidget(const BufferData& buffer)
{
    return buffer.subWindow ? dynamic_cast<BaseBufferDisplayWidget*>(buffer.subWindow->widget()) : nullptr;
}

void ViewerDisplayHost::markNodeViewsDirty(const NodeData& node)
{
    for (const BufferData* buffer : node.buffers)
        if (BaseBufferDisplayWidget* widget = findDisplayWidget(*buffer))
            widget->markDirty();
}

long long ViewerDisplayHost::getRelativeTime(long long time) const
{
    return m_holder ? m_holder->getRelativeTime(time) : time;
}
