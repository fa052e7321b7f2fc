// Kestravion::Core::Sample, one raw frame of a node with what was captured with it, and MockSample, the
// node's description of its last processed sample.
#pragma once

#include "foundation/threads/RecursiveMutex.h"
#include "processing/ProcessorHost.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/metadata/Metadata.h"
#include "rom/sensors/SensorValueArray.h"

#include <cstdint>

namespace Kestravion::Core {

class NodeServer;

// Samples are made by the node when it starts streaming and recycled through its pool; they are never
// allocated per frame. The reference count is the only field several threads touch (under the sample
// lock); every other accessor is a plain read or write by the thread that holds the sample.
class Sample
{
public:
    // rawBuffer is not owned: the node's data processor made it and frees it when the node discards the
    // sample.
    Sample(NodeServer* owner, void* rawBuffer, int rawBufferSize);
    virtual ~Sample();
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    virtual NodeServer* getOwner() const;
    // Any thread. The release that drops the count from 1 to 0 hands the sample to its owner's
    // returnSample while the sample lock is still held (lock order: sample lock, then the node's
    // sample-state lock). A release at 0 changes nothing.
    virtual void addRef();
    virtual void release();
    virtual int getRefCount() const;

    virtual void setComplete();
    virtual std::int64_t getTimeOfCapture() const;
    virtual void setTimeOfCapture(std::int64_t microseconds);
    virtual std::int64_t getTimeOfArrival() const;
    virtual void setTimeOfArrival(std::int64_t microseconds);
    virtual void* getRawBuffer() const;
    virtual int getRawBufferSize() const;
    virtual void setFrameCounter(int frameCounter);
    virtual int getFrameCounter() const;
    virtual bool isProcessed() const;
    virtual void setProcessed(bool processed);
    virtual void setOutputBufferIndex(int index);
    virtual int getOutputBufferIndex() const;
    virtual ROM::AccelerometerData getAccelerometerData() const;
    virtual void setAccelerometerData(const ROM::AccelerometerData& data);
    virtual int getDataSize() const;
    virtual void setDataSize(int bytes);
    virtual SensorValueArray getSensorValues() const;
    virtual void setSensorValues(const SensorValueArray& values);
    virtual void setNotReady(bool notReady);
    virtual bool isNotReady() const;
    virtual Meta::Metadata* getMetadata();
    virtual void setMetadata(const Meta::Metadata& metadata);
    virtual void setComplete(bool complete);
    virtual bool isComplete() const;

    // The view a data processor converts: the sample's raw data and metadata themselves, the rest copied.
    // takeBack stores what the conversion changed of it (data size, completeness, processed).
    Calc::RawFrame rawFrame();
    void takeBack(const Calc::RawFrame& frame);

private:
    NodeServer* const m_owner;
    int m_refCount KESTRAVION_GUARDED_BY(m_lock) = 0;
    mutable Utils::Threading::RecursiveMutex m_lock;
    void* const m_rawBuffer;
    const int m_rawBufferSize;
    std::int64_t m_timeOfCapture = 0;
    std::int64_t m_timeOfArrival = 0;
    int m_frameCounter = 0;
    bool m_processed = false;
    int m_outputBufferIndex = -1;
    ROM::AccelerometerData m_accelerometerData{0.0f, 0.0f, 0.0f};
    int m_dataSize = 0;
    SensorValueArray m_sensorValues;
    bool m_notReady = false;
    Meta::Metadata m_metadata;
    bool m_complete = true;
};

// The node's record of its last processed sample: no raw buffer, and counting does nothing, since the node
// owns it from open to close whoever reads it.
class MockSample : public Sample
{
public:
    explicit MockSample(NodeServer* owner);
    ~MockSample() override;

    void addRef() override;
    void release() override;
};

} // namespace Kestravion::Core
