// What both buffer display widgets share, and the registration line.
#include "render/BufferDisplayFrame.h"

#include "app/NodeData.h"
#include "render/DisplayWidget.h"
#include "render/ViewerUtilities.h"

#include <QLabel>

void BufferDisplayFrame::attach(DisplayHost& host, DisplayWidget* displayWidget, QLabel* interactiveInfoLabel)
{
    m_displayWidget = displayWidget;
    m_interactiveInfoLabel = interactiveInfoLabel;
    QSizePolicy policy = displayWidget->sizePolicy();
    policy.setHeightForWidth(true);
    displayWidget->setSizePolicy(policy);
    displayWidget->setHost(&host);
}

void BufferDisplayFrame::refresh()
{
    m_displayWidget->refresh();
}

void BufferDisplayFrame::repaintDisplay()
{
    m_displayWidget->update();
}

void BufferDisplayFrame::markDirty()
{
    m_displayWidget->markDirty();
}

void BufferDisplayFrame::resetTextures()
{
    m_displayWidget->resetTextures();
}

void BufferDisplayFrame::setInteractiveInfo(const QString& text, const QColor& colour)
{
    m_interactiveInfoLabel->setText(text);
    setWidgetTextColor(m_interactiveInfoLabel, colour);
}

void BufferDisplayFrame::updateRegistration(const NodeData* node)
{
    if (node && node->registered) {
        setInteractiveInfo(QString(), QColor(0, 0, 0, 255));
        return;
    }
    // The grey picture first: its read-out would otherwise clear the line of a buffer not yet marked as
    // having no data.
    resetTextures();
    setInteractiveInfo("Node not registered", QColor(0xFF0000));
}

void BufferDisplayFrame::disable()
{
    m_displayWidget->disable();
}

bool BufferDisplayFrame::isThreeD() const
{
    return m_displayWidget->isThreeD();
}
