// What the main window asks of the context holder beyond the device tree's and the buffer windows' needs:
// the tree view and the streaming state.
#pragma once

#include "app/BufferWindowSession.h"

class DeviceTreeView;

// The window owns this interface; the context holder implements it for the process, tests with a session of
// their own. Main thread only.
class MainWindowSession : public BufferWindowSession
{
public:
    // The view through which the context holder reaches the tree model.
    virtual void setDeviceTreeView(DeviceTreeView* view) = 0;
    // Puts the holder into the Frozen state, whatever the state was.
    virtual void pauseStreaming() = 0;
    virtual bool isFrozen() const = 0;
    // The info panel asks about unapplied configuration changes of the page it shows.
    virtual void promptApplyChanges() = 0;
};
