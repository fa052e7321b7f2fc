// The temperature and accelerometer readings a KV1xx depth node keeps between the periodic reads of its
// "Streamer" thread and the callers on other threads.
#include "plugins/common/kv1xx/KV1xxSensorReadings.h"

#include "device-io/chips/OV0570Impl.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"

#include <optional>

namespace Kestravion::Plugin {

using Formulas = KV1xxDepthFormulas;

// Keeps the latest temperatures and acceleration under one mutex, so callers get a consistent copy
// while another thread reads the chip. setSensors decides which sensors exist, and
// updateTemperature fills in values for those only. Acceleration arrives either complete through
// readDigitalAccelerometer or one axis at a time through readAxis. A failed chip read is logged
// and the last known value stays.
void KV1xxSensorReadings::setSensors(const SensorValueArray& sensors)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    m_temperatures = sensors;
}

std::vector<uint32_t> KV1xxSensorReadings::sensorIds() const
{
    const Utils::Threading::AutoLock lock(m_mutex);
    std::vector<uint32_t> ids;
    for (const auto& sensor : m_temperatures)
        ids.push_back(sensor.first);
    return ids;
}

SensorValueArray KV1xxSensorReadings::temperatures() const
{
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_temperatures;
}

void KV1xxSensorReadings::updateTemperature(IO::OV0570Impl& chip, uint32_t sensorId,
                                            TemperatureRegisterOf registerOf)
{
    // Without a mapping of its own, the caller gets the common one; a sensor without a register is
    // skipped silently.
    const std::optional<uint32_t> reg = (registerOf ? registerOf : Formulas::temperatureRegister)(sensorId);
    if (!reg)
        return;
    uint16_t value = 0;
    try {
        // The chip is read before m_mutex is taken, so a slow transfer does not hold up callers
        // who only want the stored values.
        value = chip.getTOFControllerRegisterLocked(*reg);
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "unable to read temperature: %", failure.what());
        return;
    }
    const Utils::Threading::AutoLock lock(m_mutex);
    // Checked under the lock, since setSensors may have replaced the array during the chip read.
    if (m_temperatures.contains(sensorId))
        m_temperatures.set(sensorId, Formulas::temperatureOf(sensorId, value));
}

ROM::AccelerometerData KV1xxSensorReadings::acceleration() const
{
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_acceleration;
}

ROM::AccelerometerData KV1xxSensorReadings::readDigitalAccelerometer(IO::OV0570Impl& chip)
{
    try {
        const uint16_t y = chip.getTOFControllerRegisterLocked(Formulas::s_accelerometerY);
        const uint16_t x = chip.getTOFControllerRegisterLocked(Formulas::s_accelerometerX);
        const uint16_t z = chip.getTOFControllerRegisterLocked(Formulas::s_accelerometerZ);
        // Taken only after all three registers were read, so a failure part-way cannot publish a
        // mix of old and new axes.
        const Utils::Threading::AutoLock lock(m_mutex);
        m_acceleration = Formulas::digitalAcceleration(y, x, z);
        return m_acceleration;
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "unable to read accelerometer: %", failure.what());
    }
    return acceleration();
}

ROM::AccelerometerData KV1xxSensorReadings::readAxis(IO::OV0570Impl& chip, uint32_t reg,
                                                     const AxisStore& store)
{
    std::optional<int16_t> raw;
    try {
        // The register holds a signed value: 0xFFFF becomes -1.
        raw = static_cast<int16_t>(chip.getTOFControllerRegisterLocked(reg));
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "unable to read accelerometer: %", failure.what());
    }
    const Utils::Threading::AutoLock lock(m_mutex);
    // After a failed read the pending axis keeps its former value, but the call still counts
    // below.
    if (raw)
        store(reg, *raw, m_pendingAccelerometer);
    // Every third call publishes the pending axes together; the calls between return the previous
    // complete reading. The count does not check which registers were read, so callers must go
    // through the three axes in turn.
    if (++m_accelerometerReadCount == 3) {
        m_acceleration = m_pendingAccelerometer;
        m_accelerometerReadCount = 0;
    }
    return m_acceleration;
}

} // namespace Kestravion::Plugin
