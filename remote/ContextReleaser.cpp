// KVR::ContextReleaser: the context-release thread and its queue.
#include "remote/ContextReleaser.h"

#include "foundation/counting/Immortal.h"
#include "foundation/threads/Queue.h"
#include "foundation/threads/Runnable.h"
#include "foundation/threads/Thread.h"
#include "remote/ContextImpl.h"

#include <memory>

namespace KVR {

namespace {

class ReleaseThread : public Kestravion::Utils::Threading::Runnable
{
public:
    ReleaseThread()
        : m_thread(std::make_unique<Kestravion::Utils::Threading::Thread>(this, nullptr, "ContextReleaser"))
    {
        m_thread->start(true);
    }

    void hand(Kestravion::ContextImpl* context) { m_queue.push(context); }

    int run(void*) override
    {
        // The process ends with the thread waiting here: it is never asked to exit.
        for (;;) {
            if (Kestravion::ContextImpl* context = m_queue.pop())
                context->decref();
        }
    }

private:
    Kestravion::Utils::Collection::Queue<Kestravion::ContextImpl> m_queue;
    std::unique_ptr<Kestravion::Utils::Threading::Thread> m_thread; // made last: it runs this object
};

} // namespace

void ContextReleaser::releaseLater(Kestravion::ContextImpl* context)
{
    // Never destroyed: contexts may be handed over while the process exits.
    static Kestravion::Utils::Immortal<ReleaseThread> thread;
    thread->hand(context);
}

} // namespace KVR
