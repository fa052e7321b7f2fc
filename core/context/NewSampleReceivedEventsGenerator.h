// Core::NewSampleReceivedEventsGenerator: a context's thread that dispatches its nodes' samples and has
// the nodes deliver them.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/Runnable.h"
#include "foundation/threads/Signal.h"
#include "foundation/threads/Thread.h"

#include <memory>
#include <string>

namespace Kestravion::Core {

class ContextServer;

// One per context, its thread named "NsrEventGenerator [<context address>]". Idle, the thread sleeps on
// the wake signal; active, it runs one pass after another: a dispatch (which waits up to the context's
// notification time-out for a sample) and then the delivery of every registered node. Delivery raises
// synchronously on this thread, so at most one sample event per context is in flight.
//
// stop() never interrupts a dispatch: the interrupt flag only keeps the pass from delivering, so it takes
// effect after at most one wait or one delivery.
//
// Threads: start(), stop() and the destructor come from the context's threads; m_mutex guards the state
// and the interrupt flag and is never held while dispatching or delivering.
class NewSampleReceivedEventsGenerator : public Utils::Threading::Runnable
{
public:
    // The context owns the generator and outlives it. The thread starts idle.
    explicit NewSampleReceivedEventsGenerator(ContextServer* context);
    // Lets the current pass finish, then ends and joins the thread.
    ~NewSampleReceivedEventsGenerator() override;

    void start();
    void stop();
    bool isActive() const;
    // Whether the thread has finished its last pass and waits for a start (tests).
    bool isParked() const;
    const std::string& getThreadName() const { return m_name; }

    int run(void* data) override;
    void exit() override;

private:
    enum State
    {
        idle = 0,
        active = 1,
    };

    void generateEvents();
    // Reads the interrupt flag and clears it.
    bool takeInterrupt();
    bool interrupted() const;

    ContextServer* const m_context;
    int m_state KESTRAVION_GUARDED_BY(m_mutex) = idle;
    bool m_interrupt KESTRAVION_GUARDED_BY(m_mutex) = false;
    bool m_parked KESTRAVION_GUARDED_BY(m_mutex) = false;
    Utils::Threading::Signal m_wake;
    mutable Utils::Threading::Mutex m_mutex;
    const std::string m_name;
    std::unique_ptr<Utils::Threading::Thread> m_thread; // made last: it runs this object
};

} // namespace Kestravion::Core
