// Tests of periodic operations: the due-time rule at chosen times (period boundaries, pending operations,
// disabled ones), the monotonic clock form, what each kind reports, and the lock around a read.
#include "rom/sensors/PeriodicOperation.h"

#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"

#include <gtest/gtest.h>

#include "support/Eventually.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Kestravion::Core {
namespace {

constexpr long long second = 1000000;

TEST(PeriodicOperation, DueOncePerPeriodAndNeverWhilePending)
{
    const auto operation =
            Utils::makeCounted<PeriodicOperation>(PERIODIC_OPERATION_TEMPERATURE, second, true, 1);
    const long long start = 50 * second;
    EXPECT_TRUE(operation->timeToPollAt(start));
    EXPECT_FALSE(operation->timeToPollAt(start + second / 2));
    // Exactly one period is not yet past it.
    EXPECT_FALSE(operation->timeToPollAt(start + second));
    // Past the period but still pending: that period is lost.
    const long long missed = start + second + second / 5;
    EXPECT_FALSE(operation->timeToPollAt(missed));
    operation->setDone();
    EXPECT_FALSE(operation->timeToPollAt(missed + second / 2));
    EXPECT_TRUE(operation->timeToPollAt(missed + second + 1));
}

TEST(PeriodicOperation, DisabledOperationIsNeverDueAndKeepsItsLastPoll)
{
    const auto operation =
            Utils::makeCounted<PeriodicOperation>(PERIODIC_OPERATION_ACCELEROMETER, second, false, 1);
    EXPECT_FALSE(operation->timeToPollAt(10 * second));
    EXPECT_FALSE(operation->timeToPoll());
    operation->enable(true);
    // Had the disabled polls moved the last poll time, this one would be within the period.
    EXPECT_TRUE(operation->timeToPollAt(10 * second + 1));
    operation->setDone();
    operation->enable(false);
    EXPECT_FALSE(operation->timeToPollAt(20 * second));
}

TEST(PeriodicOperation, FirstPollOnTheMonotonicClockIsDue)
{
    // The clock counts from system start, which lies more than the period behind.
    const auto operation = Utils::makeCounted<PeriodicOperation>(PERIODIC_OPERATION_TEMPERATURE, 1, true, 1);
    EXPECT_TRUE(operation->timeToPoll());
    EXPECT_FALSE(operation->timeToPoll());
}

TEST(PeriodicOperation, OnlyBitZeroOfTheSyncFlagCounts)
{
    EXPECT_FALSE(PeriodicOperation(PERIODIC_OPERATION_TEMPERATURE, second, true, 0).syncToFrame());
    EXPECT_FALSE(PeriodicOperation(PERIODIC_OPERATION_TEMPERATURE, second, true, 2).syncToFrame());
    EXPECT_TRUE(PeriodicOperation(PERIODIC_OPERATION_TEMPERATURE, second, true, 3).syncToFrame());
}

TEST(PeriodicOperation, KindsReportTheirTypeRegisterAndFrameSync)
{
    const auto temperature = Utils::makeCounted<TemperaturePeriodicOperation>(0x40, 2 * second, true, false);
    EXPECT_EQ(temperature->getType(), PERIODIC_OPERATION_TEMPERATURE);
    EXPECT_EQ(temperature->getRegAddress(), 0x40U);
    EXPECT_TRUE(temperature->getSensorReadNeeded());
    EXPECT_TRUE(temperature->syncToFrame());
    EXPECT_FALSE(temperature->timeToPollAt(100 * second));

    const auto accelerometer = Utils::makeCounted<AccelerometerPeriodicOperation>(0x1C, second, true);
    EXPECT_EQ(accelerometer->getType(), PERIODIC_OPERATION_ACCELEROMETER);
    EXPECT_EQ(accelerometer->getRegAddress(), 0x1CU);
    EXPECT_TRUE(accelerometer->syncToFrame());
    EXPECT_TRUE(accelerometer->timeToPollAt(100 * second));
}

TEST(PeriodicOperation, LockKeepsASecondReaderOutUntilUnlock)
{
    using namespace std::chrono_literals;
    TemperaturePeriodicOperation operation(0x10, second, false, true);
    operation.lock();
    std::atomic<bool> secondReaderIn = false;
    std::thread secondReader([&] {
        operation.lock();
        secondReaderIn = true;
        operation.unlock();
    });
    // Proves the lock: time for a reader that does not wait to get in.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(secondReaderIn);
    operation.unlock();
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return secondReaderIn.load(); }));
    secondReader.join();
    // Both unlocks gave the lock back: it can be taken again.
    operation.lock();
    operation.unlock();
}

} // namespace
} // namespace Kestravion::Core
