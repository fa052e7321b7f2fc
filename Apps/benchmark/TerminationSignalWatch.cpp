// The benchmark's termination signals.
#include "TerminationSignalWatch.h"

#include <Kestravion/Exception.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace Benchmark {

namespace {

constexpr int pollStepMs = 100;

sigset_t terminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    return signals;
}

// The mask the program was started with, for the processes it forks.
sigset_t maskBeforeBlocking;

// In a forked child: async-signal-safe.
void restoreMaskInChild()
{
    pthread_sigmask(SIG_SETMASK, &maskBeforeBlocking, nullptr);
}

} // namespace

void TerminationSignalWatch::blockInEveryThread()
{
    const sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &maskBeforeBlocking);
    pthread_atfork(nullptr, nullptr, &restoreMaskInChild);
}

TerminationSignalWatch::TerminationSignalWatch()
{
    const sigset_t signals = terminationSignals();
    m_descriptor = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot watch the termination signals");
}

TerminationSignalWatch::~TerminationSignalWatch()
{
    ::close(m_descriptor);
}

int TerminationSignalWatch::run(void*)
{
    while (!exitRequested()) {
        pollfd waiting{m_descriptor, POLLIN, 0};
        if (::poll(&waiting, 1, pollStepMs) > 0) {
            signalfd_siginfo info{};
            while (::read(m_descriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                take(static_cast<int>(info.ssi_signo));
        }
        if (m_signal != 0)
            quitLoop();
    }
    return 0;
}

void TerminationSignalWatch::quitLoopOf(Kestravion::Context context)
{
    Kestravion::Utils::Threading::AutoLock lock(m_mutex);
    m_context = std::move(context);
}

void TerminationSignalWatch::loopEnded()
{
    Kestravion::Utils::Threading::AutoLock lock(m_mutex);
    m_loopEnded = true;
}

std::string TerminationSignalWatch::quitFailure() const
{
    Kestravion::Utils::Threading::AutoLock lock(m_mutex);
    return m_quitFailure;
}

void TerminationSignalWatch::take(int signal)
{
    const auto now = std::chrono::steady_clock::now();
    if (m_signal == 0) {
        m_firstSignalTime = now;
        m_signal = signal;
    } else if (now - m_firstSignalTime >= copyWindow) {
        std::_Exit(128 + signal);
    }
}

void TerminationSignalWatch::quitLoop()
{
    std::optional<Kestravion::Context> context;
    {
        Kestravion::Utils::Threading::AutoLock lock(m_mutex);
        if (m_loopEnded)
            return;
        context = m_context;
    }
    if (!context)
        return;
    try {
        context->quit();
    } catch (const Kestravion::InvalidOperationException&) {
        // The loop does not run yet (or any more): the next step tries again until loopEnded.
    } catch (const Kestravion::Exception& e) {
        // The server is gone: the library has woken the loop all the same. Told by the main thread.
        Kestravion::Utils::Threading::AutoLock lock(m_mutex);
        m_quitFailure = e.what();
        m_loopEnded = true;
    }
}

} // namespace Benchmark
