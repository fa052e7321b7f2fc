// The info panel's page for an audio node: the generic page and the configuration boxes.
#pragma once

#include "panels/NodeInfoWidget.h"

#include <Kestravion/AudioNode.h>

class KVComboBox;
class QPushButton;

// As the depth page: independent boxes; applying counts one use on the node item and emits setAudioConfig
// for the working thread, whose jobDone drops it.
// Threads: main thread only.
class AudioNodeInfoWidget : public NodeInfoWidget
{
    Q_OBJECT

public:
    AudioNodeInfoWidget(NodeData* nodeData, QWidget* parent = nullptr);

    void buildContents() override;
    bool hasUnappliedChanges() override;
    QString getUnappliedChanges() override;
    void revertChanges() override;
    void applyChanges() override;
    void onAudioConfigurationChanged(Kestravion::Node node,
                                     Kestravion::AudioNode::Configuration configuration) override;
    virtual void setConfigurationEnabled(bool enabled);

    KVComboBox* sampleRateBox() const { return m_sampleRateBox; }
    KVComboBox* bitsBox() const { return m_bitsBox; }
    KVComboBox* channelsBox() const { return m_channelsBox; }
    QPushButton* setButton() const { return m_setButton; }

signals:
    void setAudioConfig(NodeData* nodeData, Kestravion::AudioNode::Configuration configuration);

private slots:
    void on_setConfig();

private:
    void addConfigurationControls();
    void selectConfiguration(const Kestravion::AudioNode::Configuration& configuration);

    KVComboBox* m_sampleRateBox = nullptr;
    KVComboBox* m_bitsBox = nullptr;
    KVComboBox* m_channelsBox = nullptr;
    QPushButton* m_setButton = nullptr;
};
