// KVR::ContextReleaser: the process's thread that destroys contexts whose last reference ended on a thread
// their destruction waits for.
#pragma once

namespace Kestravion {
class ContextImpl;
} // namespace Kestravion

namespace KVR {

// A context's destruction stops and joins its generator thread and stops its nodes' streamers; a context
// whose last reference is given back on one of those threads cannot be destroyed there. Such a reference is
// handed here, and the release thread (started on first use, living as long as the process) gives it back,
// destroying the context, in the order handed over.
//
// Threads: any thread hands over; only the release thread gives back.
class ContextReleaser
{
public:
    // Takes over one reference of context.
    static void releaseLater(Kestravion::ContextImpl* context);
};

} // namespace KVR
