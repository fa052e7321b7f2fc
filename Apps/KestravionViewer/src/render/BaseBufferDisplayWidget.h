// The interface through which the main window, the sub-windows and the display widgets reach a buffer's view.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class BufferData;
class NodeData;

// Threads: main thread only.
class BaseBufferDisplayWidget : public QWidget
{
public:
    using QWidget::QWidget;

    // New content: the information line again, then a repaint.
    virtual void refresh() = 0;
    virtual void repaintDisplay() = 0;
    // Repaint at the next timer tick.
    virtual void markDirty() = 0;
    // Grey picture, the information again, a repaint.
    virtual void resetTextures() = 0;
    // Called once, by the sub-window that made the widget; the buffer is not owned.
    virtual void setBufferData(BufferData* buffer) = 0;
    virtual void setInteractiveInfo(const QString& text, const QColor& colour) = 0;
    virtual void updateRegistration(const NodeData* node) = 0;
    // No drawing any more: the window is about to go.
    virtual void disable() = 0;
    virtual bool isThreeD() const = 0;
};
