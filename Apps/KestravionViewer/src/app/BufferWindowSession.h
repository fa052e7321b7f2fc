// What the MDI area and the buffer sub-windows ask of the context holder: the displayed-buffer list, the
// per-node use counts of the enabling properties, the node property writes and the tree's row updates.
#pragma once

#include "panels/DeviceTreeSession.h"

#include <QModelIndex>
#include <QString>

class BufferData;

// The windows own this interface; the context holder implements it for the process, tests with a session of
// their own. Main thread only, like the windows.
class BufferWindowSession : public DeviceTreeSession
{
public:
    // The buffer gets a window (addBuffer) or loses it (removeBuffer): the node's subscriber count and the
    // list of displayed buffers follow.
    virtual void addBuffer(BufferData* buffer) = 0;
    virtual void removeBuffer(BufferData* buffer) = 0;
    // Use counts of an enabling property, kept for each node apart, so that one camera's windows never
    // switch another camera's maps. release returns the count left; a name never acquired gives -1.
    virtual void acquireEnableProperty(const NodeData* node, const QString& name) = 0;
    virtual int releaseEnableProperty(const NodeData* node, const QString& name) = 0;
    // Writes the node's boolean property; false after telling the user why it was refused.
    virtual bool setNodeBoolProperty(NodeData* node, const QString& name, bool value) = 0;
    // The tree repaints the rows between the two indexes (a buffer row is bold while it has a window).
    virtual void notifyTreeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) = 0;
};
