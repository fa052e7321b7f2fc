// A watchdog for the viewer's cases on the whole window: ends the process with every thread's stack when the
// GUI thread has handled no event for a while.
#pragma once

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Kestravion::Test {

// A timer on the GUI thread counts its ticks; a thread of the detector's own watches the count. When the
// count has not moved for the bound, the GUI thread is stuck (a case waiting on it would wait for ever): the
// detector prints the case's name, the time and the stack of every thread of the process to standard error,
// then ends the process with status 1, which fails the case. The bound is wide (the suites' eventual waits
// use the same), so a loaded machine under a sanitizer never trips it. Made and destroyed on the GUI thread;
// one at a time. The program should be linked with -rdynamic, so that its own functions have names.
class HangDetector
{
public:
    explicit HangDetector(std::string what, std::chrono::seconds bound = std::chrono::seconds(20));
    ~HangDetector();
    HangDetector(const HangDetector&) = delete;
    HangDetector& operator=(const HangDetector&) = delete;

    // Every thread's name and stack, as the detector prints them.
    static std::string allStacks();

private:
    void watch();

    const std::string m_what;
    const std::chrono::seconds m_bound;
    QTimer m_beat;
    std::atomic<unsigned int> m_beats{0};
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_watcher;
};

} // namespace Kestravion::Test
