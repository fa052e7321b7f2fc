// Calc::DataProcessor: the shared output buffers, their use counts and the settings the base refuses.
#include "processing/DataProcessor.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/system/SharedMemoryManager.h"
#include "foundation/system/SharedMemoryNameTaken.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <algorithm>
#include <cstdlib>

namespace Kestravion::Calc {

// The host reads a context argument of null as the context its current dispatch serves.
static constexpr ContextKey currentContext = nullptr;

// The segment name is derived from the id, so the id must be initialized first; that order comes
// from the member declarations in the class, not from this list. No segment is made yet.
DataProcessor::DataProcessor(ProcessorHost& host)
    : m_host(host)
    , m_sharedMemoryId(Utils::SharedMemoryManager::getUniqueID())
    , m_sharedMemoryName(Utils::SharedMemoryManager::getName(m_sharedMemoryId))
{}

DataProcessor::~DataProcessor()
{
    // Clients that still map a segment keep their mapping; the names go now, not when the process ends.
    if (m_segmentSize != 0)
        Utils::SharedMemoryManager::release(m_sharedMemoryName);
}

// Forgets which buffer the context holds and takes one user off it. Returns the index it held, or
// -1 if it held none. The count is checked first, so it cannot fall below zero.
int DataProcessor::dropHold(ContextKey context)
{
    const auto hold = m_holds.find(context);
    if (hold == m_holds.end())
        return -1;
    const int index = hold->second;
    m_holds.erase(hold);
    if (index >= 0 && index < static_cast<int>(m_bufferUsers.size()) && m_bufferUsers[index] > 0)
        --m_bufferUsers[static_cast<std::size_t>(index)];
    return index;
}

void DataProcessor::recordHold(int index)
{
    // Overwrites any earlier entry without lowering its count, so a former hold has to go through
    // dropHold first.
    m_holds[m_context] = index;
    m_host.setHeldBufferIndex(currentContext, index);
}

// Starts a context's turn by choosing the buffer it may write. Only the choice is noted in the
// host; the user count changes when acquireFrameBuffer binds it. Returns -1 when each buffer is in
// use or the pool is empty.
int DataProcessor::selectContextBuffer(ContextKey context)
{
    m_context = context;
    int chosen = -1;
    const int held = dropHold(context);
    // The context's former buffer is preferred. With counts {1, 0, 1} and a hold on 2, the drop
    // gives {1, 0, 0} and 2 is chosen again; had another context shared it, the scan below would
    // pick 1.
    if (held >= 0 && m_bufferUsers[static_cast<std::size_t>(held)] == 0)
        chosen = held;
    for (int index = 0; chosen < 0 && index < static_cast<int>(m_bufferUsers.size()); ++index) {
        if (m_bufferUsers[index] == 0)
            chosen = index;
    }
    m_host.setSelectedBufferIndex(currentContext, chosen);
    m_host.setHeldBufferIndex(currentContext, -1);
    m_currentIndex = -1;
    m_currentBuffer = nullptr;
    if (DataBuffer* dataBuffer = m_host.getOutputRecord(currentContext))
        dataBuffer->clearBufferReference();
    return chosen < 0 ? -1 : 0;
}

int DataProcessor::releaseContext(ContextKey context)
{
    // Null is refused because the host would read it as the context being served now, and the
    // wrong one would be reset.
    if (!context) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "DataProcessor: context release with no context provided");
        return -1;
    }
    dropHold(context);
    m_host.setSelectedBufferIndex(context, -1);
    m_host.setHeldBufferIndex(context, -1);
    return 0;
}

int DataProcessor::allocateBuffers(int count, int size)
{
    // The old pool goes even if the arguments are then refused, so a failed call leaves no
    // buffers.
    releaseBuffers();
    if (count < 1 || count > maxBuffers || size <= 0)
        return -1;
    // m_segmentSize is the smallest size bound under the present name. After segments of 4000
    // bytes, a pool of 3000 keeps the name and its first bind lowers the figure to 3000; a later
    // pool of 3500 then takes a new name.
    if (m_segmentSize != 0 && static_cast<unsigned int>(size) > m_segmentSize) {
        // A mapped segment keeps the size it was made with: a larger pool needs segments of its own.
        Utils::SharedMemoryManager::release(m_sharedMemoryName);
        m_sharedMemoryId = Utils::SharedMemoryManager::getUniqueID();
        m_sharedMemoryName = Utils::SharedMemoryManager::getName(m_sharedMemoryId);
        m_segmentSize = 0;
    }
    m_bufferSize = size;
    // Addresses start as null, and bind fills each one at its first use.
    m_buffers.assign(static_cast<std::size_t>(count), nullptr);
    m_bufferUsers.assign(static_cast<std::size_t>(count), 0);
    return 0;
}

void DataProcessor::setProcessorData(const DepthProcessorData&)
{
    throw PNotSupportedException::create("not supported");
}

void DataProcessor::updateProcessorData(const DepthProcessorData&)
{
    throw PNotSupportedException::create("not supported");
}

void DataProcessor::setColorSettings(int, int, int, int)
{
    throw PNotSupportedException::create("not supported");
}

void DataProcessor::setAudioSettings(float, int)
{
    throw PNotSupportedException::create("not supported");
}

// Accepted and ignored, unlike the settings above, which throw.
void DataProcessor::setCameraParameters(StereoCameraParameters)
{}

void* DataProcessor::allocateRawBuffer(int size)
{
    void* buffer = nullptr;
    // posix_memalign reports failure by its return value and not by the pointer, hence the
    // explicit null. The memory is aligned to 32 bytes and is given back with free.
    if (size <= 0 || posix_memalign(&buffer, 32, static_cast<std::size_t>(size)) != 0)
        return nullptr;
    return buffer;
}

void DataProcessor::freeRawBuffer(void* buffer)
{
    std::free(buffer);
}

// Clears the pool's bookkeeping only. The segment name and m_segmentSize stay, so a following pool
// that fits can use the same segments. Holds go together with the counts, since their indexes
// refer to this pool.
void DataProcessor::releaseBuffers()
{
    m_buffers.clear();
    m_bufferUsers.clear();
    m_holds.clear();
    m_bufferSize = 0;
    m_currentIndex = -1;
    m_currentBuffer = nullptr;
}

int DataProcessor::getCurrentBufferIndex() const
{
    return m_currentIndex;
}

void* DataProcessor::getCurrentBuffer() const
{
    return m_currentBuffer;
}

void* DataProcessor::getBuffer(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buffers.size()))
        return nullptr;
    return m_buffers[static_cast<std::size_t>(index)];
}

int DataProcessor::getBufferSize() const
{
    return m_bufferSize;
}

int DataProcessor::getBufferUsers(int index) const
{
    // -1 sets an index outside the pool apart from a buffer with zero users.
    if (index < 0 || index >= static_cast<int>(m_bufferUsers.size()))
        return -1;
    return m_bufferUsers[static_cast<std::size_t>(index)];
}

// Maps a buffer when it is first needed and returns the cached address afterwards. The index is
// not checked here; the caller must have done so.
void* DataProcessor::bind(int index)
{
    void*& address = m_buffers[static_cast<std::size_t>(index)];
    if (!address) {
        const auto size = static_cast<unsigned int>(m_bufferSize);
        address = makeSegment(static_cast<unsigned int>(index), size);
        // Zero means that no segment was bound under this name yet, so the first size is taken as
        // it is; afterwards the minimum is kept.
        m_segmentSize = m_segmentSize == 0 ? size : std::min(m_segmentSize, size);
    }
    return address;
}

void* DataProcessor::makeSegment(unsigned int index, unsigned int size)
{
    // Ends only by a return or a throw: a taken name is exchanged for a new one, up to
    // nameAttempts tries.
    for (int attempt = 1;; ++attempt) {
        try {
            return Utils::SharedMemoryManager::get(m_sharedMemoryName, index, size);
        } catch (const Utils::SharedMemoryNameTaken&) {
            // The pool's first segment is the first one made under a name, so a name without segments here
            // is free to leave; a live producer's name among the pool's own would be another process's
            // doing, and fails the frame.
            if (m_segmentSize != 0 || attempt == nameAttempts)
                throw;
            Utils::SharedMemoryManager::release(m_sharedMemoryName);
            m_sharedMemoryId = Utils::SharedMemoryManager::getUniqueID();
            m_sharedMemoryName = Utils::SharedMemoryManager::getName(m_sharedMemoryId);
        }
    }
}

// Gives the current context an output buffer for this frame. A frame with raw data gets the buffer
// chosen by selectContextBuffer; one without joins the buffer whose index it carries. Returns 0
// even when nothing was bound.
int DataProcessor::acquireFrameBuffer(DataBuffer* dataBuffer, const RawFrame& frame)
{
    m_dataBuffer = dataBuffer;
    const int poolSize = static_cast<int>(m_bufferUsers.size());
    if (frame.getRawData()) {
        const int chosen = m_host.getSelectedBufferIndex(currentContext);
        // Without a free buffer this turn the context binds none rather than overwriting one another context
        // still reads; the frame is still the node's last sample.
        const bool bindable = chosen >= 0 && chosen < poolSize;
        if (bindable && !(m_currentBuffer && chosen == m_currentIndex)) {
            // Binding and reserving can throw, so both come before counts, hold and current buffer
            // change.
            void* address = bind(chosen);
            reserveOutput(chosen, dataBuffer, frame);
            if (m_currentBuffer)
                dropHold(m_context);
            m_bufferUsers[static_cast<std::size_t>(chosen)] = 1;
            m_currentIndex = chosen;
            m_currentBuffer = address;
            recordHold(chosen);
        } else if (m_currentBuffer) {
            // The buffer bound earlier in this turn is used again, so its count stays, but its
            // space is reserved anew for this frame.
            reserveOutput(m_currentIndex, dataBuffer, frame);
        }
        recordLastSample(frame);
        return 0;
    }
    const int converted = frame.getOutputBufferIndex();
    if (m_currentBuffer || converted < 0 || converted >= poolSize)
        return 0;
    void* address = bind(converted);
    // Joins as a further user: a buffer that one context holds goes from 1 to 2 and becomes free
    // only when both have dropped it.
    ++m_bufferUsers[static_cast<std::size_t>(converted)];
    m_currentIndex = converted;
    m_currentBuffer = address;
    recordHold(converted);
    return 0;
}

void DataProcessor::reserveOutput(int index, const DataBuffer*, const RawFrame&)
{
    reserveRange(index, 0, m_bufferSize);
}

void DataProcessor::reserveRange(int index, std::int64_t offset, std::int64_t length)
{
    // Cuts the range to the buffer. With 1000 bytes, offset 900 and length 300 reserve 900 to
    // 1000, offset -50 and length 200 reserve 0 to 150, and offset 1200 reserves nothing. A
    // negative length counts as zero.
    const std::int64_t begin = std::clamp<std::int64_t>(offset, 0, m_bufferSize);
    const std::int64_t end =
            std::clamp<std::int64_t>(offset + std::max<std::int64_t>(length, 0), begin, m_bufferSize);
    if (end > begin)
        Utils::SharedMemoryManager::reserve(m_sharedMemoryName, static_cast<unsigned int>(index),
                                            static_cast<std::size_t>(begin),
                                            static_cast<std::size_t>(end - begin));
}

// Compares with the last cause only: the sequence A, A, B, A gives true, false, true, true.
bool DataProcessor::isNewFailure(const std::string& cause)
{
    if (cause == m_toldFailure)
        return false;
    m_toldFailure = cause;
    return true;
}

void DataProcessor::recordLastSample(const RawFrame& frame)
{
    // The index goes into a copy, as the caller's frame is const. It is -1 when no buffer was
    // bound.
    RawFrame record = frame;
    record.setOutputBufferIndex(m_currentIndex);
    m_host.recordLastSample(record);
}

} // namespace Kestravion::Calc
