// A context's event loop on a thread of its own, quit and joined when the program is done with the context.
#pragma once

#include <Kestravion/Context.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

namespace Kestravion::Test {

class ContextLoop
{
public:
    explicit ContextLoop(const Context& context)
        : m_context(context)
        , m_thread([this] {
            // A handler's exception ends a run; the loop runs again until it is quit.
            while (!m_quit) {
                try {
                    m_context.run();
                } catch (const std::exception& failure) {
                    std::fprintf(stderr, "the loop ended: %s\n", failure.what());
                }
            }
        })
    {}
    ~ContextLoop()
    {
        m_quit = true;
        try {
            m_context.quit();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "quitting the loop: %s\n", failure.what());
        }
        m_thread.join();
    }
    ContextLoop(const ContextLoop&) = delete;
    ContextLoop& operator=(const ContextLoop&) = delete;

private:
    const Context& m_context;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace Kestravion::Test
