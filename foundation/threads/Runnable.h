// The job a Thread runs: run() plus the running and exit-request flags its loop polls.
#pragma once

#include "foundation/threads/Mutex.h"

namespace Kestravion::Utils::Threading {

// run() is called on the Thread's worker between enter() and leave(); it polls exitRequested() and returns
// once it is set. exit() may come from any thread (Thread calls it holding its own mutex); a subclass that
// blocks in run() overrides exit() to also wake itself.
class Runnable
{
public:
    Runnable() = default;
    // Copies both flags; the copy has a mutex of its own.
    Runnable(const Runnable& other);
    Runnable& operator=(const Runnable& other);
    virtual ~Runnable();

    virtual int run(void* data) = 0;
    virtual void exit();
    virtual bool running() const;
    virtual void enter();
    // Clears the running flag and the exit request.
    virtual void leave();
    virtual bool exitRequested() const;

private:
    bool m_running KESTRAVION_GUARDED_BY(m_mutex) = false;
    bool m_exitRequested KESTRAVION_GUARDED_BY(m_mutex) = false;
    mutable Mutex m_mutex;
};

} // namespace Kestravion::Utils::Threading
