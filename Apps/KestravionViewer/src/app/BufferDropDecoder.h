// Reading a drop on the MDI area back into the buffer the device tree's drag carried.
#pragma once

class BufferData;
class DeviceTreeSession;
class QMimeData;
class QObject;

// The drag data holds one signed 64-bit integer under "application/x-qabstractitemmodeldatalist": the
// address of the dragged tree item. That value is only compared with the addresses of the session's live
// buffers, never followed, so a forged or stale value finds nothing. Returns the buffer when the drag comes
// from ownTree (the viewer's device tree view, the drag's source) and the value is one of the buffers of the
// session's nodes; null for a foreign drop, data that is too short or of another type, or a value that is
// no buffer. Main thread only, like the session's lists.
BufferData* decodeBufferDrop(const QMimeData* data, const QObject* source, const QObject* ownTree,
                             DeviceTreeSession& session);
