// Core::NodeServer, the side that faces contexts: registration, control, the selection by a context's
// dispatch, the context entries, dropped-sample counts, the pending sample and the last-sample record.
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/NodeServer.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <algorithm>

namespace Kestravion::Core {

using Utils::Threading::AutoLock;
using Utils::Threading::RecursiveAutoLock;

namespace {

// The processor's keys are the node's contexts, handed to it as such.
ContextServer* contextOf(Calc::ContextKey key)
{
    return static_cast<ContextServer*>(const_cast<void*>(key));
}

} // namespace

NodeServer::ContextEntry* NodeServer::findEntry(ContextServer* context)
{
    if (!context)
        context = m_selectedContext;
    const auto found = m_entries.find(context);
    return found == m_entries.end() ? nullptr : &found->second;
}

void NodeServer::registerContext(ContextServer* context)
{
    if (!context)
        throw PArgumentException::create("context", "NULL pointer");
    AutoLock lock(m_nodeLock);
    if (isRemovedOrRemoving())
        throw PInvalidOperationException::create("node no longer exists");
    {
        RecursiveAutoLock lists(m_contextListsLock);
        if (std::find(m_registeredContexts.begin(), m_registeredContexts.end(), context) !=
            m_registeredContexts.end())
            throw PArgumentException::create("context", "context is already registered");
    }
    {
        RecursiveAutoLock buffers(m_dataBufferLock);
        ContextEntry& entry = m_entries[context];
        entry = ContextEntry{};
        entry.dataBuffer = createDataBuffer(context);
    }
    RecursiveAutoLock lists(m_contextListsLock);
    m_registeredContexts.push_back(context);
}

ContextServer* NodeServer::unregisterContext(ContextServer* context)
{
    if (!context)
        return nullptr;
    AutoLock lock(m_nodeLock);
    if (m_removed)
        return nullptr;
    {
        RecursiveAutoLock lists(m_contextListsLock);
        const auto found = std::find(m_registeredContexts.begin(), m_registeredContexts.end(), context);
        if (found == m_registeredContexts.end())
            return nullptr;
        m_registeredContexts.erase(found);
    }
    RecursiveAutoLock buffers(m_dataBufferLock);
    m_entries.erase(context);
    return context;
}

void NodeServer::unregisterFromAllContexts()
{
    for (ContextServer* context : copyRegisteredContexts()) {
        try {
            context->unregisterNode(this);
        } catch (const ArgumentException&) {
            // the context no longer held the node
        }
    }
}

void NodeServer::requestControl(ContextServer* context, int timeoutMs)
{
    m_control.request(context, timeoutMs, [this] { return isGoneForControl(); });
}

ContextServer* NodeServer::takeControlForDevice(ContextServer* context, int timeoutMs)
{
    return m_control.take(context, timeoutMs, [this] { return isGoneForControl(); });
}

bool NodeServer::isGoneForControl()
{
    AutoLock lock(m_nodeLock);
    return isRemovedOrRemoving();
}

void NodeServer::releaseControl(ContextServer* context)
{
    DeviceServer* device = getDeviceServer();
    ContextServer* deviceController = device ? device->getController() : nullptr;
    if (!context) {
        if (!deviceController)
            m_control.releaseAny();
        return;
    }
    if (deviceController == context)
        throw PArgumentException::create(
                "node", "context has control over the device, the control should be released through the "
                        "Kestravion::Context::releaseControl(Device device)");
    if (!m_control.release(context))
        throw PArgumentException::create("node", "context does not have control over the node");
}

TimeoutException NodeServer::timedOutForDevice(ContextServer* context, ContextServer* other,
                                               ControlGate<ContextServer>::Clock::time_point asked)
{
    return m_control.timedOut(context, other, asked);
}

void NodeServer::dropControlForDevice(ContextServer* context)
{
    m_control.release(context);
}

void NodeServer::forgetControlRefusals(ContextServer* context)
{
    m_control.forgetRefusals(context);
}

void NodeServer::onControllingContextDestroyed(ContextServer* context)
{
    // Whatever the device says, a dying context's control of the node ends with it.
    m_control.forget(context);
}

void NodeServer::watchController(ContextServer* context)
{
    context->addWeakReference<NodeServer, ContextServer*>(this, &NodeServer::controllingContextDied, context);
}

void NodeServer::unwatchController(ContextServer* context)
{
    context->removeWeakReference<NodeServer, ContextServer*>(this, &NodeServer::controllingContextDied,
                                                             context);
}

void NodeServer::controllingContextDied(Utils::Refcounted*, ContextServer* context)
{
    onControllingContextDestroyed(context);
}

bool NodeServer::isControlledBy(ContextServer* context) const
{
    return m_control.isHeldBy(context);
}

void NodeServer::checkControl(ContextServer* context) const
{
    if (!m_control.isHeldBy(context))
        throw PUnauthorizedAccessException::create("context does not have control over the node, please use "
                                                   "Kestravion::Context::requestControl() "
                                                   "before using this functionality");
}

// The selection keeps the data-buffer lock across calls, which the lock analysis cannot follow.
bool NodeServer::selectContext(ContextServer* context) KESTRAVION_NO_THREAD_SAFETY_ANALYSIS
{
    m_dataBufferLock.acquire();
    if (!context) {
        if (!m_selectedContext) {
            m_dataBufferLock.release();
            return false;
        }
        m_selectedContext = nullptr;
        m_dataBufferLock.release(); // the selection's hold
        m_dataBufferLock.release(); // this call's
        return true;
    }
    if (m_selectedContext == context) {
        m_dataBufferLock.release(); // the earlier selection still holds it
        return true;
    }
    if (m_entries.find(context) == m_entries.end()) {
        m_selectedContext = nullptr;
        m_dataBufferLock.release();
        return false;
    }
    m_selectedContext = context;
    return true;
}

ContextServer* NodeServer::getSelectedContext()
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    return m_selectedContext;
}

EventQueue* NodeServer::getSelectedEventQueue()
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    return m_selectedContext ? m_selectedContext->getEventQueue() : nullptr;
}

NodeServer::ContextEntry* NodeServer::countFrame(int frameCounter)
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    ContextEntry* entry = m_selectedContext ? findEntry(m_selectedContext) : nullptr;
    if (!entry)
        return nullptr;
    if (!entry->hasLastFrame) {
        entry->droppedSampleCount = 0;
        entry->cumulativeDroppedSampleCount = 0;
        entry->hasLastFrame = true;
    } else if (entry->lastFrameCounter < frameCounter) {
        entry->droppedSampleCount = frameCounter - entry->lastFrameCounter - 1;
        entry->cumulativeDroppedSampleCount += entry->droppedSampleCount;
    }
    entry->lastFrameCounter = frameCounter;
    return entry;
}

int NodeServer::getLastFrameCounter()
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    const ContextEntry* entry = m_selectedContext ? findEntry(m_selectedContext) : nullptr;
    return entry ? entry->lastFrameCounter : -1;
}

void NodeServer::getDroppedSampleCounts(ContextServer* context, int* cumulative, int* last)
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    const ContextEntry* entry = context ? findEntry(context) : nullptr;
    if (cumulative)
        *cumulative = entry ? entry->cumulativeDroppedSampleCount : -1;
    if (last)
        *last = entry ? entry->droppedSampleCount : -1;
}

void NodeServer::resetPendingSample()
{
    m_pendingSample = nullptr;
    m_pendingTime = 0;
    m_pendingFlag = true;
}

void NodeServer::setPendingSample(Sample* sample, std::int64_t time, bool flag)
{
    m_pendingSample = sample;
    m_pendingTime = time;
    m_pendingFlag = flag;
}

void NodeServer::setPendingSampleFlag(bool flag)
{
    m_pendingFlag = flag;
}

void NodeServer::getPendingSample(Sample** sample, std::int64_t* time, bool* flag)
{
    if (sample)
        *sample = m_pendingSample;
    if (time)
        *time = m_pendingTime;
    if (flag)
        *flag = m_pendingFlag;
}

bool NodeServer::recordLastSample(const Calc::RawFrame& frame)
{
    if (!m_lastSample)
        return false;
    m_lastSample->setDataSize(frame.getDataSize());
    m_lastSample->setFrameCounter(frame.getFrameCounter());
    m_lastSample->setTimeOfArrival(frame.getTimeOfArrival());
    m_lastSample->setTimeOfCapture(frame.getTimeOfCapture());
    m_lastSample->setOutputBufferIndex(frame.getOutputBufferIndex());
    m_lastSample->setMetadata(frame.getMetadata());
    m_lastSample->setAccelerometerData(frame.getAccelerometerData());
    m_lastSample->setSensorValues(frame.getSensorValues());
    m_lastSample->setComplete(frame.isComplete());
    m_lastSample->setProcessed(false);
    m_lastSample->setNotReady(false);
    return frame.isComplete();
}

Sample* NodeServer::getLastSample()
{
    return m_lastSample.get();
}

void NodeServer::setBufferIndex(ContextServer* context, int ContextEntry::*field, int index)
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    if (ContextEntry* entry = findEntry(context))
        entry->*field = index;
}

int NodeServer::bufferIndex(ContextServer* context, int ContextEntry::*field)
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    const ContextEntry* entry = findEntry(context);
    return entry ? entry->*field : -1;
}

int NodeServer::getSelectedBufferIndex(Calc::ContextKey context)
{
    return bufferIndex(contextOf(context), &ContextEntry::selectedBufferIndex);
}

void NodeServer::setSelectedBufferIndex(Calc::ContextKey context, int index)
{
    setBufferIndex(contextOf(context), &ContextEntry::selectedBufferIndex, index);
}

int NodeServer::getHeldBufferIndex(Calc::ContextKey context)
{
    return bufferIndex(contextOf(context), &ContextEntry::heldBufferIndex);
}

void NodeServer::setHeldBufferIndex(Calc::ContextKey context, int index)
{
    setBufferIndex(contextOf(context), &ContextEntry::heldBufferIndex, index);
}

NodeServer::DataBuffer* NodeServer::getOutputRecord(Calc::ContextKey context)
{
    return getDataBuffer(contextOf(context));
}

int NodeServer::getStreamingContextCount()
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    return m_streamingContextCount;
}

void NodeServer::deleteDataBuffer(ContextServer* context)
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    if (ContextEntry* entry = findEntry(context))
        entry->dataBuffer.reset();
}

NodeServer::DataBuffer* NodeServer::getDataBuffer(ContextServer* context)
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    ContextEntry* entry = findEntry(context);
    return entry ? entry->dataBuffer.get() : nullptr;
}

NodeServer::DataBuffer* NodeServer::lockDataBuffer(ContextServer* context)
{
    m_dataBufferLock.acquire();
    ContextEntry* entry = context ? findEntry(context) : nullptr;
    return entry ? entry->dataBuffer.get() : nullptr;
}

void NodeServer::unlockDataBuffers()
{
    m_dataBufferLock.release();
}

bool NodeServer::isStreamingFor(ContextServer* context)
{
    RecursiveAutoLock buffers(m_dataBufferLock);
    const ContextEntry* entry = findEntry(context);
    return entry && entry->streaming;
}

} // namespace Kestravion::Core
