// The raw thread object: an operating-system thread running an entry function, optionally started suspended.
#pragma once

#include <memory>

namespace Kestravion::Utils::Threading {

// States: 0 created (until the new thread has published its state), 1 running, 2 suspended, 3 finished.
// The owner joins before destroying; destroying a ThreadBase whose thread has not finished aborts.
class ThreadBase
{
public:
    using EntryFunction = void (*)(void*);

    enum State
    {
        Created = 0,
        Running = 1,
        Suspended = 2,
        Finished = 3,
    };

    // Returns once the new thread has published state 1 (running) or 2 (suspended). Throws
    // USystemException, naming the system error, when the system cannot create the thread.
    ThreadBase(EntryFunction entry, void* argument, bool startSuspended);
    ~ThreadBase();
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

    // Called by the owner, never by the thread itself; a second join does nothing.
    void join();
    // Gives up the join: the system reclaims the thread when it ends, and a later join does nothing. For a
    // thread that may never end; its owner never destroys the object afterwards, which the thread may still
    // use. Called by the owner.
    void detach();
    int getState() const;
    // Lets a suspended thread run; does nothing in any other state. Any thread but this one.
    void resume();

    // Suspends the calling thread, which must have been started by a ThreadBase, until resume(); on any
    // other thread it does nothing.
    static void suspend();
    // Sleeps ms milliseconds; 0 yields the processor.
    static void sleep(unsigned long ms);
    // The kernel thread id of the calling thread, as printed in log lines.
    static unsigned long getCurrentThreadId();
    // Names the calling thread for the operating system (first 15 characters); nothing calls it.
    static void setDebuggerThreadName(const char* name);

private:
    static void* threadEntry(void* self);

    EntryFunction m_entry;
    void* m_argument;
    bool m_startSuspended;
    int m_state = Created; // guarded by the record's state mutex

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kestravion::Utils::Threading
