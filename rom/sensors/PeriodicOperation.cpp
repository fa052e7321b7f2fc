// The timed sensor reads of streaming depth nodes and their due-time rule.
#include "rom/sensors/PeriodicOperation.h"

#include "foundation/threads/Clock.h"
#include "foundation/threads/Mutex.h"

#include <atomic>

namespace Kestravion::Core {

// Decides when a repeated sensor read is due and keeps a second one from starting before the first
// is done. timeToPoll() fetches the time and timeToPollAt() applies the rule, marking the
// operation pending; setDone() ends that state. The flags and the last poll time are shared
// between threads as separate atomics, so the rule as a whole is not one atomic step and counts on
// a single polling thread. The mutex guards the read, not this state.
class PeriodicOperation::PeriodicOperationPrivate
{
public:
    PeriodicOperationPrivate(PeriodicOperationType operationType, long long operationPeriod, bool isEnabled,
                             unsigned int syncFlag)
        : type(operationType)
        , period(operationPeriod)
        , enabled(isEnabled)
        , syncToFrameFlag(syncFlag)
    {}
    virtual ~PeriodicOperationPrivate() = default;

    const PeriodicOperationType type;
    const int64_t period; // microseconds
    // The streaming thread polls while the plug-in may enable or disable: these are atomic rather than
    // locked, as the due-time rule takes no lock.
    std::atomic<int64_t> lastPollTime{0};
    std::atomic<bool> pending{false};
    std::atomic<bool> enabled;
    const uint32_t syncToFrameFlag;
};

PeriodicOperation::PeriodicOperation(PeriodicOperationType type, long long period, bool enabled,
                                     unsigned int syncToFrame)
    : d(std::make_unique<PeriodicOperationPrivate>(type, period, enabled, syncToFrame))
{}

PeriodicOperation::~PeriodicOperation() = default;

PeriodicOperationType PeriodicOperation::getType() const
{
    return d->type;
}

bool PeriodicOperation::syncToFrame() const
{
    return (d->syncToFrameFlag & 1U) != 0;
}

// Leaves the last poll time and a pending read as they are, so time spent disabled counts towards
// the period.
void PeriodicOperation::enable(bool enabled)
{
    d->enabled = enabled;
}

bool PeriodicOperation::timeToPoll()
{
    if (!d->enabled)
        return false;
    long long now = 0;
    // Without a valid time nothing is due, and the last poll time stays unchanged.
    if (Utils::Clock::getTime(now) != 0)
        return false;
    return timeToPollAt(now);
}

bool PeriodicOperation::timeToPollAt(long long now)
{
    if (!d->enabled)
        return false;
    // The period must be exceeded, not just reached: with period 1000 and a last poll at 5000,
    // 6000 is too early and 6001 is due.
    if (now - d->lastPollTime <= d->period)
        return false;
    // Stored before the pending test, so a pending operation still starts a new period. If 6001
    // finds it pending, the next chance is 7002, even when setDone() comes at 6002.
    d->lastPollTime = now;
    if (d->pending)
        return false;
    d->pending = true;
    return true;
}

void PeriodicOperation::setDone()
{
    d->pending = false;
}

void PeriodicOperation::lock()
{
    m_mutex.acquire();
}

void PeriodicOperation::unlock()
{
    m_mutex.release();
}

TemperaturePeriodicOperation::TemperaturePeriodicOperation(unsigned int regAddress, long long period,
                                                           bool sensorReadNeeded, bool enabled)
    : PeriodicOperation(PERIODIC_OPERATION_TEMPERATURE, period, enabled, 1)
    , m_regAddress(regAddress)
    , m_sensorReadNeeded(sensorReadNeeded)
{}

TemperaturePeriodicOperation::~TemperaturePeriodicOperation() = default;

AccelerometerPeriodicOperation::AccelerometerPeriodicOperation(unsigned int regAddress, long long period,
                                                               bool enabled)
    : PeriodicOperation(PERIODIC_OPERATION_ACCELEROMETER, period, enabled, 1)
    , m_regAddress(regAddress)
{}

AccelerometerPeriodicOperation::~AccelerometerPeriodicOperation() = default;

} // namespace Kestravion::Core
