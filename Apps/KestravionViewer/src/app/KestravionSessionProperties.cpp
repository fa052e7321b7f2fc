// The context holder's typed property access: by-name reads and writes with the viewer's failure reporting.
#include "app/KestravionSession.h"

#include "app/DeviceData.h"
#include "app/KestravionViewer.h"
#include "app/NodeData.h"
#include "app/Popups.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

template <typename T>
bool writeProperty(KestravionViewer* window, const Kestravion::Interface& object, NodeData* node,
                   const QString& name, const T& value)
{
    const QByteArray encoded = name.toLocal8Bit();
    try {
        Kestravion::Property<T>::setValue(object, encoded.constData(), value);
    } catch (const Kestravion::Exception& exception) {
        showWarningPopup(
                QString("Could not set property %1: %2").arg(name, QString::fromLocal8Bit(exception.what())));
        return false;
    }
    // A frame stored before the change no longer matches the node's settings.
    if (node)
        node->hasSamples = false;
    if (window)
        window->updateExportActions();
    return true;
}

template <typename T>
T readProperty(const Kestravion::Interface& object, const QString& name)
{
    const QByteArray encoded = name.toLocal8Bit();
    try {
        return Kestravion::Property<T>::getValue(object, encoded.constData());
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not get property %: %", encoded.constData(), exception.what());
        return T{};
    }
}

Kestravion::Interface deviceObject(DeviceData* device)
{
    return Kestravion::Interface(device->device);
}

Kestravion::Interface nodeObject(NodeData* node)
{
    return Kestravion::Interface(node->node);
}

} // namespace

bool KestravionSession::setDeviceBoolProperty(DeviceData* device, const QString& name, bool value)
{
    return writeProperty(m_mainWindow, deviceObject(device), nullptr, name, value);
}
bool KestravionSession::setDeviceIntProperty(DeviceData* device, const QString& name, int value)
{
    return writeProperty(m_mainWindow, deviceObject(device), nullptr, name, value);
}
bool KestravionSession::setDeviceFloatProperty(DeviceData* device, const QString& name, float value)
{
    return writeProperty(m_mainWindow, deviceObject(device), nullptr, name, value);
}
bool KestravionSession::getDeviceBoolProperty(DeviceData* device, const QString& name)
{
    return readProperty<bool>(deviceObject(device), name);
}
int KestravionSession::getDeviceIntProperty(DeviceData* device, const QString& name)
{
    return readProperty<int>(deviceObject(device), name);
}
float KestravionSession::getDeviceFloatProperty(DeviceData* device, const QString& name)
{
    return readProperty<float>(deviceObject(device), name);
}

bool KestravionSession::setNodeBoolProperty(NodeData* node, const QString& name, bool value)
{
    return writeProperty(m_mainWindow, nodeObject(node), node, name, value);
}
bool KestravionSession::setNodeIntProperty(NodeData* node, const QString& name, int value)
{
    return writeProperty(m_mainWindow, nodeObject(node), node, name, value);
}
bool KestravionSession::setNodeFloatProperty(NodeData* node, const QString& name, float value)
{
    return writeProperty(m_mainWindow, nodeObject(node), node, name, value);
}
bool KestravionSession::setNodeExposureAutoProperty(NodeData* node, const QString& name,
                                                    Kestravion::ExposureAuto value)
{
    return writeProperty(m_mainWindow, nodeObject(node), node, name, value);
}
bool KestravionSession::setNodeCoordinateSystemProperty(NodeData* node, const QString& name,
                                                        Kestravion::CoordinateSystemType value)
{
    return writeProperty(m_mainWindow, nodeObject(node), node, name, value);
}
bool KestravionSession::setNodeVectorUint32Property(NodeData* node, const QString& name,
                                                    const std::vector<unsigned int>& value)
{
    return writeProperty(m_mainWindow, nodeObject(node), node, name, value);
}
bool KestravionSession::getNodeBoolProperty(NodeData* node, const QString& name)
{
    return readProperty<bool>(nodeObject(node), name);
}
int KestravionSession::getNodeIntProperty(NodeData* node, const QString& name)
{
    return readProperty<int>(nodeObject(node), name);
}
float KestravionSession::getNodeFloatProperty(NodeData* node, const QString& name)
{
    return readProperty<float>(nodeObject(node), name);
}
Kestravion::ExposureAuto KestravionSession::getNodeExposureAutoProperty(NodeData* node, const QString& name)
{
    return readProperty<Kestravion::ExposureAuto>(nodeObject(node), name);
}
Kestravion::CoordinateSystemType KestravionSession::getNodeCoordinateSystemProperty(NodeData* node,
                                                                                    const QString& name)
{
    return readProperty<Kestravion::CoordinateSystemType>(nodeObject(node), name);
}
std::vector<unsigned int> KestravionSession::getNodeVectorUint32Property(NodeData* node, const QString& name)
{
    return readProperty<std::vector<unsigned int>>(nodeObject(node), name);
}
