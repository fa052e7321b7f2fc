// The device page: identity rows, overheating and the device's property editors.
#include "panels/DeviceInfoWidget.h"

#include "app/DeviceData.h"
#include "app/KVDoubleSpinBox.h"
#include "app/KVSpinBox.h"
#include "app/KestravionSession.h"
#include "app/QHLine.h"
#include "app/SelectableLabel.h"
#include "panels/ElidedLabel.h"
#include "panels/PropertyEditors.h"
#include "render/ViewerUtilities.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Enumerations.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>

#include <limits>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {
// The cast to a 32-bit unsigned value keeps the text to at most eight hex digits: 258 becomes
// 0x102 and -1 becomes 0xffffffff.
QString versionText(std::int32_t version)
{
    return QString("0x%1").arg(static_cast<std::uint32_t>(version), 0, 16);
}
} // namespace

DeviceInfoWidget::DeviceInfoWidget(DeviceData* deviceData, QWidget* parent)
    : QWidget(parent)
    , m_deviceData(deviceData)
    , m_formLayout(new QFormLayout)
{
    // Taken before the rows read the device item; the destructor gives the reference back.
    m_deviceData->ref();
    addDeviceInfoRows();
    addPropertyEditors();
    // Installing the layout makes the page the Qt parent of the widgets the layout holds, so
    // labels and editors created without a parent are deleted with it.
    setLayout(m_formLayout);
}

DeviceInfoWidget::~DeviceInfoWidget()
{
    m_deviceData->unref();
}

// A linear search over the object names that addPropertyEditors set. The first match wins, and
// null means that the property got no editor.
QWidget* DeviceInfoWidget::findEditor(const QString& name) const
{
    for (QWidget* editor : m_editors) {
        if (editor->objectName() == name)
            return editor;
    }
    return nullptr;
}

void DeviceInfoWidget::showOverheating(bool overheating)
{
    m_overheatingLabel->setText(overheating ? "yes" : "no");
    // QColor::fromRgb ignores the alpha bits, so the plain 0 is opaque black and 0xff0000 opaque
    // red.
    setWidgetTextColor(m_overheatingLabel, QColor::fromRgb(overheating ? 0xff0000u : 0u));
}

void DeviceInfoWidget::addDeviceInfoRows()
{
    Kestravion::Device& device = m_deviceData->device;
    // Library failures end here and are only logged, so the constructor still goes on to the
    // property editors.
    try {
        // Read before the label is made: if this first call throws, m_overheatingLabel stays null,
        // which onReadOnlyPropertyChanged tests for.
        const bool overheating = device.getOverheating();
        // The page is the parent from the start, because the label joins the layout only after the
        // other getters have run, and one of them may throw first.
        m_overheatingLabel = new SelectableLabel(this);
        showOverheating(overheating);
        addNamedRow(m_formLayout, "Model:",
                    new SelectableLabel(QString::fromLatin1(
                            Kestravion::Device::Model_toString(device.getModel()).c_str())));
        addNamedRow(m_formLayout,
                    "Serial:", new SelectableLabel(QString::fromLatin1(device.getSerialNumber().c_str())));
        addNamedRow(m_formLayout,
                    "USB backend version:", new SelectableLabel(versionText(device.getUsbBackendVersion())));
        addNamedRow(m_formLayout, "TOF controller version:",
                    new SelectableLabel(versionText(device.getTofControllerVersion())));
        addNamedRow(m_formLayout, "Overheating : ", m_overheatingLabel);
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not generate device info: %", exception.what());
        // The rows end where the failure came; a label made for a row never added stays out of sight.
        if (m_overheatingLabel && m_formLayout->indexOf(m_overheatingLabel) < 0)
            m_overheatingLabel->hide();
    }
}

// Builds one row for each property that createPropertyWidget has a widget for. The widget is then
// reachable in two ways: by object name through findEditor, and by property through m_editorMap
// when the library reports a change.
void DeviceInfoWidget::addPropertyEditors()
{
    m_formLayout->addRow(new QHLine);
    const Kestravion::Interface object(m_deviceData->device);
    for (const Kestravion::PropertyBase& property : m_deviceData->properties) {
        QWidget* editor = createPropertyWidget(property);
        if (!editor)
            continue;
        // createPropertyWidget drops properties that are read-only in general; this asks about the
        // one device. A property that is writable in general but not here keeps its row, with the
        // editor disabled.
        editor->setEnabled(!property.isReadOnly(object));
        const QString name = QString::fromLatin1(property.name().c_str());
        editor->setObjectName(name);
        m_editors.push_back(editor);
        addNamedRow(m_formLayout, name, editor);
        // emplace leaves an existing entry alone, so of two equal properties the first editor
        // would receive the library's changes.
        m_editorMap.emplace(property, editor);
    }
}

// Picks the editor by the property's value type and fills it with the device's current value. Null
// means no row: the property is read-only, or its type is none of bool, int, float and string.
// Nothing is caught here, so a getValue that throws ends the construction of the page.
QWidget* DeviceInfoWidget::createPropertyWidget(Kestravion::PropertyBase property)
{
    using Kestravion::Property;
    const Kestravion::Interface object(m_deviceData->device);
    if (property.isReadOnly())
        return nullptr;
    if (property.is<Property<bool>>()) {
        auto* box = createBoolEditor(property.as<Property<bool>>().getValue(object));
        // Connected only once the box holds the device's value, so that filling it in does not
        // write the value back. The int and float editors below keep the same order.
        connect(box, SIGNAL(toggled(bool)), this, SLOT(on_nodeSetPropertyBool(bool)));
        return box;
    }
    // The editors span their whole type, so the value shown is the device's, never a clamped one.
    if (property.is<Property<int>>()) {
        auto* box = createIntEditor(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1,
                                    property.as<Property<int>>().getValue(object));
        connect(box, SIGNAL(valueChanged(int)), this, SLOT(on_nodeSetPropertyInt(int)));
        return box;
    }
    if (property.is<Property<float>>()) {
        // lowest() is the most negative float; min() would be the smallest positive normal one and
        // would shut out zero and negative values.
        auto* box = createFloatEditor(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(),
                                      1.0f, property.as<Property<float>>().getValue(object));
        connect(box, SIGNAL(valueChanged(double)), this, SLOT(on_nodeSetPropertyFloat(double)));
        return box;
    }
    if (property.is<Property<std::string>>())
        return createNotSupportedLabel();
    return nullptr;
}

void DeviceInfoWidget::on_nodeSetPropertyString()
{}

// Serves all bool editors of the page: sender() tells which box changed, and it is valid only
// while the slot runs from a signal. The getter goes along with the setter so that the device's
// value can be shown again after a refused write. The int and float slots work the same way.
void DeviceInfoWidget::on_nodeSetPropertyBool(bool value)
{
    writeEditorValue<QCheckBox>(sender(), value, m_deviceData, &KestravionSession::setDeviceBoolProperty,
                                &KestravionSession::getDeviceBoolProperty);
}

void DeviceInfoWidget::on_nodeSetPropertyInt(int value)
{
    writeEditorValue<QSpinBox>(sender(), value, m_deviceData, &KestravionSession::setDeviceIntProperty,
                               &KestravionSession::getDeviceIntProperty);
}

void DeviceInfoWidget::on_nodeSetPropertyFloat(double value)
{
    writeEditorValue<QDoubleSpinBox>(sender(), value, m_deviceData,
                                     &KestravionSession::setDeviceFloatProperty,
                                     &KestravionSession::getDeviceFloatProperty);
}

void DeviceInfoWidget::onPropertyChanged(Kestravion::Device device, Kestravion::PropertyBase property)
{
    if (device != m_deviceData->device)
        return;
    // Read-only properties were given no editor, so looking them up in the map would find nothing;
    // they are handled by name instead.
    if (property.isReadOnly()) {
        onReadOnlyPropertyChanged(property);
        return;
    }
    // Properties whose type has no editor are missing from the map, and their changes are ignored.
    const auto found = m_editorMap.find(property);
    if (found == m_editorMap.end())
        return;
    try {
        // Reading the new value can throw; the editor's failure is then logged and does not reach
        // whoever reported the change.
        showLibraryValue(found->second, property, Kestravion::Interface(device));
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not get property %: %", property.name(), exception.what());
    }
}

void DeviceInfoWidget::onReadOnlyPropertyChanged(Kestravion::PropertyBase property)
{
    // The label is null when the first overheating read failed during construction; later changes
    // then have nowhere to be shown.
    if (!m_overheatingLabel || property.name() != "overheating")
        return;
    try {
        // Reads the present value from the device, since the notification carries only the
        // property and not its value.
        showOverheating(Kestravion::Property<bool>::getValue(Kestravion::Interface(m_deviceData->device),
                                                             "overheating"));
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not get property %: %", "overheating", exception.what());
    }
}
