// The generic node page: identity rows, editors by value type, range probes and writes.
#include "panels/NodeInfoWidget.h"

#include "app/DepthNodeData.h"
#include "app/KVDoubleSpinBox.h"
#include "app/KVSpinBox.h"
#include "app/KestravionSession.h"
#include "app/NodeData.h"
#include "app/Popups.h"
#include "app/QHLine.h"
#include "app/SelectableLabel.h"
#include "panels/ElidedLabel.h"
#include "panels/PropertyEditors.h"
#include "panels/PropertyRangeProbe.h"
#include "render/ViewerUtilities.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>
#include <Kestravion/UnsupportedNode.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <limits>
#include <sstream>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

using VectorProperty = Kestravion::Property<std::vector<unsigned int>>;

// A node that is none of the three known kinds reads as unsupported, whatever its actual type.
QString nodeKindText(const Kestravion::Node& node)
{
    if (node.is<Kestravion::AudioNode>())
        return "Audio Node";
    if (node.is<Kestravion::ColorNode>())
        return "Color Node";
    if (node.is<Kestravion::DepthNode>())
        return "Depth Node";
    return "Unsupported Node";
}

// Pads to four hexadecimal digits, so 1118 becomes "0x045E". The prefix is added after toUpper()
// so that its x stays lower case.
QString usbIdText(int id)
{
    return "0x" + QString("%1").arg(id, 4, 16, QChar('0')).toUpper();
}

// Text, colours and look of the list entry of one 0xRRGGBB value.
void showListEntry(QListWidgetItem* item, unsigned int value)
{
    // For 0xFF8000 this gives red 255, green 128 and blue 0.
    const int red = static_cast<int>((value >> 16) & 0xff);
    const int green = static_cast<int>((value >> 8) & 0xff);
    const int blue = static_cast<int>(value & 0xff);
    // Six hexadecimal digits without a prefix, the form on_nodeSetPropertyVectorUint32 parses back
    // after an edit.
    item->setText(QString("%1").arg(value, 6, 16, QChar('0')));
    item->setBackground(QColor(red, green, blue, 255));
    // The weights add up to 128, so the shift by 7 yields a brightness from 0 to 255. Pure red
    // gives 9690 >> 7 = 75 and white text, pure green 19380 >> 7 = 151 and black text.
    const bool dark = ((38 * red + 76 * green + 14 * blue) >> 7) < 128;
    item->setForeground(dark ? QColor(Qt::white) : QColor(Qt::black));
}

// Gives the log one string for int and float alike, in the stream's default format.
template <typename T>
std::string numberText(T value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

} // namespace

// The page holds a reference on the node data from here to its destructor, so the raw pointer can
// be used in every slot in between. No rows are added yet; that is left to buildContents.
NodeInfoWidget::NodeInfoWidget(NodeData* nodeData, QWidget* parent)
    : QWidget(parent)
    , m_nodeData(nodeData)
    , m_formLayout(new QFormLayout)
{
    m_nodeData->ref();
    setLayout(m_formLayout);
}

NodeInfoWidget::~NodeInfoWidget()
{
    m_nodeData->unref();
    m_nodeData = nullptr;
}

// Called by InfoWidget::showNode once the page is constructed, while a unique_ptr still owns it,
// so an exception from here destroys the page. The generic page shows only the identity rows and
// does not add the property editors.
void NodeInfoWidget::buildContents()
{
    addNodeInfoRows();
}

// Answering false makes InfoWidget::promptApplyChanges return before it asks, so the empty
// revertChanges and applyChanges below are not reached from there for a page that keeps this
// default.
bool NodeInfoWidget::hasUnappliedChanges()
{
    return false;
}

QString NodeInfoWidget::getUnappliedChanges()
{
    return QString();
}

void NodeInfoWidget::revertChanges()
{}

void NodeInfoWidget::applyChanges()
{}

void NodeInfoWidget::onReadOnlyPropertyChanged(Kestravion::PropertyBase)
{}

void NodeInfoWidget::onDepthConfigurationChanged(Kestravion::Node, Kestravion::DepthNode::Configuration)
{}

void NodeInfoWidget::onColorConfigurationChanged(Kestravion::Node, Kestravion::ColorNode::Configuration)
{}

void NodeInfoWidget::onAudioConfigurationChanged(Kestravion::Node, Kestravion::AudioNode::Configuration)
{}

// Searches by the object name that addEditorRow sets, which is the property's name. Returns null
// when the property got no editor, so callers have to check.
QWidget* NodeInfoWidget::findEditor(const QString& name) const
{
    for (QWidget* editor : m_editors) {
        if (editor->objectName() == name)
            return editor;
    }
    return nullptr;
}

// One try block covers all rows: when a library call throws, the rows already added stay, the
// remaining ones are left out and the page is still usable.
void NodeInfoWidget::addNodeInfoRows()
{
    Kestravion::Node& node = m_nodeData->node;
    try {
        addNamedRow(m_formLayout, "Node type :", new SelectableLabel(nodeKindText(node)));
        if (node.is<Kestravion::UnsupportedNode>()) {
            Kestravion::UnsupportedNode unsupported = node.as<Kestravion::UnsupportedNode>();
            addNamedRow(m_formLayout, "Reason : ",
                        new SelectableLabel(QString::fromLatin1(unsupported.getReason().c_str())));
        }
        addNamedRow(m_formLayout,
                    "Media interface :", new SelectableLabel(QString::number(node.getMediaInterface())));
        addNamedRow(m_formLayout, "VID :", new SelectableLabel(usbIdText(node.getVID())));
        addNamedRow(m_formLayout, "PID :", new SelectableLabel(usbIdText(node.getPID())));
        addNamedRow(m_formLayout,
                    "Serial :", new SelectableLabel(QString::fromLatin1(node.getSerialNumber().c_str())));
        addNamedRow(m_formLayout, "Revision :", new SelectableLabel(QString::number(node.getRevision())));
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not generate node info: %", exception.what());
    }
}

// The editors follow the order of the node's property list below a separator line. A property for
// which createPropertyWidget returns null gets no row.
void NodeInfoWidget::addPropertyEditors()
{
    m_formLayout->addRow(new QHLine);
    for (const Kestravion::PropertyBase& property : m_nodeData->properties) {
        // Hidden properties ("_noFan") get an editor only where a page offers them under --showhidden.
        if (property.name().starts_with('_'))
            continue;
        if (QWidget* editor = createPropertyWidget(property))
            addEditorRow(editor, property);
    }
}

void NodeInfoWidget::addEditorRow(QWidget* editor, const Kestravion::PropertyBase& property)
{
    // Asks about this particular node, unlike the isReadOnly() without an argument in
    // createPropertyWidget: a property that is writable in general but locked at the moment gets a
    // visible, disabled editor. The enabled state is also what several write slots test before
    // they write.
    editor->setEnabled(!property.isReadOnly(Kestravion::Interface(m_nodeData->node)));
    const QString name = QString::fromLatin1(property.name().c_str());
    // The write slots take the property's name from the sender's object name, so it must match the
    // library's name exactly.
    editor->setObjectName(name);
    m_editors.push_back(editor);
    addNamedRow(m_formLayout, name, editor);
    // onNodePropertyChanged finds the editor through this map; findEditor uses the list instead.
    m_editorMap.emplace(property, editor);
}

// Builds the editor that matches the property's value type, or returns null when there is none to
// show. In each branch the current value is set before the signal is connected; the other way
// round, filling the editor would write the value back to the node. The widget has no parent until
// addEditorRow puts it into the layout.
QWidget* NodeInfoWidget::createPropertyWidget(Kestravion::PropertyBase property)
{
    using namespace Kestravion;
    const Interface object(m_nodeData->node);
    try {
        if (property.isReadOnly())
            return nullptr;
        const std::string name = property.name();
        if (property.is<Property<bool>>()) {
            auto* box = createBoolEditor(property.as<Property<bool>>().getValue(object));
            connect(box, SIGNAL(toggled(bool)), this, SLOT(on_nodeSetPropertyBool(bool)));
            return box;
        }
        if (property.is<Property<int>>()) {
            const Property<int> typed = property.as<Property<int>>();
            // The whole int range stands when the property is not probed.
            int minimum = std::numeric_limits<int>::min();
            int maximum = std::numeric_limits<int>::max();
            int step = 1;
            // The probe writes to the node, so it is skipped while the property is locked. The
            // editor then starts with the default range and is disabled by addEditorRow.
            if (!typed.isReadOnly(object))
                probeIntRange(name, minimum, maximum, step);
            auto* box = createIntEditor(minimum, maximum, step, typed.getValue(object));
            connect(box, SIGNAL(valueChanged(int)), this, SLOT(on_nodeSetPropertyInt(int)));
            return box;
        }
        if (property.is<Property<float>>()) {
            const Property<float> typed = property.as<Property<float>>();
            // A locked float property keeps this range, -1000 to 1000 in steps of 1.
            float minimum = -1000.0f;
            float maximum = 1000.0f;
            float step = 1.0f;
            if (!typed.isReadOnly(object))
                probeFloatRange(name, minimum, maximum, step);
            auto* box = createFloatEditor(minimum, maximum, step, typed.getValue(object));
            connect(box, SIGNAL(valueChanged(double)), this, SLOT(on_nodeSetPropertyFloat(double)));
            return box;
        }
        // Text values get a label that is connected to no slot, so nothing is written from it; it
        // still becomes a row and is registered like an editor.
        if (property.is<Property<std::string>>())
            return createNotSupportedLabel();
        if (property.is<Property<ExposureAuto>>()) {
            // Each entry carries its enum value as item data, and findData turns a value back into
            // an index. Code that reads or sets the box must go through the data, not the index. A
            // value without an entry gives -1 and leaves the box without a selection.
            auto* box = new QComboBox;
            box->addItem("Auto", static_cast<int>(EXPOSURE_AUTO_AUTO));
            box->addItem("Manual", static_cast<int>(EXPOSURE_AUTO_MANUAL));
            box->setCurrentIndex(
                    box->findData(static_cast<int>(property.as<Property<ExposureAuto>>().getValue(object))));
            connect(box, SIGNAL(currentIndexChanged(int)), this, SLOT(on_nodeSetPropertyExposureAuto(int)));
            return box;
        }
        if (property.is<Property<CoordinateSystemType>>()) {
            const int value =
                    static_cast<int>(property.as<Property<CoordinateSystemType>>().getValue(object));
            auto* box = new QComboBox;
            box->addItem("Left Handed", static_cast<int>(COORDINATE_SYSTEM_TYPE_LEFT_HANDED));
            box->addItem("Right Handed", static_cast<int>(COORDINATE_SYSTEM_TYPE_RIGHT_HANDED));
            box->setCurrentIndex(box->findData(value));
            // The depth node's data keeps its own copy of the coordinate system, which has to
            // follow the property here, after a write and after a library change. The cast holds
            // only because the node was checked to be a depth node.
            if (m_nodeData->node.is<DepthNode>())
                static_cast<DepthNodeData*>(m_nodeData)->coordinateSystem = value;
            connect(box, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(on_nodeSetPropertyCoordinateSystem(int)));
            return box;
        }
        if (property.is<VectorProperty>()) {
            const std::vector<unsigned int> values = property.as<VectorProperty>().getValue(object);
            // Without entries there would be no row or column to take the size from below.
            if (values.empty())
                return nullptr;
            auto* list = new QListWidget;
            // One entry per value, in order. The number of entries stays fixed from here on, and
            // fillUint32ListWidget relies on it.
            for (unsigned int value : values) {
                auto* item = new QListWidgetItem(list);
                showListEntry(item, value);
                item->setTextAlignment(Qt::AlignHCenter);
                // Entries can be edited in place but not selected, as the selectable flag is left
                // out.
                item->setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled);
            }
            // Has to follow the loop, since the hints come from the entries. Four values with a
            // row hint of 17 give a height of 4 * 17 + 4 = 72, enough to show every row.
            list->setFixedSize(2 * list->sizeHintForColumn(0),
                               static_cast<int>(values.size()) * list->sizeHintForRow(0) + 4);
            connect(list, SIGNAL(itemChanged(QListWidgetItem*)), this,
                    SLOT(on_nodeSetPropertyVectorUint32(QListWidgetItem*)));
            return list;
        }
    } catch (const Kestravion::Exception& exception) {
        // Only this property loses its row; addPropertyEditors goes on with the next one.
        writeLog(ZQ_LOG_WARNING, "Could not generate property widget: %", exception.what());
    }
    return nullptr;
}

// Finds the range by reading and really writing the property on the node, through the two lambdas
// handed to probePropertyRange. Call it only while the property is writable. The caller fills
// minimum, maximum and step with its defaults beforehand. Library exceptions that leave the probe
// are not caught here, so callers need their own handler.
template <typename T>
void NodeInfoWidget::probeRange(const std::string& name, T largest, T smallest, T wholeMinimum, T& minimum,
                                T& maximum, T& step)
{
    using Kestravion::Property;
    const Kestravion::Interface object(m_nodeData->node);
    const char* propertyName = name.c_str();
    const RangeProbeResult result =
            probePropertyRange<T>([&] { return Property<T>::getValue(object, propertyName); },
                                  [&](T value) { Property<T>::setValue(object, propertyName, value); },
                                  largest, smallest, wholeMinimum, minimum, maximum, step);
    // An unreadable refusal is shown to the user, while a property that took both extremes is only
    // logged, with the step in use. Any other result passes silently.
    if (result == RangeProbeResult::RefusalUnreadable)
        showWarningPopup("Could not createPropertyWidget: error parsing ArgumentException, using default "
                         "min/max/step");
    else if (result == RangeProbeResult::BothEndsAccepted)
        writeLog(
                ZQ_LOG_WARNING,
                "Property<T>::setValue() on % did not throw an exception, could not find out the step value, "
                "defaulting to %",
                propertyName, numberText(step));
}

void NodeInfoWidget::probeIntRange(const std::string& name, int& minimum, int& maximum, int& step)
{
    // For int the smallest value is already the most negative one, so the second probe and the
    // whole minimum are the same; for float they differ.
    probeRange<int>(name, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                    std::numeric_limits<int>::min(), minimum, maximum, step);
}

void NodeInfoWidget::probeFloatRange(const std::string& name, float& minimum, float& maximum, float& step)
{
    // The second probe is the smallest positive normal value; a property that takes it and the largest gets
    // the most negative value as its minimum, so negative values stay enterable.
    probeRange<float>(name, std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                      std::numeric_limits<float>::lowest(), minimum, maximum, step);
}

// Overwrites the entries in place. When the number of values differs from the number of entries,
// the list is left as it is.
void NodeInfoWidget::fillUint32ListWidget(QListWidget* list, const std::vector<unsigned int>& values)
{
    if (static_cast<int>(values.size()) != list->count())
        return;
    // Setting text or colours emits itemChanged, which would send a half-updated list to the node
    // through on_nodeSetPropertyVectorUint32.
    const QSignalBlocker blocker(list);
    for (int index = 0; index < list->count(); ++index)
        showListEntry(list->item(index), values[static_cast<std::size_t>(index)]);
}

void NodeInfoWidget::on_nodeSetPropertyString()
{}

// The editor comes from sender(), so this and the other write slots work only when triggered by an
// editor's signal; in a direct call there is no sender. The session's setter and getter for the
// value type are passed as a pair.
void NodeInfoWidget::on_nodeSetPropertyBool(bool value)
{
    writeEditorValue<QCheckBox>(sender(), value, m_nodeData, &KestravionSession::setNodeBoolProperty,
                                &KestravionSession::getNodeBoolProperty);
}

void NodeInfoWidget::on_nodeSetPropertyInt(int value)
{
    writeEditorValue<QSpinBox>(sender(), value, m_nodeData, &KestravionSession::setNodeIntProperty,
                               &KestravionSession::getNodeIntProperty);
}

void NodeInfoWidget::on_nodeSetPropertyFloat(double value)
{
    writeEditorValue<QDoubleSpinBox>(sender(), value, m_nodeData, &KestravionSession::setNodeFloatProperty,
                                     &KestravionSession::getNodeFloatProperty);
}

// Writes the chosen mode, goes back to the session's value if that is refused, and then brings the
// exposure editor in line. The last part runs after a refusal too.
void NodeInfoWidget::on_nodeSetPropertyExposureAuto(int currentIndex)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box || !box->isEnabled())
        return;
    KestravionSession* session = KestravionSession::instance();
    const QString name = box->objectName();
    const auto value = static_cast<Kestravion::ExposureAuto>(box->itemData(currentIndex).toInt());
    if (!session->setNodeExposureAutoProperty(m_nodeData, name, value)) {
        // Without the blocker, reselecting the old entry would enter this slot again and write
        // once more.
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(
                box->findData(static_cast<int>(session->getNodeExposureAutoProperty(m_nodeData, name))));
    }
    // Whether the exposure itself can be written, and its range, follow the automatic mode.
    QWidget* exposure = findEditor("exposure");
    if (!exposure) {
        writeLog(ZQ_LOG_WARNING, "Widget not found 'exposure' - on_nodeSetPropertyExposureAuto");
        return;
    }
    const Kestravion::Interface object(m_nodeData->node);
    // Looked up again from the node's type, since the slot knows only the name. isSet() is tested
    // first so that a node type without this property is not asked whether it is read-only.
    Kestravion::PropertyBase property = m_nodeData->node.getType().getProperty("exposure");
    const bool writable = property.isSet() && !property.isReadOnly(object);
    exposure->setEnabled(writable);
    // Probing writes to the property, so the range is refreshed only when the new mode lets the
    // exposure be written.
    if (!writable)
        return;
    // Starting values for the probe, narrower than the full int range used when the editor is
    // first built.
    int minimum = -65536;
    int maximum = 65535;
    int step = 1;
    try {
        // A library exception leaves the editor enabled with its previous range and step.
        probeIntRange("exposure", minimum, maximum, step);
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not generate property widget: %", exception.what());
        return;
    }
    if (auto* spin = dynamic_cast<KVSpinBox*>(exposure)) {
        // setRange clamps the shown value: with 500 shown and a new maximum of 300 the box changes
        // to 300, and without the blocker that would be written to the node as if the user had
        // entered it.
        const QSignalBlocker blocker(spin);
        spin->setRange(minimum, maximum);
        spin->setSingleStep(step);
    }
}

void NodeInfoWidget::on_nodeSetPropertyCoordinateSystem(int currentIndex)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box || !box->isEnabled())
        return;
    KestravionSession* session = KestravionSession::instance();
    const QString name = box->objectName();
    const int value = box->itemData(currentIndex).toInt();
    if (session->setNodeCoordinateSystemProperty(m_nodeData, name,
                                                 static_cast<Kestravion::CoordinateSystemType>(value))) {
        // The copy changes only after the session accepted the value; on a refusal it keeps the
        // old one, and the box is set back below.
        if (m_nodeData->node.is<Kestravion::DepthNode>())
            static_cast<DepthNodeData*>(m_nodeData)->coordinateSystem = value;
        return;
    }
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(
            box->findData(static_cast<int>(session->getNodeCoordinateSystemProperty(m_nodeData, name))));
}

// The property is written as a whole, so the changed item is ignored and every entry is parsed
// again. One entry that is no hexadecimal number stops the write and restores the whole list.
void NodeInfoWidget::on_nodeSetPropertyVectorUint32(QListWidgetItem*)
{
    auto* list = qobject_cast<QListWidget*>(sender());
    if (!list || !list->isEnabled())
        return;
    std::vector<unsigned int> values;
    for (int index = 0; index < list->count(); ++index) {
        // toUInt returns 0 on failure, which is also the value of a valid "000000"; only the flag
        // tells them apart.
        bool ok = false;
        values.push_back(list->item(index)->text().toUInt(&ok, 16));
        if (!ok) {
            showWarningPopup("cannot convert hexadecimal string to int");
            rereadVector(list);
            return;
        }
    }
    if (!KestravionSession::instance()->setNodeVectorUint32Property(m_nodeData, list->objectName(), values))
        rereadVector(list);
}

// Puts the session's current values back after a bad entry or a refused write. The signals are
// blocked in fillUint32ListWidget, so this does not start another write.
void NodeInfoWidget::rereadVector(QListWidget* list)
{
    fillUint32ListWidget(
            list, KestravionSession::instance()->getNodeVectorUint32Property(m_nodeData, list->objectName()));
}

// Carries a change reported by the library into the matching editor without writing it back.
// Read-only properties go to onReadOnlyPropertyChanged, since createPropertyWidget makes no editor
// for them; the rest are looked up in the editor map.
void NodeInfoWidget::onNodePropertyChanged(Kestravion::Node node, Kestravion::PropertyBase property)
{
    using namespace Kestravion;
    // InfoWidget passes on changes without checking the node, so those of other nodes are dropped
    // here.
    if (node != m_nodeData->node)
        return;
    if (property.isReadOnly()) {
        onReadOnlyPropertyChanged(property);
        return;
    }
    const auto found = m_editorMap.find(property);
    // Not every writable property has an editor: names starting with an underscore, empty vectors
    // and properties whose editor could not be created have none.
    if (found == m_editorMap.end())
        return;
    QWidget* editor = found->second;
    const Interface object(node);
    try {
        // Returns true when it has dealt with the editor; the branches below cover the enum and
        // vector types that remain.
        if (showLibraryValue(editor, property, object))
            return;
        // Setting the box would otherwise trigger its write slot and send the library's own value
        // back to the node.
        const QSignalBlocker blocker(editor);
        if (property.is<Property<ExposureAuto>>()) {
            // The static casts here depend on createPropertyWidget pairing the same value types
            // with the same widgets; change both together.
            auto* box = static_cast<QComboBox*>(editor);
            box->setCurrentIndex(
                    box->findData(static_cast<int>(property.as<Property<ExposureAuto>>().getValue(object))));
        } else if (property.is<Property<CoordinateSystemType>>()) {
            const int value =
                    static_cast<int>(property.as<Property<CoordinateSystemType>>().getValue(object));
            auto* box = static_cast<QComboBox*>(editor);
            box->setCurrentIndex(box->findData(value));
            if (m_nodeData->node.is<DepthNode>())
                static_cast<DepthNodeData*>(m_nodeData)->coordinateSystem = value;
        } else if (property.is<VectorProperty>()) {
            fillUint32ListWidget(static_cast<QListWidget*>(editor),
                                 property.as<VectorProperty>().getValue(object));
        }
    } catch (const Kestravion::Exception& exception) {
        // The editor keeps showing its previous value when the new one cannot be read.
        writeLog(ZQ_LOG_WARNING, "Could not get property %: %", property.name(), exception.what());
    }
}
