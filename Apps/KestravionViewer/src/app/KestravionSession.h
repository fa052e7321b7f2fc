// The viewer's context holder: the start-up settings, the library context and the current depth palette.
#pragma once

#include "render/DepthPalette.h"

#include "foundation/Mutex.h"
#include "foundation/ThreadSafety.h"

#include <Kestravion/Context.h>
#include <Kestravion/EnumerationValues.h>

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class DeviceData;
class KestravionViewer;
class NodeData;
class WorkingThread;

// One a process. Main sets the start-up settings before the holder exists and before any thread starts; any
// thread may read them afterwards. instance, destroyInstance and the getters may be called from any thread;
// main creates the holder before the threads start and destroys it after they end. The palette is changed
// and read under the palette lock (lockedPalette).
class KestravionSession
{
    struct Key
    {};

public:
    // Reached only through instance.
    explicit KestravionSession(Key);
    ~KestravionSession();

    // Builds the holder on first use: the context in standalone mode, of the server on the set port, or of
    // the server on 6809 when the port is 0; then the "Close range" palette. A Kestravion::Exception leaves
    // no holder and passes on.
    static KestravionSession* instance();
    // Whether the holder exists; does not build it.
    static bool exists();
    static void destroyInstance();

    static void setStandalone(bool value);
    static void setDisableDepth(bool value);
    static void setDisableColor(bool value);
    static void setDisableAudio(bool value);
    static void setDisablePopups(bool value);
    static void setShowHidden(bool value);
    // 0 means the library's default port.
    static void setPort(std::uint16_t value);

    static bool isStandalone();
    static bool isDisableDepth();
    static bool isDisableColor();
    static bool isDisableAudio();
    static bool isDisablePopups();
    static bool isShowHidden();
    static std::uint16_t getPort();

    Kestravion::Context getContext() const { return m_context; }

    void setMainWindow(KestravionViewer* window) { m_mainWindow = window; }
    KestravionViewer* getMainWindow() const { return m_mainWindow; }
    void setWorkingThread(WorkingThread* thread) { m_workingThread = thread; }
    WorkingThread* getWorkingThread() const { return m_workingThread; }

    // Sample times are shown relative to this stamp.
    void setTimeReference(long long reference) { m_timeReference = reference; }
    long long getRelativeTime(long long time) const { return time - m_timeReference; }

    Kestravion::Utils::Threading::Mutex& paletteMutex() KESTRAVION_RETURN_CAPABILITY(m_paletteMutex)
    {
        return m_paletteMutex;
    }
    // The current palette; the caller holds the palette lock while it uses it.
    DepthPalette& getPalette() KESTRAVION_REQUIRES(m_paletteMutex) { return *m_palette; }
    // Copies the palette into the current one, under the palette lock.
    void setPalette(const DepthPalette& palette) KESTRAVION_EXCLUDES(m_paletteMutex);

    // Typed property access by name on an item's library object (KestravionSessionProperties.cpp). Main
    // thread only; no lock of the holder is taken. A setter returns whether the library took the value: on
    // a refusal it shows "Could not set property %1: %2" as a warning pop-up; on success a node's hasSamples
    // is cleared and the main window's export actions are brought up to date. A getter logs "Could not get
    // property %: %" at WARNING on a failure and returns the type's zero value (an empty vector). Only the
    // library's exceptions are caught.
    bool setDeviceBoolProperty(DeviceData* device, const QString& name, bool value);
    bool setDeviceIntProperty(DeviceData* device, const QString& name, int value);
    bool setDeviceFloatProperty(DeviceData* device, const QString& name, float value);
    bool getDeviceBoolProperty(DeviceData* device, const QString& name);
    int getDeviceIntProperty(DeviceData* device, const QString& name);
    float getDeviceFloatProperty(DeviceData* device, const QString& name);
    bool setNodeBoolProperty(NodeData* node, const QString& name, bool value);
    bool setNodeIntProperty(NodeData* node, const QString& name, int value);
    bool setNodeFloatProperty(NodeData* node, const QString& name, float value);
    bool setNodeExposureAutoProperty(NodeData* node, const QString& name, Kestravion::ExposureAuto value);
    bool setNodeCoordinateSystemProperty(NodeData* node, const QString& name,
                                         Kestravion::CoordinateSystemType value);
    bool setNodeVectorUint32Property(NodeData* node, const QString& name,
                                     const std::vector<unsigned int>& value);
    bool getNodeBoolProperty(NodeData* node, const QString& name);
    int getNodeIntProperty(NodeData* node, const QString& name);
    float getNodeFloatProperty(NodeData* node, const QString& name);
    Kestravion::ExposureAuto getNodeExposureAutoProperty(NodeData* node, const QString& name);
    Kestravion::CoordinateSystemType getNodeCoordinateSystemProperty(NodeData* node, const QString& name);
    std::vector<unsigned int> getNodeVectorUint32Property(NodeData* node, const QString& name);

private:
    static std::atomic<bool> s_standalone;
    static std::atomic<bool> s_disableDepth;
    static std::atomic<bool> s_disableColor;
    static std::atomic<bool> s_disableAudio;
    static std::atomic<bool> s_disablePopups;
    static std::atomic<bool> s_showHidden;
    static std::atomic<std::uint16_t> s_port;

    Kestravion::Utils::Threading::Mutex m_paletteMutex;
    Kestravion::Context m_context;
    std::unique_ptr<DepthPalette> m_palette KESTRAVION_PT_GUARDED_BY(m_paletteMutex);
    std::atomic<KestravionViewer*> m_mainWindow{nullptr};
    std::atomic<WorkingThread*> m_workingThread{nullptr};
    std::atomic<long long> m_timeReference{0};
};
