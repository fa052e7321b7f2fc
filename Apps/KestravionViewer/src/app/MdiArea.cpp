// The main window's multiple-document area.
#include "app/MdiArea.h"

#include "app/BufferData.h"
#include "app/BufferDropDecoder.h"
#include "app/BufferWindowSession.h"
#include "app/BufferWindows.h"

#include <QBrush>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPixmap>

MdiArea::MdiArea(QWidget* parent)
    : QMdiArea(parent)
{
    setBackground(QBrush(QPixmap(":/images/mdi-background.png")));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void MdiArea::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void MdiArea::dropEvent(QDropEvent* event)
{
    if (m_session) {
        BufferData* buffer = decodeBufferDrop(event->mimeData(), event->source(), m_treeView, *m_session);
        if (buffer && !buffer->subWindow)
            openBufferWindow(this, buffer);
    }
    event->acceptProposedAction();
}
