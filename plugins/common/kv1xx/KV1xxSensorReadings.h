// The temperature and accelerometer readings a KV1xx depth node keeps between the periodic reads of its
// "Streamer" thread and the callers on other threads.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/sensors/SensorValueArray.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Kestravion::IO {
class OV0570Impl;
}

namespace Kestravion::Plugin {

// Every member is guarded by one mutex, taken for the copy or update only: register reads go through the
// chip (its own mutex) outside it. Any thread may call any operation. Read failures are logged as warnings
// ("unable to read temperature: %", "unable to read accelerometer: %") and keep the previous values.
class KV1xxSensorReadings
{
public:
    // Stores one axis of a raw reading into pending; false when it stores nothing.
    using AxisStore = std::function<bool(uint32_t reg, int16_t raw, ROM::AccelerometerData& pending)>;

    // Replaces the sensors (with their values).
    void setSensors(const SensorValueArray& sensors);
    std::vector<uint32_t> sensorIds() const;
    SensorValueArray temperatures() const;
    // The TOF controller register that holds a sensor's byte, none for a sensor without one.
    using TemperatureRegisterOf = std::optional<uint32_t> (*)(uint32_t sensorId);

    // Reads sensor 10 to 13 from its TOF controller register (the family's 53 and 54 unless registerOf
    // says otherwise) into the readings; other ids read nothing.
    void updateTemperature(IO::OV0570Impl& chip, uint32_t sensorId,
                           TemperatureRegisterOf registerOf = nullptr);

    ROM::AccelerometerData acceleration() const;
    // A digital accelerometer's three registers (56, 57, 58) read at once and published.
    ROM::AccelerometerData readDigitalAccelerometer(IO::OV0570Impl& chip);
    // One axis register read into the pending reading with store; every third call (a failed read counts)
    // publishes the pending reading.
    ROM::AccelerometerData readAxis(IO::OV0570Impl& chip, uint32_t reg, const AxisStore& store);

private:
    mutable Utils::Threading::Mutex m_mutex;
    SensorValueArray m_temperatures KESTRAVION_GUARDED_BY(m_mutex);
    ROM::AccelerometerData m_acceleration KESTRAVION_GUARDED_BY(m_mutex){0.0F, 0.0F, 0.0F};
    ROM::AccelerometerData m_pendingAccelerometer KESTRAVION_GUARDED_BY(m_mutex){0.0F, 0.0F, 0.0F};
    int32_t m_accelerometerReadCount KESTRAVION_GUARDED_BY(m_mutex) = 0;
};

} // namespace Kestravion::Plugin
