// KVR::SharedMemoryRegistry: the client's record of buffer families per node proxy, and its life with the
// Context proxies.
#include "remote/SharedMemoryRegistry.h"

#include "foundation/counting/CountedSingleton.h"
#include "foundation/counting/MakeCounted.h"
#include "remote/SegmentMappingCache.h"

#include <memory>

namespace KVR {

using Kestravion::Utils::SmartPtr;
using Kestravion::Utils::Threading::AutoLock;

namespace {

// The registry made by the first Context proxy, under a count of the live Context proxies.
struct ProcessState
{
    SmartPtr<SharedMemoryRegistry> registry;
};

Kestravion::Utils::CountedSingleton<ProcessState>& processState()
{
    static Kestravion::Utils::CountedSingleton<ProcessState> holder("SharedMemoryRegistry");
    return holder;
}

} // namespace

void SharedMemoryRegistry::acquire()
{
    processState().acquire([] {
        auto state = std::make_unique<ProcessState>();
        state->registry = Kestravion::Utils::makeCounted<SharedMemoryRegistry>();
        return state;
    });
}

void SharedMemoryRegistry::release()
{
    // The registry itself goes after the mappings, with the last reference that callers of instance() hold.
    const std::unique_ptr<ProcessState> dropped = processState().releaseToCaller();
    if (dropped)
        SegmentMappingCache::releaseAll();
}

SmartPtr<SharedMemoryRegistry> SharedMemoryRegistry::instance()
{
    return processState().withObject(
            [](ProcessState* state) { return state ? state->registry : SmartPtr<SharedMemoryRegistry>(); });
}

void SharedMemoryRegistry::add(InstanceBase* owner, std::uint64_t segmentId)
{
    AutoLock guard(m_mutex);
    m_segments.emplace(owner, segmentId);
}

void SharedMemoryRegistry::remove(InstanceBase* owner)
{
    std::uint64_t segmentId = 0;
    {
        AutoLock guard(m_mutex);
        const auto found = m_segments.find(owner);
        if (found == m_segments.end())
            return;
        segmentId = found->second;
        m_segments.erase(found);
    }
    SegmentMappingCache::releaseFamily(segmentId);
}

} // namespace KVR
