// The accelerometer of the KV290 boards as both KV290 depth nodes read it: one axis per read, the three axes
// handed out together on every third read.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "rom/calibration/AccelerometerData.h"

#include <cstdint>
#include <functional>

namespace Kestravion {
struct DepthProcessorData;
} // namespace Kestravion

namespace Kestravion::Core {
class DescriptorStore;
} // namespace Kestravion::Core

namespace Kestravion::Plugin {

// Registers 46, 45 and 47 hold x, y and z as signed 16-bit counts; an axis is count / N x -0.047 minus the
// processing data's offset of that axis, N the value the descriptor writes to register 48 (60 when it writes
// none, or 0, which would divide by zero). A failed read warns "unable to read accelerometer: %" and still
// counts toward the next hand-over.
//
// Threads: the "Streamer" thread reads; any thread asks published(). The state sits under a leaf lock that
// is never held across the register read.
class KV290Accelerometer
{
public:
    using RegisterReader = std::function<uint16_t(unsigned int address)>;

    // Reads the axis register through readRegister and answers the reading handed out.
    ROM::AccelerometerData read(const Core::DescriptorStore& store, const DepthProcessorData* data,
                                unsigned int axis, const RegisterReader& readRegister)
            KESTRAVION_EXCLUDES(m_lock);
    ROM::AccelerometerData published() const KESTRAVION_EXCLUDES(m_lock);

private:
    mutable Utils::Threading::Mutex m_lock;
    ROM::AccelerometerData m_published KESTRAVION_GUARDED_BY(m_lock){0.0F, 0.0F, 0.0F};
    ROM::AccelerometerData m_pending KESTRAVION_GUARDED_BY(m_lock){0.0F, 0.0F, 0.0F};
    int m_reads KESTRAVION_GUARDED_BY(m_lock) = 0;
};

} // namespace Kestravion::Plugin
