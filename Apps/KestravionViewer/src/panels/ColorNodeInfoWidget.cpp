// The colour node page: format, compression, frame rate and power-line boxes.
#include "panels/ColorNodeInfoWidget.h"

#include "app/ColorNodeData.h"
#include "app/KVComboBox.h"
#include "app/KestravionSession.h"
#include "app/WorkingThread.h"
#include "panels/ConfigurationControls.h"
#include "panels/ConfigurationNames.h"
#include "render/ViewerUtilities.h"

#include <Kestravion/Enumerations.h>

#include <QPushButton>

using Kestravion::ColorNode;

namespace {

// Builds the configuration part of a colour node's page: four boxes filled from the node's
// configurations, and a button that sends the chosen combination to the working thread. Enum
// fields travel through the boxes as ints, cast on the way in and cast back when a configuration
// is put together. The boxes are compared with currentConfiguration in the node item to list
// unapplied changes, and are set from it on a revert. A configuration notification for this node
// sets them too, replacing a choice not yet applied. buildContents creates the boxes, so it comes
// before applying or reverting.
ColorNodeData* colorData(NodeData* nodeData)
{
    // Nothing checks the type here: the item passed to the constructor must be a ColorNodeData.
    return static_cast<ColorNodeData*>(nodeData);
}

QString compressionName(int compression)
{
    // fromLatin1 copies the characters, so the returned text does not depend on the lifetime of
    // the library's string.
    return QString::fromLatin1(
            Kestravion::CompressionType_toString(static_cast<Kestravion::CompressionType>(compression))
                    .c_str());
}

} // namespace

ColorNodeInfoWidget::ColorNodeInfoWidget(NodeData* nodeData, QWidget* parent)
    : NodeInfoWidget(nodeData, parent)
{
    // The link to the working thread is made once, here, and only if the session has such a thread
    // at that moment; a thread created later is not picked up by an existing page.
    if (WorkingThread* thread = KestravionSession::instance()->getWorkingThread())
        connect(this, &ColorNodeInfoWidget::setColorConfig, thread, &WorkingThread::onSetColorConfig);
}

void ColorNodeInfoWidget::buildContents()
{
    addNodeInfoRows();
    addPropertyEditors();
    addConfigurationControls();
    // Needs the boxes and the button to exist, so it follows addConfigurationControls.
    setConfigurationEnabled(getNodeData()->controlled);
}

void ColorNodeInfoWidget::addConfigurationControls()
{
    const ColorNodeData* data = colorData(getNodeData());
    const std::vector<ColorNode::Configuration>& configurations = *data->configurations;
    m_formatBox = new KVComboBox;
    m_compressionBox = new KVComboBox;
    m_frameRateBox = new KVComboBox;
    m_powerLineBox = new KVComboBox;
    // Values are sorted by their number, not by their text, so formats appear in the order of the
    // enum values.
    fillConfigurationBox(m_formatBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.frameFormat; }),
                         frameFormatItemText);
    fillConfigurationBox(m_compressionBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.compression; }),
                         compressionName);
    fillConfigurationBox(m_frameRateBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.framerate; }),
                         frameRateItemText);
    fillConfigurationBox(
            m_powerLineBox,
            distinctFieldValues(configurations, [](const auto& c) { return c.powerLineFrequency; }),
            powerLineFrequencyName);
    // Selecting comes after filling: a value can be found only among items already in the box.
    // Without a current configuration nothing is selected.
    if (data->currentConfiguration)
        selectConfiguration(*data->currentConfiguration);
    m_setButton = addConfigurationRows(formLayout(),
                                       {{"Format :", m_formatBox},
                                        {"Compression :", m_compressionBox},
                                        {"Frame rate :", m_frameRateBox},
                                        {"PL freq :", m_powerLineBox}},
                                       true);
    connect(m_setButton, SIGNAL(clicked()), this, SLOT(on_setConfig()));
}

void ColorNodeInfoWidget::selectConfiguration(const ColorNode::Configuration& configuration)
{
    selectConfigurationValue(m_formatBox, static_cast<int>(configuration.frameFormat));
    selectConfigurationValue(m_compressionBox, static_cast<int>(configuration.compression));
    selectConfigurationValue(m_frameRateBox, configuration.framerate);
    selectConfigurationValue(m_powerLineBox, static_cast<int>(configuration.powerLineFrequency));
}

bool ColorNodeInfoWidget::hasUnappliedChanges()
{
    return !getUnappliedChanges().isEmpty();
}

QString ColorNodeInfoWidget::getUnappliedChanges()
{
    const ColorNode::Configuration* current = colorData(getNodeData())->currentConfiguration.get();
    // The format box stands for the whole set, since addConfigurationControls creates the four
    // together.
    if (!current || !m_formatBox)
        return QString();
    QString text;
    // The summary uses the bare format name, while the box item also shows the resolution when the
    // format has one.
    appendChangeLine(text, " - Frame format changed from %1 to %2.\n", static_cast<int>(current->frameFormat),
                     chosenConfigurationValue(m_formatBox), frameFormatName);
    appendChangeLine(text, " - Compression changed from %1 to %2.\n", static_cast<int>(current->compression),
                     chosenConfigurationValue(m_compressionBox), compressionName);
    // The unit is part of the format string, so the plain number is passed: 25 to 30 reads
    // "changed from 25fps to 30fps". frameRateItemText would add a second unit.
    appendChangeLine(text, " - Frame rate changed from %1fps to %2fps.\n", current->framerate,
                     chosenConfigurationValue(m_frameRateBox), decimalText);
    appendChangeLine(text, " - Power line frequency changed from %1 to %2.\n",
                     static_cast<int>(current->powerLineFrequency), chosenConfigurationValue(m_powerLineBox),
                     powerLineFrequencyName);
    return text;
}

void ColorNodeInfoWidget::revertChanges()
{
    if (const ColorNode::Configuration* current = colorData(getNodeData())->currentConfiguration.get())
        selectConfiguration(*current);
}

void ColorNodeInfoWidget::applyChanges()
{
    NodeData* data = getNodeData();
    if (data->disconnected)
        return;
    // The frame rate is the second argument and the compression the last, which differs from the
    // order of the rows. A box with nothing selected contributes 0.
    const ColorNode::Configuration configuration(
            static_cast<Kestravion::FrameFormat>(chosenConfigurationValue(m_formatBox)),
            chosenConfigurationValue(m_frameRateBox),
            static_cast<Kestravion::PowerLineFrequency>(chosenConfigurationValue(m_powerLineBox)),
            static_cast<Kestravion::CompressionType>(chosenConfigurationValue(m_compressionBox)));
    // Must precede the emit: the working thread may finish the job at any time after it, and the
    // use it drops has to be counted by then.
    data->incrementUseCount();
    emit setColorConfig(data, configuration);
}

void ColorNodeInfoWidget::on_setConfig()
{
    applyChanges();
}

void ColorNodeInfoWidget::onColorConfigurationChanged(Kestravion::Node node,
                                                      ColorNode::Configuration configuration)
{
    if (node != getNodeData()->node || !m_formatBox)
        return;
    // The boxes move with their signals blocked, and the item's currentConfiguration is not
    // written here.
    selectConfiguration(configuration);
}

void ColorNodeInfoWidget::setConfigurationEnabled(bool enabled)
{
    // The element type is spelled out because the list mixes box and button pointers, from which
    // no common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_formatBox, m_compressionBox, m_frameRateBox,
                                                            m_powerLineBox, m_setButton})
        control->setEnabled(enabled);
}
