// The MDI sub-window that shows one buffer.
#include "app/BufferSubWindow.h"

#include "app/BufferData.h"
#include "app/BufferWindowSession.h"
#include "app/NodeData.h"
#include "render/BaseBufferDisplayWidget.h"

#include <QApplication>
#include <QCloseEvent>

BufferSubWindow::BufferSubWindow(BufferData* buffer, QWidget* widget, const QString& title,
                                 BufferWindowSession& session)
    : m_buffer(buffer)
    , m_session(session)
{
    if (auto* display = dynamic_cast<BaseBufferDisplayWidget*>(widget)) {
        display->setBufferData(buffer);
        if (buffer->nodeData && !buffer->nodeData->registered) {
            display->setInteractiveInfo("Node not registered", QColor(0xff0000));
            buffer->noData = true;
        }
    }
    m_icon = QApplication::windowIcon();
    setWidget(widget);
    setWindowTitle(title);
    setWindowIcon(m_icon);
    setAttribute(Qt::WA_DeleteOnClose);

    buffer->subWindow = this;
    buffer->slot(0).resizePending = true;
    buffer->slot(1).resizePending = true;
    buffer->closedByProperty = false;
    m_session.addBuffer(buffer);
    rememberNormalGeometry();
}

BufferSubWindow::~BufferSubWindow()
{
    // Deleted without a close (its area went first): the buffer must not keep pointing here.
    if (m_buffer && m_buffer->subWindow == this)
        m_buffer->subWindow = nullptr;
}

void BufferSubWindow::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    rememberNormalGeometry();
}

void BufferSubWindow::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    rememberNormalGeometry();
}

void BufferSubWindow::rememberNormalGeometry()
{
    if (isMaximized() || isMinimized())
        return;
    m_lastNormalPosition = pos();
    m_lastNormalSize = size();
}

void BufferSubWindow::closeEvent(QCloseEvent* event)
{
    // The Qt handling closes the content and deactivates the window in its area; a content that refuses
    // to close keeps the window open and everything linked.
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted() || !m_buffer)
        return;
    BufferData* buffer = m_buffer;
    m_buffer = nullptr;
    m_session.removeBuffer(buffer);
    m_session.notifyTreeDataChanged(buffer->modelIndex, buffer->modelIndex);
    NodeData* node = buffer->nodeData;
    const QString name = buffer->getEnablePropertyName();
    if (node && !buffer->closedByProperty && !name.isEmpty()) {
        if (m_session.releaseEnableProperty(node, name) == 0)
            m_session.setNodeBoolProperty(node, name, false);
        // The Combined view's confidence map was counted on opening, so no other window switches it off
        // under it; it is left on here.
        if (buffer->type == BufferType::Combined)
            m_session.releaseEnableProperty(node, "enableConfidenceMap");
    }
    buffer->subWindow = nullptr;
}
