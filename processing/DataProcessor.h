// Calc::DataProcessor: the base of the node kinds' data processors, with the pool of output buffers that
// several contexts share.
#pragma once

#include "processing/ProcessorHost.h"

#include <Kestravion/Values.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion {
struct DepthProcessorData;
} // namespace Kestravion

namespace Kestravion::Calc {

// A data processor turns its node's raw samples into the data a context receives, into one of up to 16
// output buffers. Each buffer is a shared-memory segment, so a client process can map the buffer a sample
// event names. A buffer's use count is the number of contexts whose latest delivered sample lies in it; a
// free buffer (count 0) takes the next conversion, so a frame converted for one context is read by the
// others from the same buffer instead of being converted again.
//
// Buffer ids are unique within a process namespace only: the pool's name moves on to the next id when a live
// producer of another namespace holds it (makeSegment). Segments keep their size: a pool that grows beyond
// the size its segments were made with moves to segments of a new name (the old ones are removed; a client
// maps the name each record gives), and the processor removes its segments when it is destroyed. A hold taken
// before the pool was allocated again names a buffer of the old pool and is forgotten, so use counts never go
// below zero and a stale index never drops another context's hold.
//
// Threads: the dispatch of one context at a time, which holds the node's data-buffer lock from its
// selection of the node to its deselection; the node server takes the same lock around every other call
// (allocation, a context's release, the settings). The processor's state needs no lock of its own, and
// every call it makes on its host is made under that lock.
class DataProcessor
{
public:
    static constexpr int maxBuffers = 16;
    // Buffer ids a pool tries for its name before its first segment fails: a producer of another process
    // namespace holds one id for each processor of its own and each pool that grew.
    static constexpr int nameAttempts = 64;

    // The host owns the processor and outlives it.
    explicit DataProcessor(ProcessorHost& host);
    virtual ~DataProcessor();
    DataProcessor(const DataProcessor&) = delete;
    DataProcessor& operator=(const DataProcessor&) = delete;

    // Start of a context's turn: releases the context's hold on its previous buffer and chooses the buffer
    // its next conversion goes to (that same buffer when nobody else holds it). 0, or -1 when no buffer is
    // free (the context then has no buffer for this turn).
    virtual int selectContextBuffer(ContextKey context);
    // Drops a context's hold: 0, or -1 for no context.
    virtual int releaseContext(ContextKey context);
    // A pool of count buffers of size bytes, replacing the previous pool (every hold is forgotten): 0, or -1
    // (pool empty) when count is outside 1..16 or size is 0.
    virtual int allocateBuffers(int count, int size);

    // The settings of one node kind each; the base refuses them with NotSupportedException.
    virtual void setProcessorData(const DepthProcessorData& data);
    virtual void updateProcessorData(const DepthProcessorData& data);
    virtual void setColorSettings(int compression, int width, int height, int flags);
    virtual void setAudioSettings(float level, int flags);
    // The depth and colour cameras' calibration, for the processors that project; the others ignore it.
    virtual void setCameraParameters(StereoCameraParameters parameters);

    // Marks a frame skipped without converting it.
    virtual void skipFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) = 0;
    // Converts a frame for the current context into dataBuffer and marks it processed; processed, when
    // given, tells whether a conversion took place. The host gives the frame's use back afterwards.
    virtual void processFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) = 0;

    // Raw buffers of the node's sample pool, 32-byte aligned: null on failure.
    virtual void* allocateRawBuffer(int size);
    virtual void freeRawBuffer(void* buffer);
    // Forgets the pool and its holds (the shared-memory segments stay mapped until the pool grows beyond
    // them or the processor goes).
    virtual void releaseBuffers();

    virtual int getCurrentBufferIndex() const;
    virtual void* getCurrentBuffer() const;
    // Null for an index outside the pool or a buffer not bound yet.
    virtual void* getBuffer(int index) const;
    virtual int getBufferSize() const;
    // The use count of a buffer, -1 outside the pool.
    int getBufferUsers(int index) const;

    // A frame that cannot be processed is told once while the cause of its failure repeats: true when cause
    // differs from the cause told last, which it then becomes. A processed frame has the next failure told
    // again.
    bool isNewFailure(const std::string& cause);
    void frameProcessed() { m_toldFailure.clear(); }

    // Binds the current context to the frame's output buffer: a frame with raw data gets the context's
    // chosen buffer, whose bytes that the conversion writes are reserved first (reserveOutput), and is
    // recorded as the node's last sample; a frame already converted (the node's last-sample record) shares
    // the buffer it was converted into. 0. Throws as SharedMemoryManager::get and reserve do, with nothing
    // bound: a /dev/shm without room fails the frame.
    virtual int acquireFrameBuffer(DataBuffer* dataBuffer, const RawFrame& frame);

protected:
    ProcessorHost& host() const { return m_host; }
    DataBuffer* currentDataBuffer() const { return m_dataBuffer; }
    // The node's last-sample record follows what the conversion changed of a frame with raw data (its data
    // size, metadata or completeness): a copy of the frame, in the buffer it was bound to.
    void recordLastSample(const RawFrame& frame);
    std::uint64_t sharedMemoryId() const { return m_sharedMemoryId; }
    void setFrameError(bool error) { m_frameError = error; }
    bool frameError() const { return m_frameError; }
    // Reserves the bytes of buffer index that converting frame into record (null when the frame has none)
    // writes, with reserveRange, before the conversion: a page of a segment takes room in /dev/shm at its
    // first write, and a write that finds no room raises SIGBUS. The base reserves the whole buffer; a
    // processor that writes less names what it writes, so that a segment takes no more room than it fills.
    virtual void reserveOutput(int index, const DataBuffer* record, const RawFrame& frame);
    // Room for length bytes at offset of buffer index (the part within the buffer); a range reserved
    // before costs nothing. Throws SharedMemoryFailure with the system's reason when /dev/shm has no room.
    void reserveRange(int index, std::int64_t offset, std::int64_t length);

private:
    // The buffer's address, mapping its segment on first use. Throws as SharedMemoryManager::get does.
    void* bind(int index);
    // Makes segment index of the pool. While none is made under the current name, a name that a live
    // producer of another process namespace holds (its process has this one's id there, and so its buffer
    // ids) is left to it: the pool takes the next buffer id, up to nameAttempts ids in all.
    void* makeSegment(unsigned int index, unsigned int size);
    // Gives back the hold that context took in the current pool: the index it held, or -1 for none.
    int dropHold(ContextKey context);
    // The context's hold moves to buffer index, whose count the caller has set.
    void recordHold(int index);

    ProcessorHost& m_host;
    DataBuffer* m_dataBuffer = nullptr;
    ContextKey m_context = nullptr;
    std::vector<void*> m_buffers; // null until the segment is first mapped
    std::vector<int> m_bufferUsers;
    // The buffer each context holds in the current pool; its host keeps the same index for it.
    std::map<ContextKey, int> m_holds;
    int m_bufferSize = 0;
    int m_currentIndex = -1;
    void* m_currentBuffer = nullptr;
    std::uint64_t m_sharedMemoryId;
    std::string m_sharedMemoryName;
    // Bytes that every segment made under the current name holds; 0 while none is made.
    unsigned int m_segmentSize = 0;
    bool m_frameError = false;
    std::string m_toldFailure;
};

} // namespace Kestravion::Calc
