// Calc::ProcessorHost, what a data processor asks of the node it converts for, with the records it hands
// over: a context's output record of each node kind and the view of a raw frame.
#pragma once

#include "rom/calibration/AccelerometerData.h"
#include "rom/metadata/Metadata.h"
#include "rom/sensors/SensorValueArray.h"

#include <Kestravion/Values.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Kestravion::Calc {

// A context as the processor sees it: a key it never looks into. Null stands for the context whose turn the
// host's dispatch is serving.
using ContextKey = const void*;

// A context's output record: where the processor put the context's latest result (the segment, buffer and
// bytes a client maps; cleared when a context's turn starts) and whether it holds one. Each node kind has
// its own, derived from this one.
class DataBuffer
{
public:
    virtual ~DataBuffer() = default;
    void clearBufferReference()
    {
        sharedMemoryId = 0;
        bufferIndex = 0;
        bufferSize = 0;
    }
    std::uint64_t sharedMemoryId = 0;
    std::int32_t bufferIndex = 0;
    std::int32_t bufferSize = 0;
    bool notReady = false; // the record's error flag
    std::int64_t timeOfCapture = 0;
    std::int64_t timeOfArrival = 0;
};

// The depth node's output record. The maps lie in the pool buffer in the order phase, confidence, UV,
// vertices, floating-point vertices, planar vertices, floating-point planar vertices, each starting at the
// previous start plus its capacity rounded up to 32 bytes; the depth maps are the Z planes of the two planar
// regions. The node sets the capacities when the context starts streaming; the processor writes the rest
// per sample. Not ready until the processor has written a sample.
class DepthDataBuffer : public DataBuffer
{
public:
    // One map: bytes written for the latest sample, bytes the node reserved for it in the pool buffer, and
    // its element count (the processor leaves the count alone).
    struct MapRecord
    {
        std::int32_t size = 0;
        std::int32_t capacity = 0;
        std::int32_t count = 0;
    };

    // The maps, in record order.
    enum Map
    {
        confidenceMap = 0,
        phaseMap,
        depthMap,
        fpDepthMap,
        vertices,
        fpVertices,
        planarVertices,
        fpPlanarVertices,
        uvMap,
        mapCount
    };

    DepthDataBuffer() { notReady = true; }

    std::array<MapRecord, mapCount> maps{};
    ROM::AccelerometerData acceleration{0.0F, 0.0F, 0.0F};
    StereoCameraParameters stereoCameraParameters;
    Meta::Metadata metadata;
    std::int32_t coordinateSystemType = 0;
    std::int32_t activeLasers = 0;
    // The frame size of the processor data the sample was made under: the node delivers it only under a
    // configuration of that size.
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The colour node's output record: the decoded image at offset 0 of the pool buffer and, when kept, the
// frame as the camera sent it behind the image's capacity rounded up to 32 bytes. The node sizes the
// capacities when the context starts streaming; the processor writes the rest per sample. Not ready until
// the processor has written a sample.
class ColorDataBuffer : public DataBuffer
{
public:
    ColorDataBuffer() { notReady = true; }

    // Where a region of a slot ends up: capacities round up to 32 bytes.
    static constexpr std::int64_t alignedSize(std::int64_t bytes) { return (bytes + 31) / 32 * 32; }

    std::int32_t colorMapSize = 0;
    std::int32_t colorMapCapacity = 0;
    std::int32_t compressedDataSize = 0;
    std::int32_t compressedDataCapacity = 0;
};

// The audio node's output record: audioDataSize bytes of 16-bit samples at offset 0 of the pool buffer. Not
// ready until the processor has written a sample.
class AudioDataBuffer : public DataBuffer
{
public:
    AudioDataBuffer() { notReady = true; }

    std::int32_t audioDataSize = 0;
    std::int32_t audioDataCapacity = 0;
};

// One raw frame of the node as the processor reads it, for one conversion: the host fills it from its
// sample and takes back what the processor changed (data size, completeness, processed) before it gives the
// sample's use back. The raw data and the metadata are the sample's own, not copies: the processor may
// convert in place and its metadata writes land in the sample. A frame without raw data is the node's
// record of a frame already converted, lying in pool buffer getOutputBufferIndex().
class RawFrame
{
public:
    // What the host copies in. metadata and sensorValues point into the sample and are never null.
    struct Fields
    {
        void* rawData = nullptr;
        int rawDataSize = 0;
        int dataSize = 0;
        int frameCounter = 0;
        std::int64_t timeOfCapture = 0;
        std::int64_t timeOfArrival = 0;
        int outputBufferIndex = -1;
        ROM::AccelerometerData acceleration{0.0F, 0.0F, 0.0F};
        const SensorValueArray* sensorValues = nullptr;
        Meta::Metadata* metadata = nullptr;
        bool complete = true;
        bool processed = false;
    };

    explicit RawFrame(const Fields& fields)
        : m_fields(fields)
    {}

    void* getRawData() const { return m_fields.rawData; }
    int getRawDataSize() const { return m_fields.rawDataSize; }
    int getDataSize() const { return m_fields.dataSize; }
    void setDataSize(int bytes) { m_fields.dataSize = bytes; }
    int getFrameCounter() const { return m_fields.frameCounter; }
    std::int64_t getTimeOfCapture() const { return m_fields.timeOfCapture; }
    std::int64_t getTimeOfArrival() const { return m_fields.timeOfArrival; }
    int getOutputBufferIndex() const { return m_fields.outputBufferIndex; }
    void setOutputBufferIndex(int index) { m_fields.outputBufferIndex = index; }
    const ROM::AccelerometerData& getAccelerometerData() const { return m_fields.acceleration; }
    const SensorValueArray& getSensorValues() const { return *m_fields.sensorValues; }
    const Meta::Metadata& getMetadata() const { return *m_fields.metadata; }
    void setMetadata(const Meta::Metadata& metadata) { *m_fields.metadata = metadata; }
    // False for a frame that only fed an accumulation: no maps came of it.
    bool isComplete() const { return m_fields.complete; }
    void setComplete(bool complete) { m_fields.complete = complete; }
    bool isProcessed() const { return m_fields.processed; }
    void setProcessed(bool processed) { m_fields.processed = processed; }

private:
    Fields m_fields;
};

// The node a processor converts for, as the processor calls it: the output-buffer indices of each context's
// turn, the context's output record and the node's record of its last sample; and what a depth frame
// reports to its node. The host owns the processor and outlives it.
//
// Threads: the processor calls every operation on the thread it was called on, with the node's data-buffer
// lock held (the dispatch of one context at a time, or the node's own settings and release calls). The
// frame reports come from the thread converting a frame; the first two may hand the processor new settings
// on that same thread.
class ProcessorHost
{
public:
    ProcessorHost() = default;
    ProcessorHost(const ProcessorHost&) = delete;
    ProcessorHost& operator=(const ProcessorHost&) = delete;

    // The pool buffer the context's next conversion goes to, and the one its latest result lies in (-1 for
    // none); a context without an entry has neither.
    virtual int getSelectedBufferIndex(ContextKey context) = 0;
    virtual void setSelectedBufferIndex(ContextKey context, int index) = 0;
    virtual void setHeldBufferIndex(ContextKey context, int index) = 0;
    // The context's output record, of the node's kind; null without one.
    virtual DataBuffer* getOutputRecord(ContextKey context) = 0;
    // The node's record of its last sample becomes a copy of the frame as it stands (the pool buffer it lies
    // in included), ready and not yet processed for any context: whether the frame is complete. False, and
    // nothing recorded, when the node keeps no such record (it is closed).
    virtual bool recordLastSample(const RawFrame& frame) = 0;

    // What a depth frame reports; a node kind whose frames carry none of it ignores them.
    // A one-byte configuration id carried by a dual-frequency frame.
    virtual void applyOnTheFlyConfiguration(std::uint8_t /*id*/) {}
    // The configuration section that a frame's metadata reports.
    virtual void selectConfigurationBySectionUID(std::uint16_t /*uid*/) {}
    virtual void updateSensorValues(const SensorValueArray& /*values*/) {}
    virtual void setImuFwVersion(std::uint8_t /*version*/) {}
    virtual void setImuLedsColor(std::vector<std::uint32_t> /*colors*/) {}
    virtual void updateButtons(std::vector<Meta::ButtonData> /*buttons*/, std::int64_t /*timeOfArrival*/) {}

protected:
    // Never deleted through this interface: the node that implements it is owned elsewhere.
    virtual ~ProcessorHost() = default;
};

} // namespace Kestravion::Calc
