// The benchmark's termination signals: the thread that reads them and the thread that quits the loop.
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

int openSignalDescriptor()
{
    const sigset_t signals = terminationSignals();
    const int descriptor = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot watch the termination signals");
    return descriptor;
}

} // namespace

void TerminationSignalWatch::blockInEveryThread()
{
    const sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &maskBeforeBlocking);
    pthread_atfork(nullptr, nullptr, &restoreMaskInChild);
}

TerminationSignalWatch::TerminationSignalWatch()
    : TerminationSignalWatch(
              openSignalDescriptor(), [] { return std::chrono::steady_clock::now(); },
              [](int status) { std::_Exit(status); })
{}

TerminationSignalWatch::TerminationSignalWatch(int descriptor, Clock now, EndProcess endProcess)
    : m_descriptor(descriptor)
    , m_now(std::move(now))
    , m_endProcess(std::move(endProcess))
    , m_readerThread(std::make_unique<Kestravion::Utils::Threading::Thread>(&m_reader, nullptr, nullptr))
    , m_quitterThread(std::make_unique<Kestravion::Utils::Threading::Thread>(&m_quitter, nullptr, nullptr))
{}

TerminationSignalWatch::~TerminationSignalWatch()
{
    m_quitterThread.reset();
    m_readerThread.reset();
    ::close(m_descriptor);
}

void TerminationSignalWatch::start()
{
    m_readerThread->start(true);
    m_quitterThread->start(true);
}

void TerminationSignalWatch::quitLoopWith(std::function<void()> quit)
{
    {
        Kestravion::Utils::Threading::AutoLock lock(m_mutex);
        m_quit = std::make_shared<const std::function<void()>>(std::move(quit));
    }
    m_wake.set();
}

void TerminationSignalWatch::loopEnded()
{
    {
        Kestravion::Utils::Threading::AutoLock lock(m_mutex);
        m_loopEnded = true;
    }
    m_wake.set();
}

std::string TerminationSignalWatch::quitFailure() const
{
    Kestravion::Utils::Threading::AutoLock lock(m_mutex);
    return m_quitFailure;
}

int TerminationSignalWatch::Reader::run(void*)
{
    m_watch.readSignals(*this);
    return 0;
}

void TerminationSignalWatch::readSignals(const Reader& reader)
{
    while (!reader.exitRequested()) {
        pollfd waiting{m_descriptor, POLLIN, 0};
        if (::poll(&waiting, 1, pollStepMs) <= 0)
            continue;
        signalfd_siginfo info{};
        while (::read(m_descriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            take(static_cast<int>(info.ssi_signo));
    }
}

void TerminationSignalWatch::take(int signal)
{
    const auto now = m_now();
    if (m_signal == 0) {
        m_firstSignalTime = now;
        m_signal = signal;
        m_wake.set();
    } else if (now - m_firstSignalTime >= copyWindow) {
        m_endProcess(128 + signal);
    }
}

int TerminationSignalWatch::Quitter::run(void*)
{
    m_watch.quitUntilTheLoopEnds(*this);
    return 0;
}

void TerminationSignalWatch::Quitter::exit()
{
    Runnable::exit();
    m_watch.m_wake.set();
}

std::shared_ptr<const std::function<void()>> TerminationSignalWatch::pendingQuit() const
{
    Kestravion::Utils::Threading::AutoLock lock(m_mutex);
    if (m_signal == 0 || m_loopEnded)
        return nullptr;
    return m_quit;
}

void TerminationSignalWatch::quitUntilTheLoopEnds(const Quitter& quitter)
{
    while (!quitter.exitRequested()) {
        const std::shared_ptr<const std::function<void()>> quit = pendingQuit();
        if (!quit) {
            m_wake.wait();
            continue;
        }
        try {
            (*quit)();
        } catch (const Kestravion::InvalidOperationException&) {
            // The loop does not run yet (or any more): the next step tries again until loopEnded.
        } catch (const std::exception& e) {
            // The server is gone: the library has woken the loop all the same. Told by the main thread.
            Kestravion::Utils::Threading::AutoLock lock(m_mutex);
            m_quitFailure = e.what();
            m_loopEnded = true;
        }
        m_wake.timedWait(pollStepMs);
    }
}

} // namespace Benchmark
