// The watchdog of the viewer's whole-window cases and its dump of every thread's stack.
#include "HangDetector.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <semaphore.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/syscall.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

// The default action of SIGUSR2 ends the process, so takeStack has to be installed before the
// signal is sent to any thread. The handler is process-wide: nothing else in the program can use
// this signal at the same time.
constexpr int stackSignal = SIGUSR2;
constexpr int maxFrames = 64;

// The stack of the one thread being asked (the dump asks one thread at a time), posted when taken.
void* s_frames[maxFrames];
// Written by the handler on the asked thread and read by the dumping thread only after its wait on
// s_taken succeeds; the semaphore orders the two.
int s_frameCount = 0;
sem_t s_taken;

void takeStack(int)
{
    // The signal can land between a failed call and the interrupted code's look at errno, so the
    // value is put back before returning.
    const int saved = errno;
    s_frameCount = backtrace(s_frames, maxFrames);
    sem_post(&s_taken);
    errno = saved;
}

void installStackHandler()
{
    // The static's initializer runs once even with several threads calling, so the constructor and
    // allStacks can both ask for the handler. The semaphore is ready before the handler that posts
    // it is registered.
    static const bool installed = [] {
        // The first call loads the unwinder, which must not happen inside the handler.
        void* warm[1];
        backtrace(warm, 1);
        sem_init(&s_taken, 0, 0);
        struct sigaction action = {};
        action.sa_handler = takeStack;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction(stackSignal, &action, nullptr) == 0;
    }();
    static_cast<void>(installed);
}

std::string threadName(const std::string& tid)
{
    std::ifstream comm("/proc/self/task/" + tid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// "module(symbol+offset) [address]" with the symbol demangled.
std::string frameText(const char* symbol)
{
    std::string text = symbol;
    const std::size_t open = text.find('(');
    // Searching from the bracket keeps a plus in the module's path from being taken for the
    // offset's. For "app(_Z3foov+0x10) [0x4011]" the mangled part is "_Z3foov" and the result
    // "app(foo()+0x10) [0x4011]".
    const std::size_t plus = text.find('+', open == std::string::npos ? 0 : open);
    // A frame without a symbol, such as "app(+0x10) [0x4011]", has the plus right after the
    // bracket and is returned as it is.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? text.substr(0, open + 1) + name.get() + text.substr(plus) : text;
}

std::string stackText(void* const* frames, int count)
{
    std::string text;
    // backtrace_symbols returns the pointers and their strings in one block, so freeing the array
    // frees them all. When it returns null, each frame is printed as "?".
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    for (int i = 0; i < count; ++i)
        text += "  #" + std::to_string(i) + " " + (symbols ? frameText(symbols.get()[i]) : "?") + "\n";
    return text;
}

} // namespace

HangDetector::HangDetector(std::string what, std::chrono::seconds bound)
    : m_what(std::move(what))
    , m_bound(bound)
{
    installStackHandler();
    m_beat.setInterval(100);
    // The slot runs from the GUI thread's event loop, so the count stands still as soon as that
    // loop no longer turns.
    QObject::connect(&m_beat, &QTimer::timeout, [this] { ++m_beats; });
    m_beat.start();
    // Started last, since watch reads the counter, the mutex and the bound at once.
    m_watcher = std::thread([this] { watch(); });
}

HangDetector::~HangDetector()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between watch's
        // test of it and its sleep. The join then has to finish before the members watch uses are
        // destroyed.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    m_watcher.join();
}

void HangDetector::watch()
{
    unsigned int seen = m_beats;
    auto movedAt = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_stopped.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; })) {
        const auto now = std::chrono::steady_clock::now();
        // Only a difference counts, so the counter may wrap round. With a bound of 20 s and the
        // last change seen at second 5, the report comes at the first poll from second 25 on.
        if (const unsigned int beats = m_beats; beats != seen) {
            seen = beats;
            movedAt = now;
            continue;
        }
        if (now - movedAt < m_bound)
            continue;
        std::fprintf(stderr,
                     "%s: the GUI thread has handled no event for %lld s; the stack of every thread:\n%s",
                     m_what.c_str(), static_cast<long long>(m_bound.count()), allStacks().c_str());
        // _Exit does not promise to flush the standard streams.
        std::fflush(stderr);
        // The stuck thread cannot end the case: the process ends, which fails it.
        std::_Exit(1);
    }
}

std::string HangDetector::allStacks()
{
    installStackHandler();
    const std::string self = std::to_string(syscall(SYS_gettid));
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string tid = entry.path().filename().string();
        text += "Thread " + tid + " (" + threadName(tid) + ")" + (tid == self ? ", the detector's" : "") +
                ":\n";
        // The calling thread reads its own stack directly, without signal or semaphore.
        if (tid == self) {
            void* frames[maxFrames];
            text += stackText(frames, backtrace(frames, maxFrames));
            continue;
        }
        // Fails when the thread has ended since the directory was listed; nothing will post then,
        // so the wait is skipped.
        if (syscall(SYS_tgkill, getpid(), std::stoi(tid), stackSignal) != 0) {
            text += "  (ended)\n";
            continue;
        }
        timespec deadline = {};
        // sem_timedwait takes an absolute CLOCK_REALTIME time, so a retry after EINTR does not
        // lengthen the two seconds.
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += 2;
        int waited = 0;
        while ((waited = sem_timedwait(&s_taken, &deadline)) != 0 && errno == EINTR) {
        }
        // A thread that answers later than that could write over the next one's stack: the dump ends.
        if (waited != 0) {
            text += "  (did not answer)\n";
            break;
        }
        text += stackText(s_frames, s_frameCount);
    }
    return text;
}

} // namespace Kestravion::Test
