// Opening a buffer's sub-window in the MDI area: with its enabling property switched on (a window the user
// opens) or as it is (a window that replaces another).
#pragma once

class BufferData;
class BufferSubWindow;
class MdiArea;

// Main thread only; the area gives the session and the display host (MdiArea::setSession, setDisplayHost)
// before either is called.

// Titles the window "type [model - serial]" (empty, with a warning in the log, when the camera cannot be
// read), shows it, raises the node's use count of the buffer's enabling property and switches it on; a
// Combined view also switches on the confidence map. Never null.
BufferSubWindow* openBufferWindow(MdiArea* area, BufferData* buffer);
// The same window with the ordinary display widget, changing no property and no use count; null, with
// nothing made, when the camera cannot be read for the title.
BufferSubWindow* createBufferWindow(MdiArea* area, BufferData* buffer);
