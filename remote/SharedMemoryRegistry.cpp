// KVR::SharedMemoryRegistry: the client's record of buffer families per node proxy, and its life with the
// Context proxies.
#include "remote/SharedMemoryRegistry.h"

#include "remote/SegmentMappingCache.h"

#include <memory>

namespace KVR {

using Kestravion::Utils::SmartPtr;
using Kestravion::Utils::Threading::AutoLock;

namespace {

struct ProcessState
{
    Kestravion::Utils::Threading::Mutex registryLock;
    int userCount KESTRAVION_GUARDED_BY(registryLock) = 0; // live Context proxies
    SmartPtr<SharedMemoryRegistry> registry KESTRAVION_GUARDED_BY(registryLock);
};

ProcessState& processState()
{
    static ProcessState state;
    return state;
}

} // namespace

void SharedMemoryRegistry::acquire()
{
    ProcessState& state = processState();
    AutoLock guard(state.registryLock);
    ++state.userCount;
}

void SharedMemoryRegistry::release()
{
    ProcessState& state = processState();
    SmartPtr<SharedMemoryRegistry> dropped;
    {
        AutoLock guard(state.registryLock);
        if (state.userCount == 0)
            return;
        if (--state.userCount > 0)
            return;
        dropped.swap(state.registry);
    }
    SegmentMappingCache::releaseAll();
}

SmartPtr<SharedMemoryRegistry> SharedMemoryRegistry::instance()
{
    ProcessState& state = processState();
    AutoLock guard(state.registryLock);
    if (state.userCount == 0)
        return {};
    if (!state.registry)
        state.registry = SmartPtr<SharedMemoryRegistry>(std::make_unique<SharedMemoryRegistry>().release());
    return state.registry;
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
