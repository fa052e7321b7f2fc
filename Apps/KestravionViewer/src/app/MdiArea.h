// The main window's multiple-document area: the buffer sub-windows, and the buffers dropped on it from the
// device tree.
#pragma once

#include <QMdiArea>
#include <QPixmap>

class BufferWindowSession;
class DisplayHost;
class QObject;

// Main thread only. The main window gives the session, the display widgets' host and its tree view once,
// before any drop or window.
class MdiArea : public QMdiArea
{
public:
    explicit MdiArea(QWidget* parent = nullptr);

    void setSession(BufferWindowSession* session) { m_session = session; }
    BufferWindowSession& session() const { return *m_session; }
    void setDisplayHost(DisplayHost* host) { m_displayHost = host; }
    DisplayHost& displayHost() const { return *m_displayHost; }
    // Drops are taken only from this object, the drag source of the device tree's rows.
    void setDeviceTreeView(const QObject* treeView) { m_treeView = treeView; }

protected:
    // The background follows the area's size: the logo picture once, in the middle.
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    // A buffer of the tree that has no window yet opens one; anything else dropped opens nothing.
    void dropEvent(QDropEvent* event) override;

private:
    void fitBackground();

    BufferWindowSession* m_session = nullptr;
    DisplayHost* m_displayHost = nullptr;
    const QObject* m_treeView = nullptr;
    const QPixmap m_logo;
};
