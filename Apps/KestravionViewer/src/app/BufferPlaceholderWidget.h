// A sub-window's content until the buffer display widgets draw the stream: the buffer's name and the
// interactive information line.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class BufferData;
class NodeData;
class QLabel;

// Offers the operations of the display widgets that the sub-windows and the main window call, so that the
// display widgets take its place without a change on the callers' side. Main thread only.
class BufferPlaceholderWidget : public QWidget
{
    Q_OBJECT

public:
    BufferPlaceholderWidget();

    void setBufferData(BufferData* buffer);
    void setInteractiveInfo(const QString& text, const QColor& colour);
    // "Node not registered" in red while the node is not registered; the line is cleared otherwise.
    void updateRegistration(NodeData* node);
    // Nothing is drawn any more, nor the buffer reached.
    void disable();

    QString interactiveInfo() const;
    QColor interactiveInfoColour() const;
    bool isDisabledForGood() const { return m_disabled; }

private:
    QLabel* m_nameLabel;
    QLabel* m_interactiveInfoLabel;
    BufferData* m_buffer = nullptr;
    bool m_disabled = false;
};
