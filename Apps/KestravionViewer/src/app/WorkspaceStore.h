// The saved workspace in the settings store: the record writers and the walk that saves the cameras, their
// nodes and the open buffer windows, and the reading back of a node's entry for its restore.
#pragma once

#include "app/BufferType.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

class BufferData;
class DeviceData;
class DeviceTreeSession;
class NodeData;

// Keys under "workspace/": "devices/%1/…", "nodes/%1/…" and "buffers/%1/…" with a "size" key per list that
// counts only complete entries. Reading a list stops at its size key or after the highest entry the store
// holds, whichever comes first, so a damaged size costs no more than the entries. Saving runs on the main
// thread when the main window closes; reading may run on any thread (the store is locked, Preferences).
class WorkspaceStore
{
public:
    // One saved buffer window, as its node's restore opens it again.
    struct SavedBuffer
    {
        BufferType type;
        QPoint position;
        QSize size;
        bool maximized;
        float x, y, z, distance, pan, tilt;
    };

    // Each writer appends one entry and returns its index; -1 when the entry could not be written, with a
    // warning in the log and nothing of the entry left in the store.
    int saveDevice(DeviceData* device);
    int saveNode(NodeData* node, int deviceIndex);
    int saveBuffer(BufferData* buffer, int nodeIndex);

    // After the geometry: every camera of the session in list order with its nodes, and each buffer that
    // has a window. A camera whose serial cannot be read is left out with its nodes and buffers, a node
    // whose entry fails with its buffers; the walk goes on with the next one.
    static void saveItems(DeviceTreeSession& session);

    // The first node entry of that type on a camera of that serial; -1 when none. A hand-edited entry whose
    // device index names no device entry matches nothing.
    static int findNodeEntry(const QString& typeName, const QString& serial);
    // The buffer entries of node entry j in index order.
    static std::vector<SavedBuffer> savedBuffersOfNode(int nodeEntry);

private:
    int m_devices = 0;
    int m_nodes = 0;
    int m_buffers = 0;
};
