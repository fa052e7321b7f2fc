// A connected node's part of the saved workspace applied again.
#include "app/WorkspaceNodeRestore.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"
#include "app/Preferences.h"
#include "app/WorkspaceRestoreSink.h"
#include "app/WorkspaceStore.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <QThread>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

QVariant saved(int entry, const QString& field)
{
    return Preferences::value(QString("workspace/nodes/%1/%2").arg(entry).arg(field));
}

int savedInt(int entry, const char* field)
{
    return saved(entry, QString("config/") + field).toInt();
}

// The serial of the node's camera; empty when it stays empty or cannot be read.
QString cameraSerial(NodeData* node)
{
    const int tries = node->node.is<Kestravion::DepthNode>() ? 1 : 5;
    try {
        Kestravion::Device device = node->deviceData ? node->deviceData->device : Kestravion::Device();
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (attempt > 0)
                QThread::msleep(500);
            const std::string serial = device.getSerialNumber();
            if (!serial.empty())
                return QString::fromStdString(serial);
        }
        writeLog(ZQ_LOG_WARNING, "serial number is an empty string");
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "could not get serial number: %", exception.what());
    }
    return QString();
}

void applyConfiguration(NodeData* node, int entry, WorkspaceRestoreSink& sink)
{
    if (node->node.is<Kestravion::DepthNode>()) {
        Kestravion::DepthNode::Configuration configuration;
        configuration.frameFormat =
                static_cast<decltype(configuration.frameFormat)>(savedInt(entry, "format"));
        configuration.framerate = savedInt(entry, "frameRate");
        configuration.mode = static_cast<decltype(configuration.mode)>(savedInt(entry, "mode"));
        configuration.saturation = saved(entry, "config/saturation").toBool();
        sink.setDepthConfiguration(node, configuration);
    } else if (node->node.is<Kestravion::ColorNode>()) {
        Kestravion::ColorNode::Configuration configuration;
        configuration.frameFormat =
                static_cast<decltype(configuration.frameFormat)>(savedInt(entry, "format"));
        configuration.framerate = savedInt(entry, "frameRate");
        configuration.powerLineFrequency = static_cast<decltype(configuration.powerLineFrequency)>(
                savedInt(entry, "powerLineFrequency"));
        configuration.compression =
                static_cast<decltype(configuration.compression)>(savedInt(entry, "compression"));
        sink.setColorConfiguration(node, configuration);
    } else if (node->node.is<Kestravion::AudioNode>()) {
        sink.setAudioConfiguration(node, Kestravion::AudioNode::Configuration(
                                                 savedInt(entry, "nbChannels"), savedInt(entry, "bps"),
                                                 savedInt(entry, "samplingRate")));
    }
}

// The number of saved properties the node refused.
int applyProperties(NodeData* node, int entry)
{
    const Kestravion::Interface object(node->node);
    int failures = 0;
    for (const Kestravion::PropertyBase& property : node->properties) {
        try {
            if (property.isReadOnly() || property.isReadOnly(object))
                continue;
            const std::string name = property.name();
            const QString field = "properties/" + QString::fromStdString(name);
            if (!Preferences::contains(QString("workspace/nodes/%1/%2").arg(entry).arg(field)))
                continue;
            const QVariant value = saved(entry, field);
            if (property.is<Kestravion::Property<bool>>())
                Kestravion::Property<bool>::setValue(object, name.c_str(), value.toBool());
            else if (property.is<Kestravion::Property<int>>())
                Kestravion::Property<int>::setValue(object, name.c_str(), value.toInt());
            else if (property.is<Kestravion::Property<float>>())
                Kestravion::Property<float>::setValue(object, name.c_str(), value.toFloat());
        } catch (const Kestravion::Exception&) {
            ++failures;
        }
    }
    return failures;
}

void restoreMatchedNode(NodeData* node, int entry, WorkspaceRestoreSink& sink)
{
    for (const WorkspaceStore::SavedBuffer& window : WorkspaceStore::savedBuffersOfNode(entry))
        if (BufferData* buffer = node->findBuffer(window.type))
            sink.addBuffer(buffer, window.position, window.size, window.maximized, window.x, window.y,
                           window.z, window.distance, window.pan, window.tilt);

    Kestravion::Context context = sink.getContext();
    bool tookControl = false;
    try {
        if (!node->deviceData || !node->deviceData->controlled) {
            context.requestControl(node->node, 0);
            tookControl = true;
        }
        applyConfiguration(node, entry, sink);
    } catch (const Kestravion::Exception& exception) {
        sink.popup(2,
                   QString("Could not set node configuration automatically:   \n\n%1").arg(exception.what()));
    }
    if (const int failures = applyProperties(node, entry))
        sink.popup(2, QString("%1 properties could not be set automatically.").arg(failures));
    if (tookControl) {
        try {
            context.releaseControl(node->node);
        } catch (const Kestravion::Exception& exception) {
            writeLog(ZQ_LOG_WARNING, "Could not release control after the workspace restore: %",
                     exception.what());
        }
    }
    if (saved(entry, "registered").toBool())
        sink.registerNode(node);
    if (saved(entry, "controlled").toBool())
        sink.controlNode(node);
}

} // namespace

void restoreNodeWorkspace(NodeData* node, WorkspaceRestoreSink& sink)
{
    try {
        const QString serial = node->disconnected ? QString() : cameraSerial(node);
        if (!serial.isEmpty()) {
            const int entry = WorkspaceStore::findNodeEntry(
                    QString::fromStdString(node->node.getType().name()), serial);
            if (entry >= 0)
                restoreMatchedNode(node, entry, sink);
        }
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "Could not restore the node's workspace: %", exception.what());
    }
    sink.jobDone(node);
}
