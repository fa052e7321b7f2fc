// The node server base: open and close, per-context streaming, frame reads and the hand-back of samples.
#include "core/nodes/NodeServer.h"

#include "core/context/ContextServer.h"
#include "core/context/EventQueue.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "core/nodes/Streamer.h"
#include "device-io/AVDeviceProxy.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/Thread.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "processing/DataProcessor.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <exception>
#include <sstream>
#include <utility>

namespace Kestravion::Core {

using Utils::Threading::AutoLock;
using Utils::Threading::ConditionAutoLock;
using Utils::Threading::RecursiveAutoLock;

namespace {

// A failed read waits this long before the next, so a back end that fails at once every time does not
// make the streamer spin.
constexpr unsigned long failedReadBackOffMs = 20;
// A suspended streamer looks again this often whether it has been told to exit.
constexpr unsigned long suspendedWaitStepMs = 100;
// A recovery of the streams after a resume is tried again this long, this often, before the node reports
// its stream as interrupted.
constexpr std::chrono::milliseconds recoveryLimit{2000};
constexpr unsigned long recoveryRetryMs = 100;

// readBuffer's results.
constexpr int readNothing = 0;
constexpr int readFrame = 1;
constexpr int readEnded = 3;

int drawNodeNumber()
{
    static Utils::Threading::Mutex lock;
    static int last = 0;
    AutoLock guard(lock);
    return ++last;
}

void logLine(Utils::ZQLogLevel level, const std::string& text)
{
    if (Utils::ScopedLogger logger; logger)
        logger->log(level, text);
}

} // namespace

NodeServer::NodeServer(const NodeEvent& event, DeviceServer* device)
    : CoreEvent::Source(2)
    , m_event(event)
    , m_nodeNumber(drawNodeNumber())
    , m_deviceServer(device)
    , m_lastSample(std::make_unique<MockSample>(this)) // a dispatch may ask for it before the node opens
{}

NodeServer::~NodeServer()
{
    deleteStreamer();
}

int NodeServer::getNodeNumber() const
{
    return m_nodeNumber;
}

bool NodeServer::isRemovedOrRemoving()
{
    return m_removed || m_removing;
}

void NodeServer::checkExists()
{
    AutoLock lock(m_nodeLock);
    if (isRemovedOrRemoving())
        throw PInvalidOperationException::create("The node no longer exists");
}

std::string NodeServer::_p_getSerialNumber()
{
    checkExists();
    return m_event.serialNumber;
}

int NodeServer::getVID()
{
    checkExists();
    return static_cast<int>(m_event.hardwareIds.vendorId);
}

int NodeServer::getPID()
{
    checkExists();
    return static_cast<int>(m_event.hardwareIds.productId);
}

int NodeServer::getRevision()
{
    checkExists();
    return static_cast<int>(m_event.hardwareIds.revision);
}

int NodeServer::getMediaInterface()
{
    checkExists();
    return static_cast<int>(m_event.hardwareIds.interface);
}

std::string NodeServer::_p_getSerialNumber(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    return _p_getSerialNumber();
}

std::int32_t NodeServer::getVID(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    return getVID();
}

std::int32_t NodeServer::getPID(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    return getPID();
}

std::int32_t NodeServer::getRevision(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    return getRevision();
}

std::int32_t NodeServer::getMediaInterface(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    return getMediaInterface();
}

int NodeServer::getNodeType() const
{
    return m_event.nodeType;
}

std::string NodeServer::getDevicePath() const
{
    return m_event.devicePath;
}

DescriptorStore* NodeServer::getDescriptorStore() const
{
    return m_descriptorStore.get();
}

DeviceServer* NodeServer::getDeviceServer() const
{
    AutoLock lock(m_deviceServerLock);
    return m_deviceServer;
}

Sample* NodeServer::takeNewestSample(int timeoutMs)
{
    return m_streamer ? m_streamer->takeNewestSample(timeoutMs) : nullptr;
}

void NodeServer::setDataProcessor(std::unique_ptr<Calc::DataProcessor> processor)
{
    m_dataProcessor = std::move(processor);
}

void NodeServer::acquireDataBufferLock()
{
    m_dataBufferLock.acquire();
}

void NodeServer::releaseDataBufferLock()
{
    m_dataBufferLock.release();
}

Calc::DataProcessor* NodeServer::getDataProcessor() const
{
    return m_dataProcessor.get();
}

void NodeServer::processSample(Sample* sample)
{
    Calc::DataProcessor* processor = getDataProcessor();
    if (!processor) {
        sample->release();
        return;
    }
    // What the conversion changed of the frame goes back into the sample before its use does.
    Calc::RawFrame frame = sample->rawFrame();
    try {
        processor->processFrame(getDataBuffer(nullptr), frame, nullptr);
    } catch (...) {
        sample->takeBack(frame);
        sample->release();
        throw;
    }
    sample->takeBack(frame);
    sample->release();
}

Calc::DataProcessor* NodeServer::lockDataProcessor()
{
    m_dataBufferLock.acquire();
    return m_dataProcessor.get();
}

void NodeServer::setLastReadTime(std::int64_t microseconds)
{
    AutoLock lock(m_lastReadTimeLock);
    m_lastReadTime = microseconds;
}

std::int64_t NodeServer::getLastReadTime() const
{
    AutoLock lock(m_lastReadTimeLock);
    return m_lastReadTime;
}

void NodeServer::setFramePeriod(std::int64_t microseconds)
{
    AutoLock lock(m_deviceServerLock);
    m_framePeriod = microseconds;
}

std::int64_t NodeServer::getFramePeriod() const
{
    AutoLock lock(m_deviceServerLock);
    return m_framePeriod;
}

void NodeServer::suspendPeriodicOperations()
{}

void NodeServer::resumePeriodicOperations()
{}

void NodeServer::runPeriodicOperations()
{}

void NodeServer::lockContextLists()
{
    m_contextListsLock.acquire();
}

void NodeServer::unlockContextLists()
{
    m_contextListsLock.release();
}

void NodeServer::lockResumeList()
{
    m_resumeListLock.acquire();
}

void NodeServer::unlockResumeList()
{
    m_resumeListLock.release();
}

const std::list<ContextServer*>& NodeServer::getRegisteredContexts() const
{
    return m_registeredContexts;
}

const std::list<EventQueue*>& NodeServer::getStreamingEventQueues() const
{
    return m_streamingEventQueues;
}

std::unique_ptr<NodeServer::DataBuffer> NodeServer::createDataBuffer(ContextServer*)
{
    return nullptr;
}

void NodeServer::restartDevice()
{
    throw PNotSupportedException::create("restart device operation not supported by this node type");
}

void NodeServer::resetDevice()
{
    throw PNotSupportedException::create("reset device operation not supported by this node type");
}

// The device lock belongs to another object, which the analysis cannot follow through the pointer.
void NodeServer::lockDeviceAndNode() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS
{
    if (DeviceServer* device = getDeviceServer())
        device->lockDevice();
    m_nodeLock.acquire();
}

void NodeServer::unlockDeviceAndNode() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS
{
    m_nodeLock.release();
    if (DeviceServer* device = getDeviceServer())
        device->unlockDevice();
}

ROM::AccelerometerData NodeServer::getAccelerometerData()
{
    return ROM::AccelerometerData(0.0f, 0.0f, 0.0f);
}

SensorValueArray NodeServer::getSensorValues()
{
    return SensorValueArray();
}

void NodeServer::setDeviceVersionInfo(int tofControllerVersion, int usbBackendVersion)
{
    if (DeviceServer* device = getDeviceServer())
        device->setVersions(tofControllerVersion, usbBackendVersion);
}

void NodeServer::markUnplugged()
{
    m_unplugged = true;
}

void NodeServer::setStreamerStopTimeout(std::chrono::milliseconds timeout)
{
    RecursiveAutoLock lock(m_sampleStateLock);
    m_streamerStopTimeout = timeout;
}

void NodeServer::setRestartPause(std::function<void()> pause)
{
    m_restartPause = std::move(pause);
}

int NodeServer::getAbandonedSampleCount() const
{
    RecursiveAutoLock lock(m_sampleStateLock);
    return static_cast<int>(m_abandonedSamples.size());
}

void NodeServer::open()
{
    {
        AutoLock lock(m_nodeLock);
        m_removed = false;
        m_removing = false;
    }
    if (m_unplugged)
        throw PInvalidOperationException::create("node no longer exists");
    m_descriptorStore = std::make_unique<DescriptorStore>();
    if (!m_descriptorStore->selectNodeDescriptor(m_event.hardwareIds, PROFILE_STREAMING))
        throw PConfigurationException::create("camera descriptor not found");
    m_descriptorStore->selectDeviceDescriptor(DeviceHardwareIDs{
            m_event.hardwareIds.vendorId, m_event.hardwareIds.productId, m_event.hardwareIds.revision});
    m_lastSample = std::make_unique<MockSample>(this);
    m_samplePool = std::make_unique<SampleQueue>(poolCapacity);
    m_inUseList = std::make_unique<SampleQueue>(sampleCount);
    deleteStreamer();
    m_streamer = std::make_unique<Streamer>(this);
    std::ostringstream name;
    name << "Streamer [" << static_cast<const void*>(this) << "] (" << getNodeType() << ")";
    m_streamerThread = std::make_unique<Utils::Threading::Thread>(m_streamer.get(), nullptr, nullptr);
    m_streamerThread->setName(name.str().c_str());
}

bool NodeServer::deleteStreamer()
{
    if (!m_streamerThread)
        return true;
    // A streamer still stuck in a read cannot be waited for: its thread and sample stay allocated.
    if (m_streamer->running() && !waitForStreamerRun()) {
        logLine(Utils::ZQ_LOG_ERROR, "NodeServer: the streamer did not end; its thread is left running");
        static_cast<void>(m_streamerThread.release());
        static_cast<void>(m_streamer.release());
        return false;
    }
    m_streamerThread->exit();
    m_streamerThread.reset();
    m_streamer.reset();
    return true;
}

void NodeServer::close()
{
    // Control ends with the node, and requests waiting for it look again at once.
    m_control.releaseAny();
    m_control.wakeAll();
    const bool streamerEnded = deleteStreamer();
    try {
        releasePlugin();
    } catch (const std::exception& failure) {
        // The node goes all the same; a plug-in that cannot be disposed is dropped.
        logLine(Utils::ZQ_LOG_ERROR,
                "NodeServer: releasing the plug-in of " + getDevicePath() + " failed: " + failure.what());
    }
    m_descriptorStore.reset();
    std::unique_ptr<Calc::DataProcessor> processor;
    {
        DataProcessorHold hold(*this);
        processor = std::move(m_dataProcessor);
    }
    {
        // Samples whose read returned after a stop gave up on it; their buffers are the processor's.
        RecursiveAutoLock lock(m_sampleStateLock);
        for (std::unique_ptr<Sample>& sample : m_abandonedSamples) {
            if (!streamerEnded) {
                static_cast<void>(sample.release());
                continue;
            }
            if (processor && sample->getRawBuffer())
                processor->freeRawBuffer(sample->getRawBuffer());
        }
        m_abandonedSamples.clear();
    }
    processor.reset();
    removeContextSettings(nullptr);
    m_inUseList.reset();
    m_samplePool.reset();
    m_lastSample.reset();
}

void NodeServer::closeForRemoval()
{
    {
        AutoLock lock(m_nodeLock);
        if (isRemovedOrRemoving())
            return;
        m_removing = true;
    }
    // A camera that is gone fails what it is asked now: every step runs whatever an earlier one said, so
    // that the node always ends removed and its plug-in released.
    try {
        unregisterFromAllContexts();
    } catch (const std::exception& failure) {
        logLine(Utils::ZQ_LOG_ERROR,
                "NodeServer: removal of " + getDevicePath() + ": leaving its contexts: " + failure.what());
    }
    try {
        stopStreaming(nullptr);
    } catch (const InvalidOperationException&) {
        // Already stopped by the removal of the camera.
    } catch (const std::exception& failure) {
        logLine(Utils::ZQ_LOG_ERROR,
                "NodeServer: removal of " + getDevicePath() + ": stopping its streams: " + failure.what());
    }
    NodeServer::close();
    AutoLock lock(m_nodeLock);
    m_removed = true;
    m_removing = false;
}

bool NodeServer::isRemovalStarted()
{
    AutoLock lock(m_nodeLock);
    return isRemovedOrRemoving();
}

void NodeServer::addSample(void* rawBuffer, int rawBufferSize)
{
    auto sample = std::make_unique<Sample>(this, rawBuffer, rawBufferSize);
    Sample* added = sample.get();
    {
        RecursiveAutoLock lock(m_sampleStateLock);
        m_samples.push_back(std::move(sample));
    }
    m_samplePool->push(added);
}

void NodeServer::startStreaming(ContextServer* context)
{
    startStreaming(context, true);
}

bool NodeServer::startStreaming(ContextServer* context, bool mustBeRegistered)
{
    DeviceAndNodeHold lock(*this);
    m_nodeLock.assertHeld();
    if (isRemovedOrRemoving())
        throw PInvalidOperationException::create("cannot start streaming: the node no longer exists");
    {
        RecursiveAutoLock lists(m_contextListsLock);
        bool registered = false;
        for (ContextServer* registeredContext : m_registeredContexts)
            registered = registered || registeredContext == context;
        if (!registered && !mustBeRegistered)
            return false;
        if (!registered)
            throw PStreamingException::create(
                    "cannot start streaming: context is not registered with this node");
    }
    if (!m_streamerThread)
        throw PStreamingException::create("cannot start streaming: the node is not open");
    const int outputSize = configureDataBuffer(context);
    if (getStreamingContextCount() == 0) {
        {
            // A read that outlived the last stop still owns the streamer's run.
            RecursiveAutoLock state(m_sampleStateLock);
            if (m_readAbandoned && m_streamer && m_streamer->running())
                throw PStreamingException::create(
                        "cannot start streaming: a frame read of the last stream has not returned");
        }
        try {
            allocateSampleBuffers(outputSize);
        } catch (...) {
            // The samples made before the failure would otherwise fill the pool of the next start.
            freeSamples();
            throw;
        }
        m_frameCounter = 0;
        setLastReadTime(0);
        {
            RecursiveAutoLock state(m_sampleStateLock);
            m_stopRequested = false;
            m_readAbandoned = false;
        }
        DeviceServer* device = getDeviceServer();
        if (!m_restarting && device)
            device->pauseOtherNodes(this);
        try {
            startPluginStreaming();
        } catch (...) {
            if (device)
                device->resumeOtherNodes(this);
            freeSamples();
            throw;
        }
        {
            RecursiveAutoLock state(m_sampleStateLock);
            m_readStopped = false;
            m_streaming = true;
        }
        if (device)
            device->resumeOtherNodes(this);
    }
    int countBefore = 0;
    {
        RecursiveAutoLock buffers(m_dataBufferLock);
        countBefore = m_streamingContextCount;
        ContextEntry* entry = findEntry(context);
        if (!entry || entry->streaming)
            return true;
        entry->droppedSampleCount = 0;
        entry->cumulativeDroppedSampleCount = 0;
        entry->hasLastFrame = false;
        entry->streaming = true;
        ++m_streamingContextCount;
    }
    pushProcessorData(context);
    {
        RecursiveAutoLock lists(m_contextListsLock);
        m_streamingEventQueues.push_back(context->getEventQueue());
    }
    if (countBefore == 0) {
        m_streamer->openSlot();
        m_streamerThread->start(false);
    }
    // A restart or resume of the node's streams comes on its own: the context's loop may have started
    // meanwhile, finding no node streaming, and left its dispatch idle.
    context->nodeStartedStreaming();
    return true;
}

void NodeServer::stopStreaming(ContextServer* context)
{
    if (!context) {
        // Every context is stopped, whatever the others' stops said; the last failure passes on.
        std::exception_ptr failure;
        for (ContextServer* registered : copyRegisteredContexts()) {
            try {
                stopStreaming(registered);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    DeviceAndNodeHold lock(*this);
    m_nodeLock.assertHeld();
    if (m_removed)
        throw PInvalidOperationException::create("cannot stop streaming: the node no longer exists");
    bool last = false;
    {
        RecursiveAutoLock buffers(m_dataBufferLock);
        ContextEntry* entry = findEntry(context);
        if (!entry || !entry->streaming || m_streamingContextCount == 0)
            return;
        last = m_streamingContextCount == 1;
        --m_streamingContextCount;
        entry->streaming = false;
    }
    // A failing plug-in stop still leaves the node stopped for the context: its queue unlisted and
    // purged, its buffers released and the samples freed; the failure passes on afterwards.
    std::exception_ptr stopFailure;
    if (last) {
        try {
            stopNode();
        } catch (...) {
            stopFailure = std::current_exception();
        }
    }
    {
        RecursiveAutoLock lists(m_contextListsLock);
        m_streamingEventQueues.remove(context->getEventQueue());
    }
    context->getEventQueue()->removeSource(this);
    if (Calc::DataProcessor* processor = lockDataProcessor())
        processor->releaseContext(context);
    releaseDataBufferLock();
    if (last)
        freeSamples();
    pushProcessorData(context);
    if (stopFailure)
        std::rethrow_exception(stopFailure);
}

void NodeServer::stopNode()
{
    // The thread stops first: a run parked while reads are stopped wakes on the stop request, and with the
    // thread still started it would be run again, outliving this stop into the samples it frees.
    m_streamerThread->stop(false);
    {
        RecursiveAutoLock state(m_sampleStateLock);
        m_stopRequested = true;
    }
    // Wakes a streamer waiting for a free sample; the pool has room for it beside the 4 samples.
    m_samplePool->push(nullptr);
    if (waitForStreamerRun()) {
        m_streamerThread->wait();
    } else {
        // The back end never returned from its read: the sample it reads into stays allocated rather
        // than being freed under the reader, and goes aside once the read returns.
        RecursiveAutoLock state(m_sampleStateLock);
        m_readAbandoned = true;
        logLine(Utils::ZQ_LOG_ERROR, "NodeServer: stop of " + getDevicePath() +
                                             ": a frame read did not return; its sample stays allocated");
    }
    DeviceServer* device = getDeviceServer();
    if (device)
        device->pauseOtherNodes(this);
    int flags = 0;
    if (m_restarting)
        flags |= 1;
    if (m_unplugged)
        flags |= 2;
    try {
        stopPluginStreaming(flags);
    } catch (...) {
        if (!m_restarting && device)
            device->resumeOtherNodes(this);
        RecursiveAutoLock state(m_sampleStateLock);
        m_streaming = false;
        throw;
    }
    if (!m_restarting && device)
        device->resumeOtherNodes(this);
    {
        RecursiveAutoLock state(m_sampleStateLock);
        m_streaming = false;
    }
    if (getNodeType() == 2 && device) {
        try {
            device->updateVideoSync();
        } catch (const Exception& failure) {
            logLine(Utils::ZQ_LOG_WARNING, std::string("NodeServer: video sync: ") + failure.what());
        }
    }
}

bool NodeServer::waitForStreamerRun()
{
    std::chrono::milliseconds timeout;
    {
        RecursiveAutoLock state(m_sampleStateLock);
        timeout = m_streamerStopTimeout;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The run ends within one back-off or suspended step of a stop unless the back end holds it.
    while (m_streamer->running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ConditionAutoLock lock(m_streamerWake);
        m_sampleStateLock.assertHeld();
        if (m_streamer->running())
            m_streamerWake.timedWait(10);
    }
    return true;
}

std::vector<ContextServer*> NodeServer::copyRegisteredContexts()
{
    RecursiveAutoLock lists(m_contextListsLock);
    return {m_registeredContexts.begin(), m_registeredContexts.end()};
}

Sample* NodeServer::acquireSample()
{
    IO::AVDeviceProxy* proxy = getAVDeviceProxy();
    {
        RecursiveAutoLock state(m_sampleStateLock);
        if (!m_streaming || m_readStopped)
            return nullptr;
    }
    Sample* sample = m_samplePool->pop();
    if (!sample) {
        setReadStopped();
        return nullptr;
    }
    sample->addRef();
    if (sample->getRawBuffer() && proxy) {
        {
            RecursiveAutoLock state(m_sampleStateLock);
            m_sampleInRead = sample;
        }
        for (;;) {
            long long timestamp = 0;
            int bytes = 0;
            int result = -1;
            try {
                result = proxy->readBuffer(sample->getRawBuffer(), sample->getRawBufferSize(), &timestamp,
                                           &bytes);
            } catch (const Kestravion::Plugin::PluginException& failure) {
                logLine(Utils::ZQ_LOG_WARNING, "NodeServer: frame read failed: " + failure.message());
            } catch (const std::exception& failure) {
                logLine(Utils::ZQ_LOG_WARNING,
                        std::string("NodeServer: frame read failed: ") + failure.what());
            }
            bool abandoned = false;
            {
                RecursiveAutoLock state(m_sampleStateLock);
                abandoned = m_readAbandoned;
                if (abandoned) {
                    // The stop that gave up on this read has freed the other samples: this one goes aside.
                    // The stop that gave up on this read set the sample aside (freeSamples) or will.
                    m_readStopped = true;
                }
            }
            if (abandoned)
                return nullptr;
            const bool stopping = stopRequested();
            // Only a complete frame counts: a failed, unknown or overlong answer is no frame, so no stale
            // bytes of an earlier frame go on as new.
            if (result == readFrame && bytes >= 0 && bytes <= sample->getRawBufferSize()) {
                sample->setDataSize(bytes);
                const long long now = Utils::Clock::nowUs();
                sample->setTimeOfCapture(timestamp);
                sample->setFrameCounter(++m_frameCounter);
                sample->setAccelerometerData(getAccelerometerData());
                sample->setSensorValues(getSensorValues());
                setLastReadTime(now);
                break;
            }
            if (result == readEnded || stopping) {
                {
                    RecursiveAutoLock state(m_sampleStateLock);
                    m_sampleInRead = nullptr;
                }
                sample->release();
                setReadStopped();
                if (result == readEnded && !stopping)
                    reportStreamInterrupted("the device ended it");
                return nullptr;
            }
            if (result != readNothing) {
                if (result == readFrame)
                    logLine(Utils::ZQ_LOG_WARNING, "NodeServer: frame read reported " +
                                                           std::to_string(bytes) + " bytes for a buffer of " +
                                                           std::to_string(sample->getRawBufferSize()));
                backOffAfterFailedRead();
            }
        }
        RecursiveAutoLock state(m_sampleStateLock);
        m_sampleInRead = nullptr;
    }
    m_inUseList->push(sample);
    return sample;
}

bool NodeServer::stopRequested()
{
    RecursiveAutoLock state(m_sampleStateLock);
    return m_stopRequested;
}

void NodeServer::setReadStopped()
{
    RecursiveAutoLock state(m_sampleStateLock);
    m_readStopped = true;
}

void NodeServer::backOffAfterFailedRead()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(failedReadBackOffMs);
    ConditionAutoLock lock(m_streamerWake);
    m_sampleStateLock.assertHeld();
    // Only a stop ends the pause early: a spurious wake-up waits on to the pause's end.
    const unsigned int wakes = m_streamerWakes.load();
    while (!m_stopRequested && m_streamerWakes.load() == wakes) {
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        m_streamerWake.timedWait(static_cast<unsigned long>(left.count()));
    }
}

void NodeServer::waitWhileReadStopped(const Streamer& streamer)
{
    ConditionAutoLock lock(m_streamerWake);
    m_sampleStateLock.assertHeld();
    while (m_streaming && m_readStopped && !m_stopRequested && !streamer.exitRequested())
        m_streamerWake.timedWait(suspendedWaitStepMs);
}

void NodeServer::wakeStreamer()
{
    // Counted before the notification, which a waiter cannot miss: it tests the count under the
    // condition's internal mutex, which the notification takes.
    ++m_streamerWakes;
    m_streamerWake.notifyAll();
}

void NodeServer::returnSample(Sample* sample)
{
    RecursiveAutoLock state(m_sampleStateLock);
    m_inUseList->remove(sample);
    sample->setComplete();
    m_samplePool->push(sample);
}

void NodeServer::freeSamples()
{
    while (Sample* sample = m_inUseList->tryPop()) {
        if (sample->getRefCount() == 0) {
            m_samplePool->push(sample);
            continue;
        }
        // Back in the in-use list for the last release's returnSample to take out again, so the sample
        // reaches the pool exactly once.
        m_inUseList->push(sample);
        while (sample->getRefCount() > 0)
            sample->release();
    }
    std::vector<std::unique_ptr<Sample>> samples;
    {
        RecursiveAutoLock state(m_sampleStateLock);
        // A read a stop gave up on still writes into its sample: that one is kept until close.
        if (m_readAbandoned && m_sampleInRead) {
            for (auto position = m_samples.begin(); position != m_samples.end(); ++position) {
                if (position->get() == m_sampleInRead) {
                    m_abandonedSamples.push_back(std::move(*position));
                    m_samples.erase(position);
                    break;
                }
            }
            m_sampleInRead = nullptr;
        }
        samples.swap(m_samples);
    }
    // The pool only points at the samples, which are deleted below; the empty entry of a stop ends no
    // draining early.
    while (!m_samplePool->isEmpty())
        m_samplePool->tryPop();
    Calc::DataProcessor* processor = lockDataProcessor();
    for (std::unique_ptr<Sample>& sample : samples) {
        if (processor && sample->getRawBuffer())
            processor->freeRawBuffer(sample->getRawBuffer());
    }
    releaseDataBufferLock();
}

void NodeServer::markSuspended()
{
    setReadStopped();
}

bool NodeServer::isStreamInterrupted() const
{
    RecursiveAutoLock state(m_sampleStateLock);
    return m_readStopped || m_restarting;
}

void NodeServer::suspendStreaming()
{
    {
        RecursiveAutoLock resume(m_resumeListLock);
        m_resumeList.clear();
        for (ContextServer* context : copyRegisteredContexts()) {
            if (isStreamingFor(context))
                m_resumeList.push_back(context);
        }
    }
    for (ContextServer* context : copyRegisteredContexts())
        stopStreaming(context);
}

void NodeServer::resumeStreaming()
{
    RecursiveAutoLock resume(m_resumeListLock);
    // A context that left while the streams were stopped has nothing to resume; the others stream on.
    for (ContextServer* context : m_resumeList)
        startStreaming(context, false);
}

void NodeServer::restartStreaming()
{
    suspendStreaming();
    if (m_restartPause)
        m_restartPause();
    try {
        resumeStreaming();
        if (DeviceServer* device = getDeviceServer())
            device->updateVideoSync();
    } catch (const StreamingException&) {
        suspendStreaming();
        throw;
    } catch (const ConfigurationException&) {
        suspendStreaming();
        throw;
    } catch (const IOException&) {
        suspendStreaming();
        throw;
    }
}

void NodeServer::recoverStreaming()
{
    if (copyRegisteredContexts().empty())
        return;
    m_restarting = true;
    try {
        suspendStreaming();
        resumeWithinRecoveryLimit();
    } catch (...) {
        m_restarting = false;
        throw;
    }
    m_restarting = false;
}

void NodeServer::resumeWithinRecoveryLimit()
{
    const auto deadline = std::chrono::steady_clock::now() + recoveryLimit;
    // Every stream of the node stays stopped between the tries, as after a failed restart; false once the
    // time is up.
    const auto mayTryAgain = [&](const Exception& failure) {
        stopResumedStreams();
        if (std::chrono::steady_clock::now() < deadline)
            return true;
        reportStreamInterrupted(std::string("it did not start again: ") + failure.what());
        return false;
    };
    for (;;) {
        try {
            resumeStreaming();
            if (DeviceServer* device = getDeviceServer())
                device->updateVideoSync();
            return;
        } catch (const StreamingException& failure) {
            if (!mayTryAgain(failure))
                throw;
        } catch (const ConfigurationException& failure) {
            if (!mayTryAgain(failure))
                throw;
        } catch (const IOException& failure) {
            if (!mayTryAgain(failure))
                throw;
        }
        Utils::Threading::ThreadBase::sleep(recoveryRetryMs);
    }
}

void NodeServer::stopResumedStreams()
{
    RecursiveAutoLock resume(m_resumeListLock);
    for (ContextServer* context : m_resumeList) {
        try {
            stopStreaming(context);
        } catch (const Exception& failure) {
            logLine(Utils::ZQ_LOG_WARNING,
                    std::string("NodeServer: stop after a failed resume: ") + failure.what());
        }
    }
}

void NodeServer::reportStreamInterrupted(const std::string& why)
{
    logLine(Utils::ZQ_LOG_ERROR, "NodeServer: the stream of " + getDevicePath() + " is interrupted: " + why);
}

} // namespace Kestravion::Core
