// The MDI sub-window that shows one buffer: its link with the buffer, the remembered normal geometry, and
// the enabling property released when it closes.
#pragma once

#include <QIcon>
#include <QMdiSubWindow>
#include <QPoint>
#include <QSize>

class BufferData;
class BufferWindowSession;

// Main thread only. The buffer and the window point at each other (BufferData::subWindow); the buffer is no
// counted reference: the context holder detaches it before the buffer's node goes. The window deletes
// itself once closed (Qt::WA_DeleteOnClose).
class BufferSubWindow : public QMdiSubWindow
{
public:
    // Gives the buffer to a display widget (marking it no-data while its node is not registered), links
    // buffer and window, and tells the session that the buffer is displayed. The window takes the widget.
    BufferSubWindow(BufferData* buffer, QWidget* widget, const QString& title, BufferWindowSession& session);
    ~BufferSubWindow() override;

    BufferData* getBuffer() const { return m_buffer; }
    QPoint getLastPosition() const { return m_lastNormalPosition; }
    QSize getLastSize() const { return m_lastNormalSize; }
    // Forgets the buffer: a later close changes nothing on the buffer, its node or the session.
    void detachBuffer() { m_buffer = nullptr; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Takes the buffer off the displayed list and, unless a property change closed the window, releases the
    // buffer's enabling property, switching it off on the node when no window of that node needs it.
    void closeEvent(QCloseEvent* event) override;

private:
    void rememberNormalGeometry();

    BufferData* m_buffer;
    BufferWindowSession& m_session;
    QIcon m_icon;
    QPoint m_lastNormalPosition;
    QSize m_lastNormalSize;
};
