// The viewer's event bridge: the library's event loop on its own thread, its events as Qt signals, and the
// sample handlers that fill the buffers' slots and textures.
#pragma once

#include "app/ViewerMetaTypes.h"

#include "foundation/threads/Mutex.h"

#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Interface.h>

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

class BufferData;
class DepthNodeData;
class KestravionSession;
class NodeData;

// One a process, owned by the main thread (not moved to its own thread, so its slot runs there).
// Threads: run, every library handler connected here and the three sample handlers run on this thread,
// inside Kestravion::Context::run; every signal is emitted here and queued to the main thread (popup with a
// blocking connection, so it holds this thread until the pop-up is closed). on_aboutToQuitApplication runs
// on the main thread. quitOnExit and loopRunning are shared between the two and atomic; mutex serialises the
// quit requests only.
class KestravionThread : public QThread
{
    Q_OBJECT
    struct Key
    {};

public:
    // Reached only through instance.
    explicit KestravionThread(Key);
    static KestravionThread* instance();
    // Waits for the thread without a time limit, then deletes it.
    static void destroyInstance();

    ~KestravionThread() override;

    // Sample handlers, connected by the session while a buffer of the node is displayed. A sample of a node
    // the session no longer lists is ignored; one whose maps or region do not fit the buffer marks it
    // no-data. A library exception other than TransportException is logged and drops the sample; a
    // TransportException passes on and ends the loop. The locks are released on every way out.
    void onNewDepthSample(Kestravion::DepthNode node, Kestravion::DepthNode::NewSampleReceived2Data data);
    void onNewColorSample(Kestravion::ColorNode node, Kestravion::ColorNode::NewSampleReceived2Data data);
    void onNewAudioSample(Kestravion::AudioNode node, Kestravion::AudioNode::NewSampleReceived2Data data);

    // Library handlers of the devices, nodes and clients.
    void onDeviceAddedEvent(Kestravion::Context context, Kestravion::Device device);
    void onDeviceRemovedEvent(Kestravion::Context context, Kestravion::Device device);
    void onNodeAddedEvent(Kestravion::Device device, Kestravion::Node node);
    void onNodeRemovedEvent(Kestravion::Device device, Kestravion::Node node);
    void onPropertyChangedEvent(Kestravion::Interface source,
                                Kestravion::Interface::PropertyChangedData data);
    void onButtonPressedEvent(Kestravion::DepthNode node, Kestravion::Depth::ButtonEventData data);
    void onButtonReleasedEvent(Kestravion::DepthNode node, Kestravion::Depth::ButtonEventData data);
    void onClientConnectedEvent(Kestravion::Context context, Kestravion::Context::ClientConnectedData client);
    void onClientDisconnectedEvent(Kestravion::Context context,
                                   Kestravion::Context::ClientDisconnectedData client);

    // Whether the library loop runs on this thread now.
    bool isLoopRunning() const { return m_loopRunning; }

signals:
    void deviceConnected(Kestravion::Device device);
    void deviceDisconnected(Kestravion::Device device);
    void nodeConnected(Kestravion::Device device, Kestravion::Node node);
    void nodeDisconnected(Kestravion::Node node);
    void newFrame(BufferData* bufferData);
    void propertyChanged(Kestravion::Device device, Kestravion::PropertyBase prop);
    void propertyChanged(Kestravion::Node node, Kestravion::PropertyBase prop);
    void setStatusMessage(QString message, int timeout);
    void popup(int level, QString text);
    void quitQApplication();

public slots:
    // Main thread, directly from the application's aboutToQuit: quits the library loop and keeps the main
    // thread's events flowing until the loop has returned.
    void on_aboutToQuitApplication();

protected:
    void run() override;

private:
    // The session, taken by run, or by the first handler called on a thread that never ran (a benchmark's).
    KestravionSession* holder();
    void connectDeviceEvents(Kestravion::Device& device, bool withProperties);
    void connectNodeEvents(Kestravion::Node& node);
    void runLoop(Kestravion::Context& context);
    // The first stored sample of the run sets the session's time reference.
    void noteStoredSample(NodeData* node, unsigned long long timeOfCapture, unsigned long long timeOfArrival);
    void storeDepthSample(DepthNodeData* node, Kestravion::Depth::SampleData& sample);
    void storeColorSample(NodeData* node, Kestravion::Color::SampleData& sample);
    void storeAudioSample(NodeData* node, Kestravion::Audio::SampleData& sample);

    KestravionSession* m_contextHolder = nullptr;
    Kestravion::Utils::Threading::Mutex m_mutex;
    bool m_firstSample = true;
    std::atomic<bool> m_quitOnExit{true};
    std::atomic<bool> m_loopRunning{false};
    // Set by a quit request; run then does not enter (or re-enter) the loop.
    std::atomic<bool> m_quitRequested{false};
};
