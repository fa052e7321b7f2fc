// KVR::SegmentMappingCache: the process's reusable mappings of frame-buffer segments.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "remote/SegmentMapping.h"

#include <cstddef>
#include <cstdint>

namespace KVR {

// Keeps one mapping per (segment id, buffer index), so that the references of every later frame in the
// same buffer convert without a system call. The cache only holds one reference on each mapping: dropping
// an entry unmaps it once no frame-buffer reference uses it any more. Entries go when the shared-memory
// registry releases a buffer family or everything, and, whenever a new segment is mapped, for every
// segment whose name the producer has removed meanwhile.
//
// Static only; every operation holds the cache's mutex and may be called from any thread.
class SegmentMappingCache
{
public:
    // The cached mapping when it covers length bytes; otherwise a new mapping, which replaces it in the
    // cache. Raises std::bad_alloc as SegmentMapping::map does. A segment that cannot be mapped is logged
    // at ERROR with the failure's text ("Pointer: the shared-memory segment ... cannot be mapped: Too many
    // open files"), once while the buffers of its family fail with the same error; a family mapped again
    // has its next failure told.
    static Kestravion::Utils::SmartPtr<SegmentMapping> acquire(std::uint64_t segmentId, int bufferIndex,
                                                               std::size_t length);
    // Drops the entries of every buffer index of one segment id.
    static void releaseFamily(std::uint64_t segmentId);
    static void releaseAll();
    // Number of entries, for tests and statistics.
    static std::size_t size();

private:
    // acquire() under the cache's mutex; mapped tells whether a new mapping was made.
    static Kestravion::Utils::SmartPtr<SegmentMapping> lookUpOrMap(std::uint64_t segmentId, int bufferIndex,
                                                                   std::size_t length, bool& mapped);
};

} // namespace KVR
