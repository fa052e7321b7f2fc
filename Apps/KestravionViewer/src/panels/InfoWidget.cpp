// The info panel: its pages, the deferred page changes and the apply question.
#include "panels/InfoWidget.h"

#include "app/KVMessageBox.h"
#include "app/NodeData.h"
#include "app/Popups.h"
#include "panels/AudioNodeInfoWidget.h"
#include "panels/ColorNodeInfoWidget.h"
#include "panels/DepthNodeInfoWidget.h"
#include "panels/DeviceInfoWidget.h"
#include "panels/ElidedLabel.h"
#include "panels/InfoWidgetSetWidgetEvent.h"
#include "panels/NodeInfoWidget.h"
#include "panels/PendingWidgetQueue.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>

#include <memory>

InfoWidget::InfoWidget(QWidget* parent)
    : QScrollArea(parent)
{
    // A page is as wide as the panel, which keeps its width: its rows elide their names to fit.
    setWidgetResizable(true);
    showMessage("No device or node selected");
}

void InfoWidget::showMessage(const QString& text)
{
    // The panel owns every page from the start, so one still waiting goes with it.
    auto* message = new QLabel(QString("\n     %1").arg(text), this);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    requestPage(message);
}

void InfoWidget::showNothing()
{
    showMessage("No device or node selected");
}

void InfoWidget::showDevice(DeviceData* deviceData)
{
    requestPage(new DeviceInfoWidget(deviceData, this));
}

void InfoWidget::showNode(NodeData* nodeData)
{
    const Kestravion::Node& node = nodeData->node;
    std::unique_ptr<NodeInfoWidget> page;
    if (node.is<Kestravion::ColorNode>())
        page = std::make_unique<ColorNodeInfoWidget>(nodeData, this);
    else if (node.is<Kestravion::DepthNode>())
        page = std::make_unique<DepthNodeInfoWidget>(nodeData, this);
    else if (node.is<Kestravion::AudioNode>())
        page = std::make_unique<AudioNodeInfoWidget>(nodeData, this);
    else
        page = std::make_unique<NodeInfoWidget>(nodeData, this);
    // A page that fails to fill itself is not kept.
    page->buildContents();
    requestPage(page.release());
}

void InfoWidget::requestPage(QWidget* page)
{
    // The page's names leave room for its widest field, beside the vertical scroll bar it may need.
    if (auto* form = qobject_cast<QFormLayout*>(page->layout()))
        fitNamesToWidth(*form, width() - 2 * frameWidth() -
                                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                            verticalScrollBar()));
    // Out of sight until the scroll area takes it: a deferred page is a child of the panel meanwhile.
    page->hide();
    currentWidget = page;
    setContentWidget(page);
}

void InfoWidget::setContentWidget(QWidget* widget)
{
    if (QApplication::activeModalWidget()) {
        PendingWidgetQueue::instance()->deferWidget(this, widget);
        return;
    }
    setWidget(widget);
    widget->show();
}

bool InfoWidget::event(QEvent* event)
{
    if (event->type() == InfoWidgetSetWidgetEvent::eventType()) {
        QWidget* page = static_cast<InfoWidgetSetWidgetEvent*>(event)->widget();
        // A page requested after this one was deferred has been set directly meanwhile: this one is stale.
        if (page && page == currentWidget)
            setContentWidget(page);
        else if (page && page != widget())
            page->deleteLater();
    }
    return QScrollArea::event(event);
}

void InfoWidget::promptApplyChanges()
{
    auto* page = qobject_cast<NodeInfoWidget*>(currentWidget.data());
    if (!page || !page->hasUnappliedChanges())
        return;
    KVMessageBox box(
            QMessageBox::Question, "Node configuration changed",
            QString("The following changes were not applied : \n\n%1\nDo you want to apply these changes ?")
                    .arg(page->getUnappliedChanges()),
            QMessageBox::Yes | QMessageBox::No);
    const QPointer<NodeInfoWidget> asked = page;
    const int answer = execModalMessageBox(box);
    // The page may have been replaced while the question was open.
    if (!asked)
        return;
    if (answer == QMessageBox::Yes) {
        asked->applyChanges();
        return;
    }
    asked->revertChanges();
    asked->repaint();
}

void InfoWidget::onDevicePropertyChanged(Kestravion::Device device, Kestravion::PropertyBase property)
{
    if (auto* page = qobject_cast<DeviceInfoWidget*>(currentWidget.data()))
        page->onPropertyChanged(device, property);
}

void InfoWidget::onNodePropertyChanged(Kestravion::Node node, Kestravion::PropertyBase property)
{
    if (auto* page = qobject_cast<NodeInfoWidget*>(currentWidget.data()))
        page->onNodePropertyChanged(node, property);
}

void InfoWidget::onDepthConfigurationChanged(Kestravion::Node node,
                                             Kestravion::DepthNode::Configuration configuration)
{
    if (auto* page = qobject_cast<NodeInfoWidget*>(currentWidget.data()))
        page->onDepthConfigurationChanged(node, configuration);
}

void InfoWidget::onColorConfigurationChanged(Kestravion::Node node,
                                             Kestravion::ColorNode::Configuration configuration)
{
    if (auto* page = qobject_cast<NodeInfoWidget*>(currentWidget.data()))
        page->onColorConfigurationChanged(node, configuration);
}

void InfoWidget::onAudioConfigurationChanged(Kestravion::Node node,
                                             Kestravion::AudioNode::Configuration configuration)
{
    if (auto* page = qobject_cast<NodeInfoWidget*>(currentWidget.data()))
        page->onAudioConfigurationChanged(node, configuration);
}
