// The depth node's periodic polls: which operations are due after a frame, and the one that runs.
#include "core/nodes/DepthPeriodicPolls.h"

#include "foundation/messages/ZQLogger.h"

#include <utility>

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

DepthPeriodicPolls::DepthPeriodicPolls(NodeSteps steps)
    : m_steps(std::move(steps))
{}

void DepthPeriodicPolls::suspend()
{
    AutoLock lock(m_lock);
    ++m_suspendCount;
}

void DepthPeriodicPolls::resume()
{
    AutoLock lock(m_lock);
    --m_suspendCount;
}

void DepthPeriodicPolls::setOperations(OperationList operations)
{
    AutoLock lock(m_lock);
    m_operations = std::move(operations);
    m_pending.clear();
}

void DepthPeriodicPolls::clear()
{
    AutoLock lock(m_lock);
    m_operations.clear();
    m_pending.clear();
}

void DepthPeriodicPolls::runTurn()
{
    AutoLock lock(m_lock);
    if (m_suspendCount >= 1 || m_steps.interrupted())
        return;
    bool wantAccelerometer = false;
    bool asked = false;
    for (const OperationPtr& operation : m_operations) {
        if (!operation || !operation->syncToFrame())
            continue;
        if (operation->getType() == PERIODIC_OPERATION_ACCELEROMETER) {
            if (!asked) {
                wantAccelerometer = m_steps.accelerometerWanted();
                asked = true;
            }
            if (!wantAccelerometer)
                continue;
        }
        if (operation->timeToPollAt(m_steps.now()))
            m_pending.push_back(operation);
    }
    const std::int64_t time = m_steps.now();
    if (m_runDone && time - m_lastRun < interval)
        return;
    if (m_pending.empty())
        return;
    const OperationPtr next = m_pending.front();
    m_pending.pop_front();
    next->lock();
    try {
        m_steps.run(*next);
    } catch (const std::exception& failure) {
        // The error line names the operation only; what failed goes to the detail level.
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Failed to perform Periodic Operation: %",
                        static_cast<int>(next->getType()));
        Utils::writeLog(Utils::ZQ_LOG_DEBUG, "periodic operation failure: %", failure.what());
    }
    next->setDone();
    next->unlock();
    m_lastRun = time;
    m_runDone = true;
}

} // namespace Kestravion::Core
