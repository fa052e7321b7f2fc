// What the property access and the panels reach of the main window and the working thread through one point.
#pragma once

#include <functional>

class QObject;

// INTEGRATION SEAM. The main window (KestravionViewer::updateExportActions) and the working thread (the
// receiver of onSetDepthConfig, onSetColorConfig and onSetAudioConfig) are not part of this library yet; the
// step that brings them in installs them here, and the tests install stand-ins. Until then the export
// update does nothing and configuration requests reach no one.
// Threads: main thread only.
class ViewerSeam
{
public:
    static void setExportActionsUpdater(std::function<void()> updater);
    // Brings the main window's export actions up to date (a frame stored before a change no longer matches).
    static void updateExportActions();

    // The object whose onSet*Config slots take the panels' configurations; null for none.
    static void setConfigurationReceiver(QObject* receiver);
    static QObject* configurationReceiver();
};
