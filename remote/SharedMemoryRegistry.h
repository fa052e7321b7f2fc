// KVR::SharedMemoryRegistry: which frame-buffer family each node proxy of a client process delivered.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"

#include <cstdint>
#include <map>

namespace KVR {

class InstanceBase;

// Lives while Context proxies live in this client process. It records, per node proxy, the buffer family
// whose references arrived in that node's new-sample notifications, and releases the cached mappings of
// that family when the proxy goes (remove), and every cached mapping when the last Context proxy goes
// (release). A mapping that a frame-buffer reference still uses stays mapped until that reference goes.
//
// Threads: acquire, release and instance hold the process-wide registry lock; add (the thread running the
// event loop) and remove (whichever thread drops a proxy) hold the registry's own mutex. instance() hands
// out a counted reference, so a registry stays usable by a caller while another thread releases it.
class SharedMemoryRegistry : public Kestravion::Utils::Refcounted
{
public:
    // One more Context proxy.
    static void acquire();
    // One Context proxy fewer; the last one destroys the registry and drops every cached mapping. One more
    // than there were Context proxies is refused and logged.
    static void release();
    // The registry while a Context proxy lives; null otherwise.
    static Kestravion::Utils::SmartPtr<SharedMemoryRegistry> instance();

    // Records owner -> segmentId unless owner has an entry already: its first family stays.
    void add(InstanceBase* owner, std::uint64_t segmentId);
    // Drops owner's entry and the cached mappings of its family; nothing when owner has no entry.
    void remove(InstanceBase* owner);

private:
    std::map<InstanceBase*, std::uint64_t> m_segments KESTRAVION_GUARDED_BY(m_mutex);
    Kestravion::Utils::Threading::Mutex m_mutex;
};

} // namespace KVR
