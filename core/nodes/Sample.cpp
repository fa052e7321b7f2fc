// Samples and the node's last-sample record.
#include "core/nodes/Sample.h"

#include "core/nodes/NodeServer.h"

namespace Kestravion::Core {

using Utils::Threading::RecursiveAutoLock;

Sample::Sample(NodeServer* owner, void* rawBuffer, int rawBufferSize)
    : m_owner(owner)
    , m_rawBuffer(rawBuffer)
    , m_rawBufferSize(rawBufferSize)
{}

Sample::~Sample() = default;

NodeServer* Sample::getOwner() const
{
    return m_owner;
}

void Sample::addRef()
{
    RecursiveAutoLock lock(m_lock);
    ++m_refCount;
}

void Sample::release()
{
    RecursiveAutoLock lock(m_lock);
    if (m_refCount == 0)
        return;
    if (--m_refCount == 0 && m_owner)
        m_owner->returnSample(this);
}

int Sample::getRefCount() const
{
    RecursiveAutoLock lock(m_lock);
    return m_refCount;
}

void Sample::setComplete()
{
    m_complete = true;
}

std::int64_t Sample::getTimeOfCapture() const
{
    return m_timeOfCapture;
}

void Sample::setTimeOfCapture(std::int64_t microseconds)
{
    m_timeOfCapture = microseconds;
}

std::int64_t Sample::getTimeOfArrival() const
{
    return m_timeOfArrival;
}

void Sample::setTimeOfArrival(std::int64_t microseconds)
{
    m_timeOfArrival = microseconds;
}

void* Sample::getRawBuffer() const
{
    return m_rawBuffer;
}

int Sample::getRawBufferSize() const
{
    return m_rawBufferSize;
}

void Sample::setFrameCounter(int frameCounter)
{
    m_frameCounter = frameCounter;
}

int Sample::getFrameCounter() const
{
    return m_frameCounter;
}

bool Sample::isProcessed() const
{
    return m_processed;
}

void Sample::setProcessed(bool processed)
{
    m_processed = processed;
}

void Sample::setOutputBufferIndex(int index)
{
    m_outputBufferIndex = index;
}

int Sample::getOutputBufferIndex() const
{
    return m_outputBufferIndex;
}

ROM::AccelerometerData Sample::getAccelerometerData() const
{
    return m_accelerometerData;
}

void Sample::setAccelerometerData(const ROM::AccelerometerData& data)
{
    m_accelerometerData = data;
}

int Sample::getDataSize() const
{
    return m_dataSize;
}

void Sample::setDataSize(int bytes)
{
    m_dataSize = bytes;
}

SensorValueArray Sample::getSensorValues() const
{
    return m_sensorValues;
}

void Sample::setSensorValues(const SensorValueArray& values)
{
    m_sensorValues = values;
}

void Sample::setNotReady(bool notReady)
{
    m_notReady = notReady;
}

bool Sample::isNotReady() const
{
    return m_notReady;
}

Meta::Metadata* Sample::getMetadata()
{
    return &m_metadata;
}

void Sample::setMetadata(const Meta::Metadata& metadata)
{
    m_metadata = metadata;
}

void Sample::setComplete(bool complete)
{
    m_complete = complete;
}

bool Sample::isComplete() const
{
    return m_complete;
}

Calc::RawFrame Sample::rawFrame()
{
    Calc::RawFrame::Fields fields;
    fields.rawData = getRawBuffer();
    fields.rawDataSize = getRawBufferSize();
    fields.dataSize = getDataSize();
    fields.frameCounter = getFrameCounter();
    fields.timeOfCapture = getTimeOfCapture();
    fields.timeOfArrival = getTimeOfArrival();
    fields.outputBufferIndex = getOutputBufferIndex();
    fields.acceleration = getAccelerometerData();
    fields.sensorValues = &m_sensorValues;
    fields.metadata = getMetadata();
    fields.complete = isComplete();
    fields.processed = isProcessed();
    return Calc::RawFrame(fields);
}

void Sample::takeBack(const Calc::RawFrame& frame)
{
    setDataSize(frame.getDataSize());
    setComplete(frame.isComplete());
    setProcessed(frame.isProcessed());
}

MockSample::MockSample(NodeServer* owner)
    : Sample(owner, nullptr, 0)
{}

MockSample::~MockSample() = default;

void MockSample::addRef()
{}

void MockSample::release()
{}

} // namespace Kestravion::Core
