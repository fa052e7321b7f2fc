// The depth node page: PRV, IMU version and range, the hidden fan switch and the configuration boxes.
#include "panels/DepthNodeInfoWidget.h"

#include "app/DepthNodeData.h"
#include "app/KVComboBox.h"
#include "app/KestravionSession.h"
#include "app/SelectableLabel.h"
#include "app/WorkingThread.h"
#include "panels/ConfigurationControls.h"
#include "panels/ConfigurationNames.h"
#include "panels/ElidedLabel.h"
#include "panels/PropertyEditors.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Enumerations.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

using Kestravion::DepthNode;
using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

// Builds a depth node's page: device readings, an optional switch for a hidden property, and four
// configuration boxes with a button. Choices stay in the boxes until applyChanges packs them into
// one configuration and emits it for the working thread; until then they are compared with
// currentConfiguration in the node item, which is also what a revert restores. Notifications flow
// the other way: a configuration change for this node moves the boxes, and a changed reading
// refreshes its label, with the range also stored in the node item. Labels and boxes are null
// until buildContents has run, and a label stays null if its reading failed.
DepthNodeData* depthData(NodeData* nodeData)
{
    // An unchecked downcast: the page must be created with a DepthNodeData item.
    return static_cast<DepthNodeData*>(nodeData);
}

QString imuVersionText(unsigned int version)
{
    // Eight hexadecimal digits, padded with zeros: 0x1a2b gives "0x00001A2B". The prefix is added
    // after toUpper, so its x stays lower case.
    return "0x" + QString("%1").arg(version, 8, 16, QChar('0')).toUpper();
}

QString rangeText(float range)
{
    // The 'g' format drops trailing zeros: 4.0 gives "4m" and 0.5 gives "0.5m".
    return QString("%1m").arg(QString::number(range, 'g'));
}

QString modeName(int mode)
{
    return QString::fromLatin1(
            DepthNode::CameraMode_toString(static_cast<DepthNode::CameraMode>(mode)).c_str());
}

QString saturationName(int saturation)
{
    return saturation ? "enabled" : "disabled";
}

} // namespace

DepthNodeInfoWidget::DepthNodeInfoWidget(NodeData* nodeData, QWidget* parent)
    : NodeInfoWidget(nodeData, parent)
{
    if (WorkingThread* thread = KestravionSession::instance()->getWorkingThread())
        connect(this, &DepthNodeInfoWidget::setDepthConfig, thread, &WorkingThread::onSetDepthConfig);
}

void DepthNodeInfoWidget::buildContents()
{
    addNodeInfoRows();
    addDepthInfoRows();
    addPropertyEditors();
    // The fan switch is added only when the session shows hidden items, and sits between the
    // property editors and the configuration rows.
    if (KestravionSession::isShowHidden())
        addFanEditor();
    addConfigurationControls();
    // Last, because it dereferences the four boxes and the button.
    setConfigurationEnabled(getNodeData()->controlled);
}

void DepthNodeInfoWidget::addDepthInfoRows()
{
    DepthNode node = getNodeData()->node.as<DepthNode>();
    // The readings share one try block, so the first failure ends the section but keeps the rows
    // already added. If the IMU version cannot be read, the PRV row stays, and m_imuLabel and
    // m_rangeLabel remain null. The rest of the page is still built.
    try {
        m_prvLabel = new QLabel(QString::number(node.getPrvNumber()));
        addNamedRow(formLayout(), "PRV Number : ", m_prvLabel);
        m_imuLabel = new SelectableLabel(imuVersionText(node.getImuFwVersion()));
        addNamedRow(formLayout(), "IMU Version :", m_imuLabel);
        m_rangeLabel = new SelectableLabel(rangeText(node.getRange()));
        addNamedRow(formLayout(), "Range : ", m_rangeLabel);
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not generate depth node info: %", exception.what());
    }
}

void DepthNodeInfoWidget::addFanEditor()
{
    const Kestravion::PropertyBase property = getNodeData()->node.getType().getProperty("_noFan");
    // The property is looked up by name at run time, so it may be absent or of another type; the
    // page then simply has no switch. The type test also has to pass before the conversion to
    // Property<bool> below.
    if (!property.isSet() || !property.is<Kestravion::Property<bool>>())
        return;
    const Kestravion::Interface object(getNodeData()->node);
    QCheckBox* box = createBoolEditor(property.as<Kestravion::Property<bool>>().getValue(object));
    // Connected after the box has received the current value, so building the page does not write
    // the property back to the node.
    connect(box, SIGNAL(toggled(bool)), this, SLOT(on_nodeSetPropertyBool(bool)));
    addEditorRow(box, property);
}

void DepthNodeInfoWidget::addConfigurationControls()
{
    const DepthNodeData* data = depthData(getNodeData());
    const std::vector<DepthNode::Configuration>& configurations = *data->configurations;
    m_formatBox = new KVComboBox;
    m_frameRateBox = new KVComboBox;
    m_modeBox = new KVComboBox;
    m_saturationBox = new KVComboBox;
    fillConfigurationBox(m_formatBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.frameFormat; }),
                         frameFormatItemText);
    fillConfigurationBox(m_frameRateBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.framerate; }),
                         frameRateItemText);
    // Enum values and the saturation flag become ints in distinctFieldValues. For saturation that
    // leaves at most two items, 0 "Disabled" before 1 "Enabled", and just one when the node's
    // configurations agree.
    fillConfigurationBox(m_modeBox, distinctFieldValues(configurations, [](const auto& c) { return c.mode; }),
                         modeName);
    fillConfigurationBox(m_saturationBox,
                         distinctFieldValues(configurations, [](const auto& c) { return c.saturation; }),
                         [](int saturation) { return QString(saturation ? "Enabled" : "Disabled"); });
    // The boxes must be filled first, since selecting looks for the value among their items. With
    // no current configuration they stay unselected.
    if (data->currentConfiguration)
        selectConfiguration(*data->currentConfiguration);
    m_setButton = addConfigurationRows(formLayout(),
                                       {{"Format :", m_formatBox},
                                        {"Frame rate :", m_frameRateBox},
                                        {"Mode :", m_modeBox},
                                        {"Saturation :", m_saturationBox}},
                                       false);
    connect(m_setButton, SIGNAL(clicked()), this, SLOT(on_setConfig()));
}

void DepthNodeInfoWidget::selectConfiguration(const DepthNode::Configuration& configuration)
{
    selectConfigurationValue(m_formatBox, static_cast<int>(configuration.frameFormat));
    selectConfigurationValue(m_frameRateBox, configuration.framerate);
    selectConfigurationValue(m_modeBox, static_cast<int>(configuration.mode));
    // The flag is turned into the same 0 or 1 that the items carry as data, so the lookup matches.
    selectConfigurationValue(m_saturationBox, configuration.saturation ? 1 : 0);
}

bool DepthNodeInfoWidget::hasUnappliedChanges()
{
    // Builds the full summary and tests it for text, so a field added to getUnappliedChanges is
    // covered here as well.
    return !getUnappliedChanges().isEmpty();
}

QString DepthNodeInfoWidget::getUnappliedChanges()
{
    const DepthNode::Configuration* current = depthData(getNodeData())->currentConfiguration.get();
    // Without a current configuration there is no baseline, and before buildContents there are no
    // boxes; either way no change is reported.
    if (!current || !m_formatBox)
        return QString();
    QString text;
    appendChangeLine(text, " - Frame format changed from %1 to %2.\n", static_cast<int>(current->frameFormat),
                     chosenConfigurationValue(m_formatBox), frameFormatName);
    // The format string already holds "fps", hence the bare number: 30 to 60 gives " - Frame rate
    // changed from 30fps to 60fps."
    appendChangeLine(text, " - Frame rate changed from %1fps to %2fps.\n", current->framerate,
                     chosenConfigurationValue(m_frameRateBox), decimalText);
    appendChangeLine(text, " - mode changed from %1 to %2.\n", static_cast<int>(current->mode),
                     chosenConfigurationValue(m_modeBox), modeName);
    // Both sides are reduced to 0 or 1 before the comparison, so saturationName receives just
    // these two values.
    appendChangeLine(text, " - saturation changed from %1 to %2.\n", current->saturation ? 1 : 0,
                     chosenConfigurationValue(m_saturationBox) != 0 ? 1 : 0, saturationName);
    return text;
}

void DepthNodeInfoWidget::revertChanges()
{
    if (const DepthNode::Configuration* current = depthData(getNodeData())->currentConfiguration.get())
        selectConfiguration(*current);
}

void DepthNodeInfoWidget::applyChanges()
{
    NodeData* data = getNodeData();
    // For a disconnected node nothing is counted or sent, and the boxes keep their choice.
    if (data->disconnected)
        return;
    const DepthNode::Configuration configuration(
            static_cast<Kestravion::FrameFormat>(chosenConfigurationValue(m_formatBox)),
            chosenConfigurationValue(m_frameRateBox),
            static_cast<DepthNode::CameraMode>(chosenConfigurationValue(m_modeBox)),
            chosenConfigurationValue(m_saturationBox) != 0);
    // Counted before the emit, because the job may end, and drop the use, as soon as the working
    // thread has the signal.
    data->incrementUseCount();
    emit setDepthConfig(data, configuration);
}

void DepthNodeInfoWidget::on_setConfig()
{
    applyChanges();
}

void DepthNodeInfoWidget::onReadOnlyPropertyChanged(Kestravion::PropertyBase property)
{
    const std::string name = property.name();
    const Kestravion::Interface object(getNodeData()->node);
    try {
        // The label is null when the first reading failed; the version is then not read again and
        // no row is added later.
        if (name == "imuFwVersion" && m_imuLabel) {
            m_imuLabel->setText(
                    imuVersionText(Kestravion::Property<unsigned int>::getValue(object, "imuFwVersion")));
        } else if (name == "range") {
            // Read once, before either store: if the read throws, the label and the item both keep
            // their old range. The item is updated even when the page has no range label.
            const float range = Kestravion::Property<float>::getValue(object, "range");
            if (m_rangeLabel)
                m_rangeLabel->setText(rangeText(range));
            depthData(getNodeData())->range = range;
        }
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not get property %: %", name, exception.what());
    }
}

void DepthNodeInfoWidget::onDepthConfigurationChanged(Kestravion::Node node,
                                                      DepthNode::Configuration configuration)
{
    // Changes of other nodes are ignored, as are those that arrive before the boxes exist.
    if (node != getNodeData()->node || !m_formatBox)
        return;
    selectConfiguration(configuration);
}

void DepthNodeInfoWidget::setConfigurationEnabled(bool enabled)
{
    // The explicit element type lets box and button pointers share one list. None is tested for
    // null, so the controls must already be built.
    for (QWidget* control : std::initializer_list<QWidget*>{m_formatBox, m_frameRateBox, m_modeBox,
                                                            m_saturationBox, m_setButton})
        control->setEnabled(enabled);
}
