// The main window's side panel: one page at a time (a message, the selected camera's page or the selected
// node's page), the library's changes passed on to it, and the question about unapplied configurations.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>
#include <Kestravion/PropertyBase.h>

#include <QPointer>
#include <QScrollArea>

class DeviceData;
class NodeData;

// A requested page becomes the current one at once (changes reach it from then on); it is shown at once
// unless a modal dialog is open, in which case the change waits in the PendingWidgetQueue until the last
// modal dialog closes and the last request wins. Setting a page deletes the one shown before; a deferred
// page that a later request superseded is deleted instead of shown.
// Threads: main thread only.
class InfoWidget : public QScrollArea
{
    Q_OBJECT

public:
    explicit InfoWidget(QWidget* parent = nullptr);

    // A label reading "\n     " and the text.
    void showMessage(const QString& text);
    void showNothing();
    // Library exceptions that escape the page's construction pass on.
    void showDevice(DeviceData* deviceData);
    void showNode(NodeData* nodeData);
    void setContentWidget(QWidget* widget);

    // Asks "Node configuration changed" when the current node page holds unapplied changes: Yes applies
    // them, any other answer reverts the page.
    void promptApplyChanges();

    void onDevicePropertyChanged(Kestravion::Device device, Kestravion::PropertyBase property);
    void onNodePropertyChanged(Kestravion::Node node, Kestravion::PropertyBase property);
    void onDepthConfigurationChanged(Kestravion::Node node,
                                     Kestravion::DepthNode::Configuration configuration);
    void onColorConfigurationChanged(Kestravion::Node node,
                                     Kestravion::ColorNode::Configuration configuration);
    void onAudioConfigurationChanged(Kestravion::Node node,
                                     Kestravion::AudioNode::Configuration configuration);

    // The page most recently requested, shown or waiting.
    QWidget* getCurrentWidget() const { return currentWidget; }

protected:
    bool event(QEvent* event) override;

private:
    void requestPage(QWidget* page);

    // Guarded: a page deleted behind the panel's back reads as none.
    QPointer<QWidget> currentWidget;
};
