// The benchmark's termination signals (SIGINT, SIGTERM, SIGHUP): the first ends the run as a key does, one
// that comes later ends the process at once.
#pragma once

#include <Kestravion/Context.h>

#include "foundation/threads/Mutex.h"
#include "foundation/threads/Runnable.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace Benchmark {

// The signals are blocked in every thread and read from a signal descriptor by run(), on a thread of their
// own, so no call of another thread is ever interrupted and nothing runs in a signal handler. The first
// signal asks the context's loop to quit, again at every step until the loop has ended (a quit that comes
// before the loop has started is refused or lost); the run then ends as after a key: the nodes stop and
// every file is completed and closed, and the program's status is 128 plus the signal's number. A signal
// within copyWindow of the first is taken as a copy of it: a terminal's Ctrl-C reaches every process of its
// group, so a program under the sandbox and the camera rig gets its own and theirs, passed on, and
// `timeout` signals its command and then its group. A signal after that ends the process at once with the
// same status, whatever the files hold. The watch writes nothing itself: an output that nobody reads must
// not keep it from ending the process.
//
// quitLoopOf, loopEnded, signalNumber and quitFailure are called by the main thread; run by the watch's
// Thread. The context and the failure are guarded by m_mutex, never held across a call of the library.
class TerminationSignalWatch : public Kestravion::Utils::Threading::Runnable
{
public:
    static constexpr std::chrono::milliseconds copyWindow{1000};

    // Blocks the signals in the calling thread, which must be the process's only one (main's, before the
    // library starts any), once: every thread made later inherits the mask. A process forked later (the
    // server the library starts) starts with the mask the program had before.
    static void blockInEveryThread();

    // Opens the signal descriptor; std::system_error when it cannot.
    TerminationSignalWatch();
    ~TerminationSignalWatch() override;
    TerminationSignalWatch(const TerminationSignalWatch&) = delete;
    TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;

    // Reads the signals until exitRequested, looking every 100 ms.
    int run(void* data) override;

    // The context whose loop a signal quits, once it exists.
    void quitLoopOf(Kestravion::Context context);
    // The loop has ended: no more quits.
    void loopEnded();
    // The first signal taken, 0 when none came.
    int signalNumber() const { return m_signal; }
    // Why a quit failed otherwise than by a loop that does not run; empty when none did.
    std::string quitFailure() const;

private:
    void take(int signal);
    void quitLoop();

    int m_descriptor = -1;
    std::atomic<int> m_signal{0};
    std::chrono::steady_clock::time_point m_firstSignalTime;
    mutable Kestravion::Utils::Threading::Mutex m_mutex;
    std::optional<Kestravion::Context> m_context KESTRAVION_GUARDED_BY(m_mutex);
    bool m_loopEnded KESTRAVION_GUARDED_BY(m_mutex) = false;
    std::string m_quitFailure KESTRAVION_GUARDED_BY(m_mutex);
};

} // namespace Benchmark
