// The main window's multiple-document area.
#include "app/MdiArea.h"

#include "app/BufferData.h"
#include "app/BufferDropDecoder.h"
#include "app/BufferWindowSession.h"
#include "app/BufferWindows.h"

#include <QBrush>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>

MdiArea::MdiArea(QWidget* parent)
    : QMdiArea(parent)
    , m_logo(":/images/mdi-background.png")
{
    setBackground(QBrush(m_logo));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

bool MdiArea::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        fitBackground();
    return QMdiArea::viewportEvent(event);
}

void MdiArea::fitBackground()
{
    // A brush tiles its picture: the picture goes once into the middle of a field of its edge colour, as
    // large as the area, so no copy of it and no seam shows.
    const QSize size = viewport()->size();
    if (m_logo.isNull() || size.isEmpty())
        return;
    QPixmap field(size);
    field.fill(m_logo.toImage().pixelColor(0, 0));
    QPainter painter(&field);
    painter.drawPixmap((size.width() - m_logo.width()) / 2, (size.height() - m_logo.height()) / 2, m_logo);
    painter.end();
    setBackground(QBrush(field));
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
