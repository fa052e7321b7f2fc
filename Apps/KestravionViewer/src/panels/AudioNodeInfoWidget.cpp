// The audio node page: sampling rate, sample width and channel boxes.
#include "panels/AudioNodeInfoWidget.h"

#include "app/AudioNodeData.h"
#include "app/KVComboBox.h"
#include "app/KestravionSession.h"
#include "app/WorkingThread.h"
#include "panels/ConfigurationControls.h"
#include "panels/ConfigurationNames.h"

#include <QPushButton>

using Kestravion::AudioNode;

namespace {
// Builds the configuration part of an audio node's page and turns the choices in its boxes into a
// request for the working thread. The boxes hold the pending choice, while currentConfiguration in
// the node item holds the one to compare with; their difference is the summary of unapplied
// changes, and reverting copies the item's values back into the boxes. The button and applyChanges
// both send the choice as one complete configuration, and a change notification for this node
// moves the boxes. buildContents creates the boxes, so it comes before applying or reverting.
AudioNodeData* audioData(NodeData* nodeData)
{
    // The cast is unchecked: the page must be given an item that really is an AudioNodeData.
    return static_cast<AudioNodeData*>(nodeData);
}
} // namespace

AudioNodeInfoWidget::AudioNodeInfoWidget(NodeData* nodeData, QWidget* parent)
    : NodeInfoWidget(nodeData, parent)
{
    if (WorkingThread* thread = KestravionSession::instance()->getWorkingThread())
        connect(this, &AudioNodeInfoWidget::setAudioConfig, thread, &WorkingThread::onSetAudioConfig);
}

void AudioNodeInfoWidget::buildContents()
{
    addNodeInfoRows();
    addPropertyEditors();
    addConfigurationControls();
    // Comes after addConfigurationControls because it dereferences the boxes and the button made
    // there. A node that is not controlled still shows its values, in disabled controls.
    setConfigurationEnabled(getNodeData()->controlled);
    setMinimumWidth(250);
}

void AudioNodeInfoWidget::addConfigurationControls()
{
    const AudioNodeData* data = audioData(getNodeData());
    const std::vector<AudioNode::Configuration>& configurations = *data->configurations;
    m_sampleRateBox = new KVComboBox;
    m_bitsBox = new KVComboBox;
    m_channelsBox = new KVComboBox;
    // Configurations at 16000, 48000 and 16000 Hz give two items, "16000Hz" and "48000Hz"; the
    // plain number is kept as item data and is what applying reads back.
    fillConfigurationBox(m_sampleRateBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.sampleRate; }),
                         [](int rate) { return QString("%1Hz").arg(rate); });
    fillConfigurationBox(m_bitsBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.bitsPerSample; }),
                         decimalText);
    fillConfigurationBox(m_channelsBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.channels; }),
                         decimalText);
    // Without a current configuration the boxes stay as filled, with nothing selected.
    if (data->currentConfiguration)
        selectConfiguration(*data->currentConfiguration);
    m_setButton = addConfigurationRows(formLayout(),
                                       {{"Sampling rate :", m_sampleRateBox},
                                        {"Bits per sample :", m_bitsBox},
                                        {"Channels :", m_channelsBox}},
                                       true);
    connect(m_setButton, SIGNAL(clicked()), this, SLOT(on_setConfig()));
}

void AudioNodeInfoWidget::selectConfiguration(const AudioNode::Configuration& configuration)
{
    selectConfigurationValue(m_sampleRateBox, configuration.sampleRate);
    selectConfigurationValue(m_bitsBox, configuration.bitsPerSample);
    selectConfigurationValue(m_channelsBox, configuration.channels);
}

bool AudioNodeInfoWidget::hasUnappliedChanges()
{
    // Derived from the summary text, so the answer and the summary cannot disagree.
    return !getUnappliedChanges().isEmpty();
}

QString AudioNodeInfoWidget::getUnappliedChanges()
{
    const AudioNode::Configuration* current = audioData(getNodeData())->currentConfiguration.get();
    // With no configuration to compare with, or no boxes yet, there is nothing to report, and
    // hasUnappliedChanges returns false.
    if (!current || !m_sampleRateBox)
        return QString();
    QString text;
    appendChangeLine(text, " - Sample rate changed from %1 to %2.\n", current->sampleRate,
                     chosenConfigurationValue(m_sampleRateBox), decimalText);
    appendChangeLine(text, " - Bits per sample changed from %1 to %2.\n", current->bitsPerSample,
                     chosenConfigurationValue(m_bitsBox), decimalText);
    appendChangeLine(text, " - Channel count changed from %1 to %2.\n", current->channels,
                     chosenConfigurationValue(m_channelsBox), decimalText);
    return text;
}

void AudioNodeInfoWidget::revertChanges()
{
    if (const AudioNode::Configuration* current = audioData(getNodeData())->currentConfiguration.get())
        selectConfiguration(*current);
}

void AudioNodeInfoWidget::applyChanges()
{
    NodeData* data = getNodeData();
    if (data->disconnected)
        return;
    // The arguments go by position as channels, bits, rate, the reverse of the rows on the page.
    // They are all ints, so a swapped pair would still compile.
    const AudioNode::Configuration configuration(chosenConfigurationValue(m_channelsBox),
                                                 chosenConfigurationValue(m_bitsBox),
                                                 chosenConfigurationValue(m_sampleRateBox));
    // The use is counted before the signal goes out, so the item is already held when the working
    // thread receives it.
    data->incrementUseCount();
    emit setAudioConfig(data, configuration);
}

void AudioNodeInfoWidget::on_setConfig()
{
    applyChanges();
}

void AudioNodeInfoWidget::onAudioConfigurationChanged(Kestravion::Node node,
                                                      AudioNode::Configuration configuration)
{
    // The notification may concern another node, or come before buildContents has made the boxes.
    if (node != getNodeData()->node || !m_sampleRateBox)
        return;
    selectConfiguration(configuration);
}

void AudioNodeInfoWidget::setConfigurationEnabled(bool enabled)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_sampleRateBox, m_bitsBox, m_channelsBox, m_setButton})
        control->setEnabled(enabled);
}
