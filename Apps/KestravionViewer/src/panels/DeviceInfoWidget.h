// The info panel's page for a camera: model, serial, versions, overheating and one editor a writable
// property.
#pragma once

#include <Kestravion/Device.h>
#include <Kestravion/PropertyBase.h>

#include <QWidget>

#include <map>
#include <vector>

class DeviceData;
class QFormLayout;
class SelectableLabel;

// Complete when constructed; holds one reference on its device item. Editors follow the node page's
// conventions (named after the property, written through the context holder, refused writes shown again,
// values the page puts in itself never written back) without range probes.
// Threads: main thread only.
class DeviceInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // A library exception while an editor is made passes on to the caller.
    DeviceInfoWidget(DeviceData* deviceData, QWidget* parent = nullptr);
    ~DeviceInfoWidget() override;

    // A library property change of any device.
    void onPropertyChanged(Kestravion::Device device, Kestravion::PropertyBase property);
    // Only "overheating" changes something: the overheating label.
    void onReadOnlyPropertyChanged(Kestravion::PropertyBase property);

    QWidget* findEditor(const QString& name) const;
    SelectableLabel* getOverheatingLabel() const { return m_overheatingLabel; }

protected slots:
    void on_nodeSetPropertyString();
    void on_nodeSetPropertyFloat(double value);
    void on_nodeSetPropertyInt(int value);
    void on_nodeSetPropertyBool(bool value);

private:
    void addDeviceInfoRows();
    void addPropertyEditors();
    QWidget* createPropertyWidget(Kestravion::PropertyBase property);
    void showOverheating(bool overheating);

    DeviceData* m_deviceData;
    QFormLayout* m_formLayout;
    std::vector<QWidget*> m_editors;
    std::map<Kestravion::PropertyBase, QWidget*> m_editorMap;
    SelectableLabel* m_overheatingLabel = nullptr;
};
