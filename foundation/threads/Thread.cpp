// The worker thread: its start, stop and exit handshakes and its run loop.
#include "foundation/threads/Thread.h"

#include "foundation/threads/Runnable.h"

namespace Kestravion::Utils::Threading {

Thread::Thread(Runnable* runnable, void* data, const char* name)
    : ThreadBase(&Thread::execute, this, true)
    , m_runnable(runnable)
    , m_data(data)
{
    if (name)
        m_name = name;
    // The worker was created suspended so that it sees every field above already set.
    resume();
}

Thread::~Thread()
{
    exit();
    join();
}

void Thread::start(bool once)
{
    {
        RecursiveAutoLock lock(m_mutex);
        if (m_exitRequested || m_started)
            return;
        m_started = true;
        m_active = false;
        m_once = once;
        m_start.set();
    }
    m_entered.wait();
}

void Thread::stop(bool wait)
{
    bool waitForWorker = false;
    {
        RecursiveAutoLock lock(m_mutex);
        if (m_exitRequested || !m_started)
            return;
        m_started = false;
        m_active = false;
        if (m_runnable)
            m_runnable->exit();
        waitForWorker = wait && !m_workerEnded;
    }
    if (waitForWorker)
        m_stopped.wait();
}

void Thread::wait()
{
    {
        RecursiveAutoLock lock(m_mutex);
        if (m_exitRequested || !m_runnable || m_workerEnded)
            return;
    }
    m_stopped.wait();
}

void Thread::exit()
{
    bool waitForWorker = false;
    {
        RecursiveAutoLock lock(m_mutex);
        if (m_exitRequested)
            return;
        m_exitRequested = true;
        m_start.set();
        if (m_started) {
            m_started = false;
            m_active = false;
            if (m_runnable)
                m_runnable->exit();
            waitForWorker = !m_workerEnded;
        }
    }
    if (waitForWorker)
        m_stopped.wait();
}

bool Thread::exitRequested() const
{
    RecursiveAutoLock lock(m_mutex);
    return m_exitRequested;
}

void Thread::setName(const char* name)
{
    RecursiveAutoLock lock(m_mutex);
    if (name)
        m_name = name;
    else
        m_name.reset();
}

const char* Thread::getName() const
{
    RecursiveAutoLock lock(m_mutex);
    return m_name ? m_name->c_str() : nullptr;
}

void Thread::workerEnding()
{
    {
        RecursiveAutoLock lock(m_mutex);
        m_workerEnded = true;
    }
    m_entered.set();
    m_stopped.set();
}

void Thread::execute(void* argument)
{
    auto* self = static_cast<Thread*>(argument);
    bool haveRun = false;
    bool announce = false;
    for (;;) {
        bool running;
        {
            RecursiveAutoLock lock(self->m_mutex);
            if (self->m_exitRequested)
                break;
            running = self->m_started && self->m_active;
        }
        if (!running) {
            if (haveRun)
                self->m_stopped.set();
            self->m_start.wait();
            {
                RecursiveAutoLock lock(self->m_mutex);
                if (self->m_exitRequested)
                    break;
                self->m_active = true;
            }
            haveRun = true;
            announce = true;
        }
        if (self->m_runnable) {
            self->m_runnable->enter();
            if (announce)
                self->m_entered.set();
            self->m_runnable->run(self->m_data);
            self->m_runnable->leave();
        }
        announce = false;
        bool once;
        {
            RecursiveAutoLock lock(self->m_mutex);
            once = self->m_once;
        }
        if (once)
            break;
    }
    self->workerEnding();
}

} // namespace Kestravion::Utils::Threading
