// The info panel's page for a depth node: the generic page, the depth readings and the configuration boxes.
#pragma once

#include "panels/NodeInfoWidget.h"

#include <Kestravion/DepthNode.h>

class KVComboBox;
class QLabel;
class QPushButton;
class SelectableLabel;

// The four boxes are independent: each offers every value some configuration of the node has, so a
// combination the node does not offer can be chosen (the node refuses it when it is applied). Applying
// counts one use on the node item and emits setDepthConfig, which the working thread takes (connected when
// the page is made, queued); its jobDone drops the use.
// Threads: main thread only.
class DepthNodeInfoWidget : public NodeInfoWidget
{
    Q_OBJECT

public:
    DepthNodeInfoWidget(NodeData* nodeData, QWidget* parent = nullptr);

    void buildContents() override;
    bool hasUnappliedChanges() override;
    QString getUnappliedChanges() override;
    void revertChanges() override;
    void applyChanges() override;
    void onReadOnlyPropertyChanged(Kestravion::PropertyBase property) override;
    void onDepthConfigurationChanged(Kestravion::Node node,
                                     Kestravion::DepthNode::Configuration configuration) override;
    virtual void setConfigurationEnabled(bool enabled);

    KVComboBox* formatBox() const { return m_formatBox; }
    KVComboBox* frameRateBox() const { return m_frameRateBox; }
    KVComboBox* modeBox() const { return m_modeBox; }
    KVComboBox* saturationBox() const { return m_saturationBox; }
    QPushButton* setButton() const { return m_setButton; }
    SelectableLabel* rangeLabel() const { return m_rangeLabel; }
    SelectableLabel* imuLabel() const { return m_imuLabel; }

signals:
    void setDepthConfig(NodeData* nodeData, Kestravion::DepthNode::Configuration configuration);

private slots:
    void on_setConfig();

private:
    void addDepthInfoRows();
    void addFanEditor();
    void addConfigurationControls();
    void selectConfiguration(const Kestravion::DepthNode::Configuration& configuration);

    KVComboBox* m_formatBox = nullptr;
    KVComboBox* m_frameRateBox = nullptr;
    KVComboBox* m_modeBox = nullptr;
    KVComboBox* m_saturationBox = nullptr;
    QPushButton* m_setButton = nullptr;
    QLabel* m_prvLabel = nullptr;
    SelectableLabel* m_imuLabel = nullptr;
    SelectableLabel* m_rangeLabel = nullptr;
};
