// The keyboard thread's job: the first key pressed ends the benchmark's run.
#pragma once

#include <Kestravion/Context.h>

#include "foundation/threads/Runnable.h"

#include <atomic>

namespace Benchmark {

// run() polls standard input every 100 ms on the keyboard thread and quits the context's loop at the first
// character (which it leaves unread), unless stop() came first. stop() is called by the main thread after
// the loop ended; it does not wait, the Thread's destructor joins. Only the atomic flag is shared.
class InteractiveRunnable : public Kestravion::Utils::Threading::Runnable
{
public:
    explicit InteractiveRunnable(Kestravion::Context context);
    ~InteractiveRunnable() override;

    int run(void* data) override;
    void stop();

private:
    Kestravion::Context m_context;
    std::atomic<bool> m_stopRequested{false};
};

} // namespace Benchmark
