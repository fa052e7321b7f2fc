// The timed sensor reads a streaming depth node repeats: the temperature and the accelerometer reads.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/threads/Mutex.h"

#include <cstdint>
#include <memory>

namespace Kestravion::Core {

enum PeriodicOperationType : int32_t
{
    PERIODIC_OPERATION_ACCELEROMETER = 0,
    PERIODIC_OPERATION_TEMPERATURE = 1,
};

// A depth node plug-in creates its operations and hands them to the node server, whose streaming thread,
// after each frame, asks each one whether it is due (timeToPoll), and for a due one calls lock(), performs
// the read through the plug-in, calls setDone() and unlock(). An operation is due once more than its
// period has passed since the last poll that found it past due, and never again until setDone(): a period
// that passes while it is pending is lost.
//
// Threads: timeToPoll, setDone and enable take no lock (they are called by the streaming thread); the
// private mutex serialises the read itself between the node server and the plug-in. Shared through
// Utils::SmartPtr.
class PeriodicOperation : public Utils::Refcounted
{
public:
    // period in microseconds of the monotonic clock; only bit 0 of syncToFrame counts.
    PeriodicOperation(PeriodicOperationType type, long long period, bool enabled, unsigned int syncToFrame);
    ~PeriodicOperation() override;

    PeriodicOperationType getType() const;
    bool syncToFrame() const;
    void enable(bool enabled);
    // The due-time rule at the monotonic clock's current time.
    bool timeToPoll();
    // The same rule at the given time (microseconds of the monotonic clock).
    bool timeToPollAt(long long now);
    void setDone();
    // The read itself: the caller holds the operation's mutex from lock() to unlock().
    void lock() KESTRAVION_ACQUIRE(m_mutex);
    void unlock() KESTRAVION_RELEASE(m_mutex);

private:
    class PeriodicOperationPrivate;
    std::unique_ptr<PeriodicOperationPrivate> d;
    Utils::Threading::Mutex m_mutex;
};

class TemperaturePeriodicOperation : public PeriodicOperation
{
public:
    // Synchronised to frames.
    TemperaturePeriodicOperation(unsigned int regAddress, long long period, bool sensorReadNeeded,
                                 bool enabled);
    ~TemperaturePeriodicOperation() override;

    // The register that holds the temperature.
    unsigned int getRegAddress() const { return m_regAddress; }
    // Whether the sensors must be read before the register.
    bool getSensorReadNeeded() const { return m_sensorReadNeeded; }

private:
    unsigned int m_regAddress;
    bool m_sensorReadNeeded;
};

class AccelerometerPeriodicOperation : public PeriodicOperation
{
public:
    // Synchronised to frames.
    AccelerometerPeriodicOperation(unsigned int regAddress, long long period, bool enabled);
    ~AccelerometerPeriodicOperation() override;

    unsigned int getRegAddress() const { return m_regAddress; }

private:
    unsigned int m_regAddress;
};

} // namespace Kestravion::Core
