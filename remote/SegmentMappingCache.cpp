// KVR::SegmentMappingCache: the table of cached segment mappings and its clean-up rules.
#include "remote/SegmentMappingCache.h"

#include "foundation/counting/Immortal.h"
#include "foundation/messages/ToldFailures.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/SharedMemoryFailure.h"
#include "foundation/threads/Mutex.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KVR {

using Kestravion::Utils::SmartPtr;
using Kestravion::Utils::Threading::AutoLock;

namespace {

// Shares segment mappings among the readers of one process. acquire() gets its mapping from
// lookUpOrMap() and looks after the logging of failures; lookUpOrMap() searches the table and, on
// a miss, sweeps out removed segments before it maps. Methods that drop entries move them into a
// local declared before the lock guard: locals are destroyed in reverse order, so the unmapping
// happens outside the mutex.
struct Cache
{
    Kestravion::Utils::Threading::Mutex lock;
    // Ordered by segment id first, which keeps a family's buffers next to each other;
    // releaseFamily() depends on that.
    std::map<std::pair<std::uint64_t, int>, SmartPtr<SegmentMapping>> mappings KESTRAVION_GUARDED_BY(lock);
};

Cache& cache()
{
    // Never destroyed: frame-buffer references may be released while the process exits.
    static Kestravion::Utils::Immortal<Cache> instance;
    return instance;
}

// What the cache's failures are told under: one buffer family, whichever of its buffers failed.
std::string familyName(std::uint64_t segmentId)
{
    return "shared-memory buffer " + std::to_string(segmentId);
}

} // namespace

SmartPtr<SegmentMapping> SegmentMappingCache::acquire(std::uint64_t segmentId, int bufferIndex,
                                                      std::size_t length)
{
    bool mapped = false;
    try {
        SmartPtr<SegmentMapping> mapping = lookUpOrMap(segmentId, bufferIndex, length, mapped);
        // A cache hit leaves the flag false, since it proves nothing about whether mapping works
        // now.
        if (mapped)
            Kestravion::Utils::ToldFailures::cleared(familyName(segmentId));
        return mapping;
    } catch (const Kestravion::Utils::SharedMemoryFailure& failure) {
        // Each frame of a stream that fails would otherwise tell it again, in each of the family's buffers.
        if (Kestravion::Utils::ToldFailures::isNew(familyName(segmentId), failure.error()))
            Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_ERROR, "Pointer: %",
                                        std::string(failure.what()));
        // The caller gets the failure whether or not it was logged. The plain std::bad_alloc for a
        // negative index does not match this handler and passes unlogged.
        throw;
    }
}

SmartPtr<SegmentMapping> SegmentMappingCache::lookUpOrMap(std::uint64_t segmentId, int bufferIndex,
                                                          std::size_t length, bool& mapped)
{
    Cache& state = cache();
    // Mappings dropped here are unmapped after the lock is released.
    std::vector<SmartPtr<SegmentMapping>> dropped;
    AutoLock guard(state.lock);
    const auto key = std::make_pair(segmentId, bufferIndex);
    const auto found = state.mappings.find(key);
    // An entry of 4096 bytes serves a request for 1000 but not one for 8192.
    if (found != state.mappings.end() && found->second->length() >= length)
        return found->second;
    for (auto entry = state.mappings.begin(); entry != state.mappings.end();) {
        if (entry->second->isRemoved()) {
            dropped.push_back(std::move(entry->second));
            // erase() returns the following entry, so only the other branch advances.
            entry = state.mappings.erase(entry);
        } else {
            ++entry;
        }
    }
    // Mapped before the slot is made: operator[] inserts a null entry for a new key, and if
    // mapping then threw, a later sweep would dereference it.
    SmartPtr<SegmentMapping> mapping = SegmentMapping::map(segmentId, bufferIndex, length);
    SmartPtr<SegmentMapping>& slot = state.mappings[key];
    // Filled when the old entry was too short. Readers that hold the old mapping keep it.
    if (slot)
        dropped.push_back(std::move(slot));
    slot = mapping;
    mapped = true;
    return mapping;
}

void SegmentMappingCache::releaseFamily(std::uint64_t segmentId)
{
    Cache& state = cache();
    std::vector<SmartPtr<SegmentMapping>> dropped;
    AutoLock guard(state.lock);
    // For id 7 this starts at the first key not below (7, 0), and the loop ends at the first key
    // of another id.
    auto entry = state.mappings.lower_bound(std::make_pair(segmentId, 0));
    while (entry != state.mappings.end() && entry->first.first == segmentId) {
        dropped.push_back(std::move(entry->second));
        entry = state.mappings.erase(entry);
    }
}

void SegmentMappingCache::releaseAll()
{
    Cache& state = cache();
    std::map<std::pair<std::uint64_t, int>, SmartPtr<SegmentMapping>> dropped;
    AutoLock guard(state.lock);
    dropped.swap(state.mappings);
}

std::size_t SegmentMappingCache::size()
{
    Cache& state = cache();
    AutoLock guard(state.lock);
    return state.mappings.size();
}

} // namespace KVR
