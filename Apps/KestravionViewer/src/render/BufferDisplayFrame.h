// What both buffer display widgets share: the GL view, the information line and their operations.
#pragma once

#include "render/BaseBufferDisplayWidget.h"

class DisplayHost;
class DisplayWidget;
class QLabel;

// Each subclass builds its own form and hands its display widget and "interactiveInfoLabel" over.
// Threads: main thread only.
class BufferDisplayFrame : public BaseBufferDisplayWidget
{
public:
    void refresh() override;
    void repaintDisplay() override;
    void markDirty() override;
    void resetTextures() override;
    void setInteractiveInfo(const QString& text, const QColor& colour) override;
    // Registered: an empty black line; otherwise "Node not registered" in red over a grey picture.
    void updateRegistration(const NodeData* node) override;
    void disable() override;
    bool isThreeD() const override;

    DisplayWidget* displayWidget() const { return m_displayWidget; }

protected:
    using BaseBufferDisplayWidget::BaseBufferDisplayWidget;

    void attach(DisplayHost& host, DisplayWidget* displayWidget, QLabel* interactiveInfoLabel);

private:
    DisplayWidget* m_displayWidget = nullptr;
    QLabel* m_interactiveInfoLabel = nullptr;
};
