// The benchmark's termination signals (SIGINT, SIGTERM, SIGHUP): the first ends the run as a key does, one
// that comes later ends the process at once.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/Runnable.h"
#include "foundation/threads/Signal.h"
#include "foundation/threads/Thread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Benchmark {

// The signals are blocked in every thread and read from a signal descriptor by a thread of the watch's own,
// so no call of another thread is ever interrupted and nothing runs in a signal handler. The first signal
// asks the context's loop to quit, again at every step until the loop has ended (a quit that comes before
// the loop has started is refused or lost); the run then ends as after a key: the nodes stop and every file
// is completed and closed, and the program's status is 128 plus the signal's number. A signal within
// copyWindow of the first is taken as a copy of it: a terminal's Ctrl-C reaches every process of its group,
// so a program under the sandbox and the camera rig gets its own and theirs, passed on, and `timeout`
// signals its command and then its group. A signal after that ends the process at once with the same
// status, whatever the files hold then (a CSV file its rows up to its last flush).
//
// The quits are made by a second thread of the watch: a quit may wait as long as the library takes (in
// client mode it is a request, which waits its turn behind the main thread's request on the same connection,
// such as a stop of the nodes that the camera holds up), and the thread that reads the signals makes no call
// of the library, so that it always reads the next one. The watch writes nothing itself: an output that
// nobody reads must not keep it from ending the process.
//
// start, quitLoopWith, loopEnded, signalNumber and quitFailure are called by the main thread. The quit, the
// loop's end and the failure are guarded by m_mutex, which is never held across the quit.
class TerminationSignalWatch
{
public:
    static constexpr std::chrono::milliseconds copyWindow{1000};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using EndProcess = std::function<void(int status)>;

    // Blocks the signals in the calling thread, which must be the process's only one (main's, before the
    // library starts any), once: every thread made later inherits the mask. A process forked later (the
    // server the library starts) starts with the mask the program had before.
    static void blockInEveryThread();

    // Watches the signals through a signal descriptor, tells their time by the steady clock and ends the
    // process with std::_Exit. std::system_error when the descriptor cannot be opened.
    TerminationSignalWatch();
    // The seams of the tests: reads signalfd_siginfo records from descriptor (non-blocking; the watch closes
    // it), asks now once for every signal read, and ends the process through endProcess.
    TerminationSignalWatch(int descriptor, Clock now, EndProcess endProcess);
    // Ends both threads; a quit under way is waited for.
    ~TerminationSignalWatch();
    TerminationSignalWatch(const TerminationSignalWatch&) = delete;
    TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;

    // Starts reading the signals (and the thread that quits).
    void start();
    // How the loop is quit, once the context exists: Context::quit on it. A quit that raises
    // InvalidOperationException (the loop does not run yet) is made again at the next step; one that raises
    // anything else ends the quits with its text for quitFailure.
    void quitLoopWith(std::function<void()> quit);
    // The loop has ended: no more quits.
    void loopEnded();
    // The first signal taken, 0 when none came.
    int signalNumber() const { return m_signal; }
    // Why a quit failed otherwise than by a loop that does not run; empty when none did.
    std::string quitFailure() const;

private:
    // The two jobs, each run once by a thread of its own.
    class Reader : public Kestravion::Utils::Threading::Runnable
    {
    public:
        explicit Reader(TerminationSignalWatch& watch)
            : m_watch(watch)
        {}
        int run(void*) override;

    private:
        TerminationSignalWatch& m_watch;
    };

    class Quitter : public Kestravion::Utils::Threading::Runnable
    {
    public:
        explicit Quitter(TerminationSignalWatch& watch)
            : m_watch(watch)
        {}
        int run(void*) override;
        void exit() override;

    private:
        TerminationSignalWatch& m_watch;
    };

    void readSignals(const Reader& reader);
    void take(int signal);
    void quitUntilTheLoopEnds(const Quitter& quitter);
    // The quit to make now, or none: no signal yet, no quit given, or the loop has ended.
    std::shared_ptr<const std::function<void()>> pendingQuit() const;

    const int m_descriptor;
    const Clock m_now;
    const EndProcess m_endProcess;
    std::atomic<int> m_signal{0};
    // The reader's own.
    std::chrono::steady_clock::time_point m_firstSignalTime;
    // Wakes the quitter: the first signal, the quit given, the loop's end, the watch's end.
    Kestravion::Utils::Threading::Signal m_wake;
    mutable Kestravion::Utils::Threading::Mutex m_mutex;
    std::shared_ptr<const std::function<void()>> m_quit KESTRAVION_GUARDED_BY(m_mutex);
    bool m_loopEnded KESTRAVION_GUARDED_BY(m_mutex) = false;
    std::string m_quitFailure KESTRAVION_GUARDED_BY(m_mutex);
    Reader m_reader{*this};
    Quitter m_quitter{*this};
    // Made last and ended first: they run the jobs above.
    std::unique_ptr<Kestravion::Utils::Threading::Thread> m_readerThread;
    std::unique_ptr<Kestravion::Utils::Threading::Thread> m_quitterThread;
};

} // namespace Benchmark
