// KVR::SegmentMapping: one counted, read-only mapping of a frame-buffer segment in shared memory.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/system/SharedMemory.h"

#include <cstddef>
#include <cstdint>

namespace KVR {

// The reader's own mapping of segment "/KestravionSDK_<segment id>_<buffer index>", apart from the
// producer's: it is unmapped only when its last holder (the mapping cache, and each frame-buffer reference
// that converted through it) lets it go, so no reference ever points into unmapped memory, even after the
// producer released and removed the segment.
class SegmentMapping : public Kestravion::Utils::Refcounted
{
public:
    // Maps the first length bytes of the segment read-only. Raises std::bad_alloc when the buffer index is
    // outside 0-127, Utils::SharedMemoryFailure (an allocation failure too, with the system's reason) when
    // the segment cannot be opened, holds fewer than length bytes or cannot be mapped.
    static Kestravion::Utils::SmartPtr<SegmentMapping> map(std::uint64_t segmentId, int bufferIndex,
                                                           std::size_t length);

    // Adopts an open, mapped segment.
    explicit SegmentMapping(const Kestravion::Utils::SharedMemory::Segment& segment);
    ~SegmentMapping() override;
    SegmentMapping(const SegmentMapping&) = delete;
    SegmentMapping& operator=(const SegmentMapping&) = delete;

    const unsigned char* address() const { return static_cast<const unsigned char*>(m_segment.address); }
    std::size_t length() const { return m_segment.size; }
    // Whether the producer has removed the segment's name; the mapping itself stays readable.
    bool isRemoved() const;

private:
    const Kestravion::Utils::SharedMemory::Segment m_segment;
};

} // namespace KVR
