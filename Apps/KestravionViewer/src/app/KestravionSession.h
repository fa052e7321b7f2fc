// The viewer's context holder: the start-up settings, the library context, the item lists, the streaming
// state, the current depth palette and the operations that change a node's state in the library.
#pragma once

#include "app/MainWindowSession.h"
#include "render/DepthPalette.h"

#include "foundation/threads/Mutex.h"
#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Node.h>

#include <QModelIndex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BufferData;
class DeviceData;
class DeviceNodeBufferData;
class DeviceTreeView;
class KestravionViewer;
class NodeData;
class WorkingThread;

// One a process. Main sets the start-up settings before the holder exists and before any thread starts; any
// thread may read them afterwards. instance, destroyInstance and the getters may be called from any thread;
// main creates the holder before the threads start and destroys it after they end.
//
// Threads and locks:
// - dataMutex (recursive) guards the three item lists and the enabling-property counts. The list changes
//   (append, remove; main thread, from the tree model) take it as well as the readers, so the event
//   thread's findNode and findDevice never see a list half changed. acquireNode additionally takes a
//   reference, for a thread that uses the node after the lock is gone.
// - stateMutex serialises the changes of the streaming state (held across the library's start and stop);
//   the state itself is atomic, so the event thread reads it for every sample without waiting for a start.
// - depthStatisticsMutex: the depth sample handler flips the write slots of a node's buffers under it, a
//   display widget reads a buffer's displayed slot under it. paletteMutex: the depth sample handler
//   converts under it, the display widgets' mouse handlers change a node's region under it. The holder
//   takes them only as a depth buffer's window opens (addBuffer): the palette lock alone to copy the
//   palette, then depthStatisticsMutex and the buffer's mutex to make the displayed slot's picture. Order:
//   depthStatisticsMutex, then a buffer's mutex; the palette lock is never held with a buffer's mutex.
// - No lock is held across a library call except stateMutex (addBuffer, removeBuffer and removeNode change
//   the counts under dataMutex and connect or disconnect the sample handlers after releasing it);
//   registration and control run on the main thread, the configuration and streaming operations on the
//   working thread.
// - The calls into the main window and the tree view (the register and control marks, the export and
//   record actions, the rows that changed, the sub-windows of a removed node) are made on the main thread.
class KestravionSession : public MainWindowSession
{
    struct Key
    {};

public:
    enum StreamingState
    {
        Stopped = 0,
        Streaming = 1,
        Frozen = 2,
    };

    // Reached only through instance.
    explicit KestravionSession(Key);
    ~KestravionSession() override;

    // Builds the holder on first use: the context in standalone mode, of the server on the set port, or of
    // the server on 6809 when the port is 0; then the "Close range" palette. A Kestravion::Exception leaves
    // no holder and passes on.
    static KestravionSession* instance();
    // Whether the holder exists; does not build it.
    static bool exists();
    // Drops the lists' references, then the palette and the context.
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
    KestravionViewer* getMainWindow() override { return m_mainWindow; }
    void setWorkingThread(WorkingThread* thread) { m_workingThread = thread; }
    WorkingThread* getWorkingThread() const { return m_workingThread; }
    // Main thread only.
    void setSelectedItem(DeviceNodeBufferData* item) override { m_selectedItem = item; }
    DeviceNodeBufferData* getSelectedItem() const { return m_selectedItem; }
    // Main thread only: the tree view, and the rows between the two indexes that changed.
    void setDeviceTreeView(DeviceTreeView* view) override { m_deviceTreeView = view; }
    void notifyTreeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override;
    // Main thread only: the item's row goes from the tree, which then removes the item from the lists.
    void removeDeviceFromTree(DeviceData* device);
    void removeNodeFromTree(NodeData* node);

    // The info panel's pages and its question about unapplied changes.
    void showNothing() override;
    void showNode(NodeData* node) override;
    void showDevice(DeviceData* device) override;
    void promptApplyChanges() override;

    // Sample times are shown relative to this stamp.
    void setTimeReference(long long reference) { m_timeReference = reference; }
    long long getRelativeTime(long long time) const { return time - m_timeReference; }

    Kestravion::Utils::Threading::Mutex& paletteMutex() KESTRAVION_RETURN_CAPABILITY(m_paletteMutex)
    {
        return m_paletteMutex;
    }
    Kestravion::Utils::Threading::Mutex& depthStatisticsMutex()
            KESTRAVION_RETURN_CAPABILITY(m_depthStatisticsMutex)
    {
        return m_depthStatisticsMutex;
    }
    // The current palette; the caller holds the palette lock while it uses it.
    DepthPalette& getPalette() KESTRAVION_REQUIRES(m_paletteMutex) { return *m_palette; }
    // Copies the palette into the current one, under the palette lock.
    void setPalette(const DepthPalette& palette) KESTRAVION_EXCLUDES(m_paletteMutex);

    // The lists, each read under dataMutex; an index must lie below the matching count.
    unsigned int getDeviceCount() override;
    unsigned int getNodeCount();
    unsigned int getBufferCount();
    DeviceData* getDevice(int index) override;
    NodeData* getNode(int index);
    BufferData* getBuffer(int index);
    int getDeviceNodeCount(int index);
    int getNodeCountOfDevice(const Kestravion::Device& device);
    int getRegisteredNodeCount();
    // The first item with that handle, or null; any thread. The pointer stays valid on the main thread
    // only, which alone removes items.
    DeviceData* findDevice(const Kestravion::Device& device);
    NodeData* findNode(const Kestravion::Node& node);
    // As findNode, with one more reference on the item, which the caller gives back (unref); any thread.
    NodeData* acquireNode(const Kestravion::Node& node);
    // The first node of the given node's camera of that kind, or null.
    NodeData* findColorNodeOfDevice(NodeData* node);
    NodeData* findAudioNodeOfDevice(NodeData* node);
    NodeData* findDepthNodeOfDevice(NodeData* node);

    // Main thread, from the tree model's insertion and removal. The lists take over the item's initial
    // reference; the removals drop it.
    void appendDevice(DeviceData* device) override;
    void appendNode(NodeData* node) override;
    void removeDevice(DeviceData* device) override;
    // Takes the node's displayed buffers off the screen and out of the lists, unlinks it from its device.
    void removeNode(NodeData* node) override;

    // Main thread: a buffer's window opens or closes. The node's sample handler is connected while any of
    // its buffers is displayed (a UV buffer also keeps its camera's colour handler); the buffer's displayed
    // mark follows.
    void addBuffer(BufferData* buffer) override;
    void removeBuffer(BufferData* buffer) override;
    bool isDisplayed(BufferData* buffer);
    // Whether the buffer belongs to a listed node, compared by address only: a queued signal may name a
    // buffer whose node has left (and been freed) since it was sent.
    bool isListed(const BufferData* buffer);
    // Main thread: the node's displayed buffers show no data while it is not registered. (Their display
    // widgets are told by the main window, which owns them.)
    void updateNodeBufferWindows(NodeData* node) override;

    // Open windows that need each enabling property, counted per node so that one camera's windows never
    // keep another's maps on; release returns the new count (-1 for a name never acquired). A removed
    // node's counts go with it.
    void acquireEnableProperty(const NodeData* node, const QString& name) override;
    int releaseEnableProperty(const NodeData* node, const QString& name) override;

    // Main thread. Failures become the warning pop-ups; the flags keep their values then. registerDevice
    // makes no library call: it marks the device, and a library failure while the tree refreshes its row
    // warns ("Could not register device : %2") with the mark kept.
    // Each then sets the main window's mark of its action; registerNode also updates the export actions.
    void registerNode(NodeData* node, bool doRegister) override;
    void registerDevice(DeviceData* device, bool doRegister) override;
    void requestNodeControl(NodeData* node, bool request) override;
    void requestDeviceControl(DeviceData* device, bool request) override;

    // Working thread. With apply the node is given the configuration first (a refusal passes on and changes
    // nothing); then the node's slots are marked for a resize and the configuration becomes its current one.
    void setDepthConfiguration(NodeData* node, const Kestravion::DepthNode::Configuration& configuration,
                               bool apply);
    void setColorConfiguration(NodeData* node, const Kestravion::ColorNode::Configuration& configuration,
                               bool apply);
    void setAudioConfiguration(NodeData* node, const Kestravion::AudioNode::Configuration& configuration,
                               bool apply);

    // A failed start or stop passes the library's exception on and leaves the state as it was.
    void startStreaming() KESTRAVION_EXCLUDES(m_stateMutex);
    void stopStreaming() KESTRAVION_EXCLUDES(m_stateMutex);
    void pauseStreaming() override KESTRAVION_EXCLUDES(m_stateMutex);
    int getStreamingState() const { return m_streamingState; }
    bool isFrozen() const override { return m_streamingState == Frozen; }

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
    bool setNodeBoolProperty(NodeData* node, const QString& name, bool value) override;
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

    // A sample handler to connect or disconnect once dataMutex is released: the library's disconnect waits
    // for a running handler, and a handler may be waiting for dataMutex (acquireNode).
    struct HandlerSwitch
    {
        Kestravion::Node node;
        bool connect;
    };
    static void switchSampleHandler(const Kestravion::Node& node, bool connect);
    void switchSampleHandlers(const std::vector<HandlerSwitch>& switches) KESTRAVION_EXCLUDES(m_dataMutex);
    void subscribe(NodeData* node, std::vector<HandlerSwitch>& switches) KESTRAVION_REQUIRES(m_dataMutex);
    void unsubscribe(NodeData* node, std::vector<HandlerSwitch>& switches) KESTRAVION_REQUIRES(m_dataMutex);
    void removeDisplayedBuffer(BufferData* buffer, std::vector<HandlerSwitch>& switches)
            KESTRAVION_REQUIRES(m_dataMutex);
    // Main thread, as a depth buffer's window opens: its displayed slot gets the picture the handler did not
    // make while the buffer was hidden (a frozen frame shows in a window opened later).
    void makeDisplayedPicture(BufferData* buffer)
            KESTRAVION_EXCLUDES(m_paletteMutex, m_depthStatisticsMutex, m_dataMutex);
    NodeData* findNodeOfDevice(NodeData* node, int kind);
    template <typename Data, typename Handle, typename Configuration>
    void applyConfiguration(NodeData* node, const Configuration& configuration, bool apply);

    Kestravion::Utils::Threading::RecursiveMutex m_dataMutex;
    Kestravion::Utils::Threading::Mutex m_stateMutex;
    Kestravion::Utils::Threading::Mutex m_depthStatisticsMutex;
    Kestravion::Utils::Threading::Mutex m_paletteMutex;
    Kestravion::Context m_context;
    std::vector<DeviceData*> m_devices KESTRAVION_GUARDED_BY(m_dataMutex);
    std::vector<NodeData*> m_nodes KESTRAVION_GUARDED_BY(m_dataMutex);
    std::vector<BufferData*> m_displayedBuffers KESTRAVION_GUARDED_BY(m_dataMutex);
    std::map<std::pair<const NodeData*, QString>, int>
            m_enablePropertyUses KESTRAVION_GUARDED_BY(m_dataMutex);
    std::unique_ptr<DepthPalette> m_palette KESTRAVION_PT_GUARDED_BY(m_paletteMutex);
    std::atomic<KestravionViewer*> m_mainWindow{nullptr};
    std::atomic<WorkingThread*> m_workingThread{nullptr};
    std::atomic<int> m_streamingState{Stopped};
    std::atomic<long long> m_timeReference{0};
    DeviceNodeBufferData* m_selectedItem = nullptr;
    DeviceTreeView* m_deviceTreeView = nullptr;
};
