// The keyboard thread's job.
#include "InteractiveRunnable.h"

#include <Kestravion/Exception.h>

#include "foundation/system/ProcessUtils.h"
#include "foundation/threads/ThreadBase.h"

namespace Benchmark {

InteractiveRunnable::InteractiveRunnable(Kestravion::Context context)
    : m_context(std::move(context))
{}

InteractiveRunnable::~InteractiveRunnable() = default;

int InteractiveRunnable::run(void*)
{
    for (;;) {
        if (Kestravion::Utils::keyPressed()) {
            if (!m_stopRequested) {
                try {
                    m_context.quit();
                } catch (const Kestravion::InvalidOperationException&) {
                    // The loop has ended already.
                }
            }
            return 0;
        }
        if (m_stopRequested || exitRequested())
            return 0;
        Kestravion::Utils::Threading::ThreadBase::sleep(100);
    }
}

void InteractiveRunnable::stop()
{
    m_stopRequested = true;
}

} // namespace Benchmark
