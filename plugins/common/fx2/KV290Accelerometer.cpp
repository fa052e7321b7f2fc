// The KV290 boards' accelerometer reads.
#include "plugins/common/fx2/KV290Accelerometer.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <optional>

namespace Kestravion::Plugin {
namespace {

constexpr unsigned int scaleRegister = 48;
constexpr unsigned int defaultScale = 60;
// The axes occupy registers 45 to 47 without a gap, y lowest and z highest; the range test in read
// relies on this.
constexpr unsigned int xAxis = 46;
constexpr unsigned int yAxis = 45;
constexpr unsigned int zAxis = 47;
constexpr int readsPerHandOver = 3;

} // namespace

ROM::AccelerometerData KV290Accelerometer::read(const Core::DescriptorStore& store,
                                                const DepthProcessorData* data, unsigned int axis,
                                                const RegisterReader& readRegister)
{
    std::optional<float> reading;
    try {
        // The cast restores the sign: 0xFFC4 becomes -60, which with a scale of 60 and an offset
        // of 0 gives -60 / 60 x -0.047 = 0.047.
        const auto count = static_cast<int16_t>(readRegister(axis));
        unsigned int scale = defaultScale;
        if (!store.getValue(scaleRegister, scale) || scale == 0)
            scale = defaultScale;
        const ROM::AccelerometerData offsets =
                data ? data->accelerometerCalibration : ROM::AccelerometerData(0.0F, 0.0F, 0.0F);
        const float offset = axis == xAxis ? offsets.getX() : axis == yAxis ? offsets.getY() : offsets.getZ();
        reading = static_cast<float>(count) / static_cast<float>(scale) * -0.047F - offset;
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "unable to read accelerometer: %", failure.message());
    }
    const Utils::Threading::AutoLock lock(m_lock);
    // After a failed read the axis keeps its earlier pending value. A reading from a register
    // outside 45 to 47 is dropped here, though the call still counts.
    if (reading && axis >= yAxis && axis <= zAxis)
        m_pending = ROM::AccelerometerData(axis == xAxis ? *reading : m_pending.getX(),
                                           axis == yAxis ? *reading : m_pending.getY(),
                                           axis == zAxis ? *reading : m_pending.getZ());
    // Calls are counted, not axes: reading x, y and z in turn hands out a fresh triple, while
    // three reads of x hand out a new x with the older y and z. The first two calls answer 0, 0,
    // 0.
    if (++m_reads == readsPerHandOver) {
        m_published = m_pending;
        m_reads = 0;
    }
    return m_published;
}

ROM::AccelerometerData KV290Accelerometer::published() const
{
    const Utils::Threading::AutoLock lock(m_lock);
    return m_published;
}

} // namespace Kestravion::Plugin
