// KVR::SegmentMapping: a frame-buffer segment mapped read-only, for as long as something reads it.
#include "remote/SegmentMapping.h"

#include "foundation/counting/MakeCounted.h"

#include <sys/stat.h>

#include <new>
#include <string>

namespace KVR {

using Kestravion::Utils::SharedMemory;
using Kestravion::Utils::SmartPtr;

// Opens a segment by the process's base name, the segment id and the buffer index, and ties its
// lifetime to a reference count: the destructor closes it when the last reference goes.
SmartPtr<SegmentMapping> SegmentMapping::map(std::uint64_t segmentId, int bufferIndex, std::size_t length)
{
    // Tested before the cast below, which would turn -1 into 4294967295.
    if (bufferIndex < 0)
        throw std::bad_alloc();
    const SharedMemory::Segment segment =
            SharedMemory::openSegment(SharedMemory::currentBaseName(), std::to_string(segmentId),
                                      static_cast<unsigned int>(bufferIndex), length, false);
    return Kestravion::Utils::makeCounted<SegmentMapping>(segment);
}

SegmentMapping::SegmentMapping(const SharedMemory::Segment& segment)
    : m_segment(segment)
{}

SegmentMapping::~SegmentMapping()
{
    SharedMemory::closeSegment(m_segment);
}

bool SegmentMapping::isRemoved() const
{
    struct stat status;
    // A failing fstat counts as removed. A link count of zero means the name is gone while this
    // descriptor still keeps the memory.
    return fstat(m_segment.descriptor, &status) != 0 || status.st_nlink == 0;
}

} // namespace KVR
