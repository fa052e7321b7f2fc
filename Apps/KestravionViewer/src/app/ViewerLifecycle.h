// The viewer's singletons and threads between the start-up and the end of the program: made, connected and
// started in their fixed order, and destroyed in theirs.
#pragma once

class KestravionViewer;
class QApplication;

// Main thread, once the context holder exists (startViewerSession): makes the event thread, the working and
// recording threads (each moved to itself) and the main window, gives the holder the window and the working
// thread (the node pages send their configurations to it, the property writes update the window's export
// actions), registers the library value types, makes the connections and starts the three threads. The
// application then quits with its last window or when the event thread asks for it, and ends the library
// loop as it quits; the event and working threads' results reach the window (the pop-ups and the buffer
// windows holding the sender until the main thread has handled them); the window's requests reach the
// working and recording threads. Returns the window, not yet shown.
KestravionViewer* startViewer(QApplication& application);
// Main thread, after the event loop and startViewer: the singletons go, the event thread first, the holder
// last but one.
void endViewer();
