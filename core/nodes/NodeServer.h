// Kestravion::Core::NodeServer, the base of every node server: node event, sample pool, streamer thread,
// per-context streaming, frame reads and the hand-back of samples.
#pragma once

#include "core/context/ControlGate.h"
#include "core/nodes/Sample.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/Queue.h"
#include "foundation/threads/RecursiveMutex.h"
#include "plugin-framework/interfaces/CoreEvent.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "processing/ProcessorHost.h"
#include "remote/NodeImpl.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kestravion::IO {
class AVDeviceProxy;
} // namespace Kestravion::IO

namespace Kestravion::Calc {
class DataProcessor;
} // namespace Kestravion::Calc

namespace Kestravion::Utils::Threading {
class Thread;
} // namespace Kestravion::Utils::Threading

namespace Kestravion::Core {

class ContextServer;
class DescriptorStore;
class DeviceServer;
class EventQueue;
class Streamer;

// Threads: public calls (application or connection thread), the task threads of startNodes/stopNodes
// (start and stop of streaming), the node's "Streamer" thread (acquireSample, returnSample, posting,
// runPeriodicOperations), every using context's "NsrEventGenerator" thread (selection, pending and newest
// sample, data processor, deliver) and the "DeviceManager" thread (open, close, suspend, resume).
//
// Lock order: the device server's device lock, then m_nodeLock (lockDeviceAndNode); inside them, one at a
// time, m_contextListsLock, m_dataBufferLock, m_sampleStateLock. A sample's own lock comes before
// m_sampleStateLock. stopStreaming waits for the streamer while holding the device and node locks, so
// nothing on the streamer thread takes either. startStreaming ends by telling the context, still inside the
// device and node locks, which takes the context's generator lock (ContextServer::nodeStartedStreaming).
//
// The node is its data processor's host: the processor calls the ProcessorHost operations with the
// data-buffer lock held (the dispatch's selection, or the node's own hold around settings and release).
// A dispatch holds that lock while it takes its events, claims a sample and has it converted, never while
// it waits for the next frame: a setter of the processor's settings, a start or stop and the other
// contexts' dispatches and deliveries wait at most for one such conversion.
class NodeServer : public CoreEvent::Source, public virtual NodeImpl, public Calc::ProcessorHost
{
public:
    // A context's output record; each node kind has its own.
    using DataBuffer = Calc::DataBuffer;

    // One per registered context, under m_dataBufferLock.
    struct ContextEntry
    {
        int droppedSampleCount = 0;
        int cumulativeDroppedSampleCount = 0;
        int lastFrameCounter = 0;
        bool hasLastFrame = false;
        int selectedBufferIndex = -1;
        int heldBufferIndex = -1;
        bool streaming = false;
        std::unique_ptr<DataBuffer> dataBuffer;
    };

    // Node types (getNodeType), from the descriptor.
    static constexpr int depthNodeType = 1;
    static constexpr int colorNodeType = 2;
    static constexpr int audioNodeType = 3;
    static constexpr int unsupportedNodeType = 4;

    // The node's samples: 4, plus the empty entry a stop puts in.
    static constexpr int sampleCount = 4;
    static constexpr int poolCapacity = sampleCount + 1;

    // Copies the event and draws the node number; the node is not open yet. device may be null (a node
    // without device server skips its device steps).
    NodeServer(const NodeEvent& event, DeviceServer* device);
    // Does not close the node.
    ~NodeServer() override;
    NodeServer(const NodeServer&) = delete;
    NodeServer& operator=(const NodeServer&) = delete;

    // The node-event values behind the public Node methods; InvalidOperationException "The node no longer
    // exists" once removed or being removed.
    virtual std::string _p_getSerialNumber();
    virtual int getVID();
    virtual int getPID();
    virtual int getRevision();
    virtual int getMediaInterface();
    // The Node operations: the caller is converted (ContextServer::fromCaller), then the forms above answer,
    // so a node kind that answers one of them itself answers the operation too.
    std::string _p_getSerialNumber(ContextImpl* caller) override;
    std::int32_t getVID(ContextImpl* caller) override;
    std::int32_t getPID(ContextImpl* caller) override;
    std::int32_t getRevision(ContextImpl* caller) override;
    std::int32_t getMediaInterface(ContextImpl* caller) override;
    virtual int getNodeType() const;
    virtual std::string getDevicePath() const;

    // Dropped-sample accounting and entry fields of the selected or given context.
    virtual ContextEntry* countFrame(int frameCounter);
    virtual int getLastFrameCounter();
    // Builds the node's sample events for one context and raises them; on the context's dispatch thread.
    virtual void deliver(ContextServer* context) = 0;
    virtual DescriptorStore* getDescriptorStore() const;
    virtual void onControllingContextDestroyed(ContextServer* context);
    virtual DeviceServer* getDeviceServer() const;
    // The streamer's newest sample (Streamer::takeNewestSample); none when the node is not open.
    virtual Sample* takeNewestSample(int timeoutMs);
    // The node owns its processor; a new one replaces (and destroys) the former one.
    virtual void setDataProcessor(std::unique_ptr<Calc::DataProcessor> processor);
    virtual void acquireDataBufferLock() KESTRAVION_ACQUIRE(m_dataBufferLock);
    virtual void releaseDataBufferLock() KESTRAVION_RELEASE(m_dataBufferLock);
    virtual Calc::DataProcessor* getDataProcessor() const;
    // For the dispatch that has selected the node (data-buffer lock held): the data processor converts the
    // sample for the selected context into its output record. The sample's use is given back on every path,
    // also without a processor; a failure of the processor passes on after that.
    void processSample(Sample* sample);
    // Takes the data-buffer lock; the caller releases it with releaseDataBufferLock.
    virtual Calc::DataProcessor* lockDataProcessor() KESTRAVION_ACQUIRE(m_dataBufferLock);
    virtual void setLastReadTime(std::int64_t microseconds);
    virtual std::int64_t getLastReadTime() const;
    virtual void setFramePeriod(std::int64_t microseconds);
    virtual std::int64_t getFramePeriod() const;
    virtual void restartStreaming();
    // Sizes the context's DataBuffer for the current configuration: the bytes one sample's output needs.
    virtual int configureDataBuffer(ContextServer* context) = 0;
    // Has the data processor prepare its output and puts the node's samples into the pool.
    virtual void allocateSampleBuffers(int outputSize) = 0;
    virtual void open();
    virtual void close();
    // On the streamer thread: a sample holding one reference with a frame read into it, or none when
    // streaming ended (stop, suspend, the back end ended the stream).
    virtual Sample* acquireSample();
    virtual IO::AVDeviceProxy* getAVDeviceProxy() = 0;
    virtual void suspendPeriodicOperations();
    virtual void resumePeriodicOperations();
    virtual void runPeriodicOperations();
    virtual void lockContextLists() KESTRAVION_ACQUIRE(m_contextListsLock);
    virtual void unlockContextLists() KESTRAVION_RELEASE(m_contextListsLock);
    virtual void lockResumeList() KESTRAVION_ACQUIRE(m_resumeListLock);
    virtual void unlockResumeList() KESTRAVION_RELEASE(m_resumeListLock);
    virtual void registerContext(ContextServer* context);
    virtual ContextServer* unregisterContext(ContextServer* context);
    // Selecting a context takes the data-buffer lock until the deselection (null).
    virtual bool selectContext(ContextServer* context);
    virtual ContextServer* getSelectedContext();
    // The caller holds the context-lists lock while it walks the list.
    virtual const std::list<ContextServer*>& getRegisteredContexts() const
            KESTRAVION_REQUIRES(m_contextListsLock);
    virtual EventQueue* getSelectedEventQueue();
    virtual const std::list<EventQueue*>& getStreamingEventQueues() const
            KESTRAVION_REQUIRES(m_contextListsLock);
    virtual void resetPendingSample();
    virtual void setPendingSample(Sample* sample, std::int64_t time, bool flag);
    virtual void setPendingSampleFlag(bool flag);
    virtual void getPendingSample(Sample** sample, std::int64_t* time, bool* flag);
    virtual Sample* getLastSample();
    virtual int getStreamingContextCount();
    // A new output record of the node's kind for a context being registered; none unless a kind makes one.
    virtual std::unique_ptr<DataBuffer> createDataBuffer(ContextServer* context);
    virtual void deleteDataBuffer(ContextServer* context);
    virtual DataBuffer* getDataBuffer(ContextServer* context);
    virtual DataBuffer* lockDataBuffer(ContextServer* context) KESTRAVION_ACQUIRE(m_dataBufferLock);
    virtual void unlockDataBuffers() KESTRAVION_RELEASE(m_dataBufferLock);
    virtual bool isStreamingFor(ContextServer* context);

    // ProcessorHost: a context key is the ContextServer, null the selected context; the output record is the
    // context's DataBuffer. The held index is read here too, for the node's own checks.
    int getSelectedBufferIndex(Calc::ContextKey context) override;
    void setSelectedBufferIndex(Calc::ContextKey context, int index) override;
    int getHeldBufferIndex(Calc::ContextKey context);
    void setHeldBufferIndex(Calc::ContextKey context, int index) override;
    DataBuffer* getOutputRecord(Calc::ContextKey context) override;
    bool recordLastSample(const Calc::RawFrame& frame) override;
    virtual void requestControl(ContextServer* context, int timeoutMs);
    // For the device's request of all its nodes: as requestControl, but a time-out is the context that
    // still had control at the deadline (null once granted), which the device reports.
    ContextServer* takeControlForDevice(ContextServer* context, int timeoutMs);
    virtual void releaseControl(ContextServer* context);
    // The TimeoutException of the device's request that arrived at asked and found the node held by other
    // at its deadline, logged on the node's record of refusals (ControlGate::timedOut).
    TimeoutException timedOutForDevice(ContextServer* context, ContextServer* other,
                                       ControlGate<ContextServer>::Clock::time_point asked);
    // For the device's roll-back of a request that failed on another node: ends the context's control of
    // the node if it has it; nothing, and nothing logged, if not.
    virtual void dropControlForDevice(ContextServer* context);
    // Forgets the refusals of control recorded for a context that goes (ControlGate::forgetRefusals).
    void forgetControlRefusals(ContextServer* context);
    // Forgets the concrete node's per-context state of one context, or of all with none.
    virtual void removeContextSettings(ContextServer* context) = 0;
    virtual void releasePlugin() = 0;
    virtual void restartDevice();
    virtual void resetDevice();
    virtual void lockDeviceAndNode() KESTRAVION_ACQUIRE(m_nodeLock);
    virtual void unlockDeviceAndNode() KESTRAVION_RELEASE(m_nodeLock);
    virtual void startPluginStreaming() = 0;
    // flags: 1 a recovery is under way, 2 the camera has been unplugged.
    virtual void stopPluginStreaming(int flags) = 0;
    virtual ROM::AccelerometerData getAccelerometerData();
    virtual SensorValueArray getSensorValues();
    virtual void pushProcessorData(ContextServer* context) = 0;
    virtual void updateOutputMaps() = 0;

    int getNodeNumber() const;
    bool isControlledBy(ContextServer* context) const;
    void checkControl(ContextServer* context) const;
    void checkExists();
    void startStreaming(ContextServer* context);
    // Without a context: for every registered context.
    void stopStreaming(ContextServer* context);
    // Takes back a sample whose last reference was released (Sample::release).
    void returnSample(Sample* sample);
    void freeSamples();
    void suspendStreaming();
    void resumeStreaming();
    // A restart for the device server after a system resume, with restarting set throughout; a start that
    // fails as a restart does is tried again for 2 s, every 100 ms, the streams stopped between the tries,
    // and then reported as an interrupted stream (logged) and passed on.
    void recoverStreaming();
    // Ends the streamer's reads while the node still counts as streaming (system suspend); the streamer
    // then waits until recoverStreaming stops and starts it again.
    void markSuspended();
    // Whether the reads are stopped (a suspend, or the back end ended the stream) or a recovery of the
    // streams is under way: the node's periodic operations wait meanwhile. Any thread.
    bool isStreamInterrupted() const;
    void unregisterFromAllContexts();
    // {dropped, cumulative dropped} of the context's entry; {0, 0} without one.
    void getDroppedSampleCounts(ContextServer* context, int* cumulative, int* last);
    void setDeviceVersionInfo(int tofControllerVersion, int usbBackendVersion);
    void markUnplugged();

    // How long a stop waits for the streamer's run to end (a back end stuck in a read); 5 s unless set.
    void setStreamerStopTimeout(std::chrono::milliseconds timeout);
    // Test seam: runs in restartStreaming on the restarting thread once the node's streams have stopped and
    // before they start again, with none of the base's locks held. Set while no restart runs.
    void setRestartPause(std::function<void()> pause);
    // Samples whose read outlived a stop, kept allocated until the read returns and the node closes.
    int getAbandonedSampleCount() const;

protected:
    // For the concrete node's allocateSampleBuffers: a new sample over a raw buffer, into the pool.
    void addSample(void* rawBuffer, int rawBufferSize);
    // The removal sequence a concrete node's close runs: unless a removal is under way or done, marks the
    // node removing, leaves every context, stops streaming for all, runs the base close and marks it removed.
    void closeForRemoval();
    // Whether removal has begun or ended, for the read-only tests (which must not throw).
    bool isRemovalStarted();

private:
    friend class Streamer;
    // The scoped holds of NodeServerLocks.h name the locks they take.
    friend class DeviceAndNodeHold;
    friend class ContextListsHold;
    friend class DataProcessorHold;
    template <typename T>
    friend class DataBufferHold;

    // startStreaming; for a context no longer registered, false without a start when mustBeRegistered is
    // false (a resume of a context that has left meanwhile), the public form's failure otherwise.
    bool startStreaming(ContextServer* context, bool mustBeRegistered);
    void resumeWithinRecoveryLimit();
    void stopResumedStreams();
    // Logs, once for each interruption, that the node's stream stopped though its contexts still stream.
    void reportStreamInterrupted(const std::string& why);

    // For the streamer: wait, bounded in steps, while reads are stopped but the node still streams and no
    // exit was asked; returns at once otherwise.
    void waitWhileReadStopped(const Streamer& streamer);
    void wakeStreamer();
    // After a failed read: a short pause that a stop cuts short.
    void backOffAfterFailedRead();
    bool stopRequested();
    void setReadStopped();
    // Waits at most the stop time-out for the streamer's run to end; false when it did not.
    bool waitForStreamerRun();
    void stopNode();
    // False when the streamer's run did not end in time: its thread and streamer are left allocated.
    bool deleteStreamer();
    bool isRemovedOrRemoving() KESTRAVION_REQUIRES(m_nodeLock);
    // The same under the node lock: the control gate's test of a removed node.
    bool isGoneForControl();
    ContextEntry* findEntry(ContextServer* context) KESTRAVION_REQUIRES(m_dataBufferLock);
    // An output-buffer index of a context's entry (or of the selected context's, for none); -1 without one.
    void setBufferIndex(ContextServer* context, int ContextEntry::*field, int index);
    int bufferIndex(ContextServer* context, int ContextEntry::*field);
    std::vector<ContextServer*> copyRegisteredContexts();

    const NodeEvent m_event;
    const int m_nodeNumber;

    mutable Utils::Threading::Mutex m_nodeLock;
    bool m_removed KESTRAVION_GUARDED_BY(m_nodeLock) = false;
    bool m_removing KESTRAVION_GUARDED_BY(m_nodeLock) = false;
    // Written by the device server's thread and recoverStreaming only; the streamer reads m_restarting.
    std::atomic<bool> m_unplugged{false};
    std::atomic<bool> m_restarting{false};

    mutable Utils::Threading::RecursiveMutex m_sampleStateLock;
    // Over m_sampleStateLock, held once: wakes the streamer's waits (back-off, suspension) on stop.
    Utils::Threading::Condition m_streamerWake{&m_sampleStateLock};
    // Counts the wakes of m_streamerWake, so that a wait can tell one from a spurious wake-up.
    std::atomic<unsigned int> m_streamerWakes{0};
    bool m_streaming KESTRAVION_GUARDED_BY(m_sampleStateLock) = false;
    bool m_readStopped KESTRAVION_GUARDED_BY(m_sampleStateLock) = false;
    bool m_stopRequested KESTRAVION_GUARDED_BY(m_sampleStateLock) = false;
    // The sample the streamer reads into, and whether a stop gave up waiting for that read.
    Sample* m_sampleInRead KESTRAVION_GUARDED_BY(m_sampleStateLock) = nullptr;
    bool m_readAbandoned KESTRAVION_GUARDED_BY(m_sampleStateLock) = false;
    std::vector<std::unique_ptr<Sample>> m_abandonedSamples KESTRAVION_GUARDED_BY(m_sampleStateLock);
    std::chrono::milliseconds m_streamerStopTimeout KESTRAVION_GUARDED_BY(m_sampleStateLock){5000};
    std::function<void()> m_restartPause;

    using SampleQueue = Utils::Collection::Queue<Sample, Utils::Collection::unused>;
    std::unique_ptr<SampleQueue> m_samplePool;
    std::unique_ptr<SampleQueue> m_inUseList;
    // Every sample made since the last freeSamples, so that none is deleted twice or lost.
    std::vector<std::unique_ptr<Sample>> m_samples KESTRAVION_GUARDED_BY(m_sampleStateLock);
    int m_frameCounter = 0; // streamer thread, and startStreaming while it does not run

    Utils::Threading::RecursiveMutex m_resumeListLock;
    std::vector<ContextServer*> m_resumeList KESTRAVION_GUARDED_BY(m_resumeListLock);

    std::unique_ptr<DescriptorStore> m_descriptorStore;

    mutable Utils::Threading::Mutex m_deviceServerLock;
    DeviceServer* m_deviceServer KESTRAVION_GUARDED_BY(m_deviceServerLock);
    std::int64_t m_framePeriod KESTRAVION_GUARDED_BY(m_deviceServerLock) = 0;

    std::unique_ptr<Streamer> m_streamer;
    std::unique_ptr<Utils::Threading::Thread> m_streamerThread;

    mutable Utils::Threading::Mutex m_lastReadTimeLock;
    std::int64_t m_lastReadTime KESTRAVION_GUARDED_BY(m_lastReadTimeLock) = 0;

    mutable Utils::Threading::RecursiveMutex m_contextListsLock;
    std::list<ContextServer*> m_registeredContexts KESTRAVION_GUARDED_BY(m_contextListsLock);
    std::list<EventQueue*> m_streamingEventQueues KESTRAVION_GUARDED_BY(m_contextListsLock);

    mutable Utils::Threading::RecursiveMutex m_dataBufferLock;
    std::unordered_map<ContextServer*, ContextEntry> m_entries KESTRAVION_GUARDED_BY(m_dataBufferLock);
    std::unique_ptr<Calc::DataProcessor> m_dataProcessor; // plain read and write, as the dispatch expects
    ContextServer* m_selectedContext KESTRAVION_GUARDED_BY(m_dataBufferLock) = nullptr;
    int m_streamingContextCount KESTRAVION_GUARDED_BY(m_dataBufferLock) = 0;

    // Used only by the dispatch that has selected the node.
    Sample* m_pendingSample = nullptr;
    std::int64_t m_pendingTime = 0;
    bool m_pendingFlag = true;

    std::unique_ptr<MockSample> m_lastSample;

    // Tie control to the controlling context's life: its death releases the node.
    void watchController(ContextServer* context);
    void unwatchController(ContextServer* context);
    void controllingContextDied(Utils::Refcounted* dying, ContextServer* context);
    ControlGate<ContextServer> m_control{"node", [this](ContextServer* context) { watchController(context); },
                                         [this](ContextServer* context) { unwatchController(context); }};
};

} // namespace Kestravion::Core
