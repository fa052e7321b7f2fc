// The signal and slot connections between the viewer's application, threads and main window.
#pragma once

class KestravionThread;
class KestravionViewer;
class QApplication;
class RecordingThread;
class WorkingThread;

// Main thread, once, after the value types are registered and before any of the threads starts: the
// application quits with its last window or when the event thread asks for it, and stops the library loop
// as it quits; the event and working threads' results reach the window (the pop-ups and the buffer windows
// holding the sender until the main thread has handled them); the window's requests reach the working and
// recording threads. Main's own connections, and those of the tests that drive the whole viewer in their
// process.
void connectViewer(QApplication& application, KestravionThread& eventThread, WorkingThread& workingThread,
                   RecordingThread& recordingThread, KestravionViewer& window);
