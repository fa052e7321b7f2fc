// Reading a drop on the MDI area back into the buffer the device tree's drag carried.
#include "app/BufferDropDecoder.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"
#include "panels/DeviceTreeSession.h"

#include <QByteArray>
#include <QDataStream>
#include <QMimeData>

#include <cstdint>

// Turns a drop into a live buffer in two stages: it first rejects a drop by source and format,
// then reads one integer and searches the session's devices, nodes and buffers for an item at that
// address. The pointer returned comes from the session's lists, not from the drag data.
BufferData* decodeBufferDrop(const QMimeData* data, const QObject* source, const QObject* ownTree,
                             DeviceTreeSession& session)
{
    static const QString itemListType = "application/x-qabstractitemmodeldatalist";
    if (!data || !source || source != ownTree || !data->hasFormat(itemListType))
        return nullptr;
    const QByteArray bytes = data->data(itemListType);
    QDataStream stream(bytes);
    qint64 identity = 0;
    stream >> identity;
    // Fewer than eight bytes leave the stream in an error state; bytes after the eighth are not
    // looked at.
    if (stream.status() != QDataStream::Ok)
        return nullptr;
    for (unsigned int d = 0; d < session.getDeviceCount(); ++d)
        for (NodeData* node : session.getDevice(static_cast<int>(d))->nodes)
            for (BufferData* buffer : node->buffers)
                if (static_cast<qint64>(reinterpret_cast<std::intptr_t>(buffer)) == identity)
                    return buffer;
    return nullptr;
}
