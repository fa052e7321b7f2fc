// The info panel's page for a colour node: the generic page and the configuration boxes.
#pragma once

#include "panels/NodeInfoWidget.h"

#include <Kestravion/ColorNode.h>

class KVComboBox;
class QPushButton;

// As the depth page: independent boxes; applying counts one use on the node item and emits setColorConfig
// for the working thread, whose jobDone drops it.
// Threads: main thread only.
class ColorNodeInfoWidget : public NodeInfoWidget
{
    Q_OBJECT

public:
    ColorNodeInfoWidget(NodeData* nodeData, QWidget* parent = nullptr);

    void buildContents() override;
    bool hasUnappliedChanges() override;
    QString getUnappliedChanges() override;
    void revertChanges() override;
    void applyChanges() override;
    void onColorConfigurationChanged(Kestravion::Node node,
                                     Kestravion::ColorNode::Configuration configuration) override;
    virtual void setConfigurationEnabled(bool enabled);

    KVComboBox* formatBox() const { return m_formatBox; }
    KVComboBox* compressionBox() const { return m_compressionBox; }
    KVComboBox* frameRateBox() const { return m_frameRateBox; }
    KVComboBox* powerLineBox() const { return m_powerLineBox; }
    QPushButton* setButton() const { return m_setButton; }

signals:
    void setColorConfig(NodeData* nodeData, Kestravion::ColorNode::Configuration configuration);

private slots:
    void on_setConfig();

private:
    void addConfigurationControls();
    void selectConfiguration(const Kestravion::ColorNode::Configuration& configuration);

    KVComboBox* m_formatBox = nullptr;
    KVComboBox* m_compressionBox = nullptr;
    KVComboBox* m_frameRateBox = nullptr;
    KVComboBox* m_powerLineBox = nullptr;
    QPushButton* m_setButton = nullptr;
};
