// A sub-window's content until the buffer display widgets draw the stream.
#include "app/BufferPlaceholderWidget.h"

#include "app/BufferData.h"
#include "app/NodeData.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

// Shows a buffer's name above an information line whose text and colour the callers set.
// updateRegistration writes that line through setInteractiveInfo, and the two getters read text
// and colour back from the label itself, so there is no second copy to keep in step.
BufferPlaceholderWidget::BufferPlaceholderWidget()
    : m_nameLabel(new QLabel(this))
    , m_interactiveInfoLabel(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_nameLabel, 1, Qt::AlignCenter);
    layout->addWidget(m_interactiveInfoLabel);
    m_interactiveInfoLabel->setObjectName("interactiveInfoLabel");
    setMinimumSize(320, 240);
}

void BufferPlaceholderWidget::setBufferData(BufferData* buffer)
{
    m_buffer = buffer;
    m_nameLabel->setText(buffer ? buffer->getTypeName() : QString());
}

void BufferPlaceholderWidget::setInteractiveInfo(const QString& text, const QColor& colour)
{
    m_interactiveInfoLabel->setText(text);
    QPalette palette = m_interactiveInfoLabel->palette();
    // All three groups get the colour, so the line does not change when its window loses focus or
    // is disabled. WindowText is also the role interactiveInfoColour reads.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Text, colour);
        palette.setBrush(group, QPalette::WindowText, colour);
    }
    m_interactiveInfoLabel->setPalette(palette);
}

void BufferPlaceholderWidget::updateRegistration(NodeData* node)
{
    // A null node clears the line. The colour then comes from this widget's own palette, not the
    // label's, so an earlier red does not stay.
    if (node && !node->registered)
        setInteractiveInfo("Node not registered", QColor(0xff0000));
    else
        setInteractiveInfo(QString(), palette().color(QPalette::WindowText));
}

void BufferPlaceholderWidget::disable()
{
    m_disabled = true;
    m_buffer = nullptr;
}

QString BufferPlaceholderWidget::interactiveInfo() const
{
    return m_interactiveInfoLabel->text();
}

QColor BufferPlaceholderWidget::interactiveInfoColour() const
{
    return m_interactiveInfoLabel->palette().color(QPalette::WindowText);
}
