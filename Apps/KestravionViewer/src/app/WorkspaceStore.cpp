// The saved workspace in the settings store.
#include "app/WorkspaceStore.h"

#include "app/BufferData.h"
#include "app/BufferSubWindow.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"
#include "app/Preferences.h"
#include "panels/DeviceTreeSession.h"
#include "render/BufferDisplayWidget.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

QString key(const char* list, int index, const QString& field)
{
    return QString("workspace/%1/%2/%3").arg(list).arg(index).arg(field);
}

// The writable boolean, integer and float properties of the node, by name.
void saveNodeProperties(NodeData* node, int index)
{
    const Kestravion::Interface object(node->node);
    for (const Kestravion::PropertyBase& property : node->properties) {
        if (property.isReadOnly())
            continue;
        const QString name = "properties/" + QString::fromStdString(property.name());
        const std::string plain = property.name();
        QVariant value;
        if (property.is<Kestravion::Property<bool>>())
            value = Kestravion::Property<bool>::getValue(object, plain.c_str());
        else if (property.is<Kestravion::Property<int>>())
            value = Kestravion::Property<int>::getValue(object, plain.c_str());
        else if (property.is<Kestravion::Property<float>>())
            value = Kestravion::Property<float>::getValue(object, plain.c_str());
        else
            continue;
        Preferences::setValue(key("nodes", index, name), value);
    }
}

void saveNodeConfiguration(NodeData* node, int index)
{
    const auto set = [index](const char* field, const QVariant& value) {
        Preferences::setValue(key("nodes", index, QString("config/") + field), value);
    };
    if (node->node.is<Kestravion::AudioNode>()) {
        const auto configuration = node->node.as<Kestravion::AudioNode>().getConfiguration();
        set("samplingRate", configuration.sampleRate);
        set("bps", configuration.bitsPerSample);
        set("nbChannels", configuration.channels);
    } else if (node->node.is<Kestravion::ColorNode>()) {
        const auto configuration = node->node.as<Kestravion::ColorNode>().getConfiguration();
        set("format", static_cast<int>(configuration.frameFormat));
        set("compression", static_cast<int>(configuration.compression));
        set("frameRate", configuration.framerate);
        set("powerLineFrequency", static_cast<int>(configuration.powerLineFrequency));
    } else if (node->node.is<Kestravion::DepthNode>()) {
        const auto configuration = node->node.as<Kestravion::DepthNode>().getConfiguration();
        set("format", static_cast<int>(configuration.frameFormat));
        set("frameRate", configuration.framerate);
        set("mode", static_cast<int>(configuration.mode));
        set("saturation", configuration.saturation);
    }
}

// How far a reading loop goes in a list ("nodes" or "buffers"): its size key, but no further than the highest
// entry the store holds, so that a hand-edited size of two billion costs only what the entries do (the
// working thread reads these, and the viewer's end waits for that thread). No entry at or beyond the size
// is read.
int entriesToRead(const char* list)
{
    const int size = Preferences::value(QString("workspace/%1/size").arg(list)).toInt();
    int end = 0;
    for (const QString& group : Preferences::childGroups(QString("workspace/") + list)) {
        bool isNumber = false;
        const int index = group.toInt(&isNumber);
        if (isNumber && index >= end && index < size)
            end = index + 1;
    }
    return end;
}

} // namespace

int WorkspaceStore::saveDevice(DeviceData* device)
{
    QString serial;
    try {
        serial = QString::fromStdString(device->device.getSerialNumber());
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not get store device serial number: %", exception.what());
        return -1;
    }
    const int index = m_devices++;
    Preferences::setValue(key("devices", index, "serial"), serial);
    Preferences::setValue(key("devices", index, "controlled"), device->controlled.load());
    Preferences::setValue("workspace/devices/size", m_devices);
    return index;
}

int WorkspaceStore::saveNode(NodeData* node, int deviceIndex)
{
    const int index = m_nodes;
    try {
        Preferences::setValue(key("nodes", index, "device"), deviceIndex);
        Preferences::setValue(key("nodes", index, "type"),
                              QString::fromStdString(node->node.getType().name()));
        Preferences::setValue(key("nodes", index, "registered"), node->registered);
        Preferences::setValue(key("nodes", index, "controlled"), node->controlled);
        saveNodeProperties(node, index);
        saveNodeConfiguration(node, index);
    } catch (const Kestravion::Exception& exception) {
        // The index is used again by the next entry: nothing of this one may stay behind.
        Preferences::remove(QString("workspace/nodes/%1").arg(index));
        writeLog(ZQ_LOG_WARNING, "Could not store node: %", exception.what());
        return -1;
    }
    Preferences::setValue("workspace/nodes/size", ++m_nodes);
    return index;
}

int WorkspaceStore::saveBuffer(BufferData* buffer, int nodeIndex)
{
    const int index = m_buffers;
    Preferences::setValue(key("buffers", index, "type"), static_cast<int>(buffer->type));
    Preferences::setValue(key("buffers", index, "node"), nodeIndex);
    const BufferSubWindow* window = buffer->subWindow;
    Preferences::setValue(key("buffers", index, "position"), window ? window->getLastPosition() : QPoint());
    Preferences::setValue(key("buffers", index, "size"), window ? window->getLastSize() : QSize());
    Preferences::setValue(key("buffers", index, "isMaximized"), window && window->isMaximized());
    const auto* display = window ? dynamic_cast<const BufferDisplayWidget*>(window->widget()) : nullptr;
    if (display && display->isThreeD()) {
        const CameraPose camera = display->getCamera();
        const std::pair<const char*, float> fields[] = {{"x", camera.targetX}, {"y", camera.targetY},
                                                        {"z", camera.targetZ}, {"distance", camera.distance},
                                                        {"pan", camera.pan},   {"tilt", camera.tilt}};
        for (const auto& [field, value] : fields)
            Preferences::setValue(key("buffers", index, QString("camera/") + field), QVariant(value));
    }
    Preferences::setValue("workspace/buffers/size", ++m_buffers);
    return index;
}

void WorkspaceStore::saveItems(DeviceTreeSession& session)
{
    WorkspaceStore store;
    for (unsigned int d = 0; d < session.getDeviceCount(); ++d) {
        DeviceData* device = session.getDevice(static_cast<int>(d));
        const int deviceIndex = store.saveDevice(device);
        if (deviceIndex < 0)
            continue;
        for (NodeData* node : device->nodes) {
            const int nodeIndex = store.saveNode(node, deviceIndex);
            if (nodeIndex < 0)
                continue;
            for (BufferData* buffer : node->buffers)
                if (buffer->subWindow)
                    store.saveBuffer(buffer, nodeIndex);
        }
    }
}

int WorkspaceStore::findNodeEntry(const QString& typeName, const QString& serial)
{
    const int devices = Preferences::value("workspace/devices/size").toInt();
    const int nodes = entriesToRead("nodes");
    for (int j = 0; j < nodes; ++j) {
        if (Preferences::value(key("nodes", j, "type")).toString() != typeName)
            continue;
        bool isNumber = false;
        const int device = Preferences::value(key("nodes", j, "device")).toString().toInt(&isNumber);
        if (!isNumber || device < 0 || device >= devices)
            continue;
        if (Preferences::value(key("devices", device, "serial")).toString() == serial)
            return j;
    }
    return -1;
}

std::vector<WorkspaceStore::SavedBuffer> WorkspaceStore::savedBuffersOfNode(int nodeEntry)
{
    std::vector<SavedBuffer> saved;
    const int buffers = entriesToRead("buffers");
    for (int k = 0; k < buffers; ++k) {
        bool isNumber = false;
        if (Preferences::value(key("buffers", k, "node")).toString().toInt(&isNumber) != nodeEntry ||
            !isNumber)
            continue;
        const auto camera = [k](const char* field) {
            return Preferences::value(key("buffers", k, QString("camera/") + field)).toFloat();
        };
        saved.push_back({static_cast<BufferType>(Preferences::value(key("buffers", k, "type")).toInt()),
                         Preferences::value(key("buffers", k, "position")).toPoint(),
                         Preferences::value(key("buffers", k, "size")).toSize(),
                         Preferences::value(key("buffers", k, "isMaximized"), false).toBool(), camera("x"),
                         camera("y"), camera("z"), camera("distance"), camera("pan"), camera("tilt")});
    }
    return saved;
}
