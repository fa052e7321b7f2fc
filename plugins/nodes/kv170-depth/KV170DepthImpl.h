// The depth node of the first-generation KV170 camera (the KV170V1, revision 131) behind a VC0258 bridge:
// its ROM layout, start with the controller wait, saturation strobe and stop, a fan switched by temperature
// with hysteresis, temperatures and acceleration over the bridge's I2C bus, and the range of its modulation.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugins/common/kv1xx/VCBridgeDepthNode.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/sensors/SensorValueArray.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Kestravion::IO {
class VC0258Impl;
}

namespace Kestravion::Plugin {

inline constexpr GUID kv170DepthGUID = parseGUID("f7bd875b-0c5f-4007-86bc-ab0d350d3927");

// The core's depth node server drives it through Core::DepthNodeInterface, one operation at a time;
// readTemperature and readAccelerometer run on the node's "Streamer" thread meanwhile, possibly during a
// start or stop. The fan and sensor state is guarded by the node's sensor mutex, taken before the chip mutex
// (never the other way round); chip access goes through the chip's Locked operations.
//
// The fan is fail-safe: a temperature read that fails keeps that sensor's last value and flag, and a fan
// write that fails leaves the node's belief about the fan unchanged, so the next poll writes again.
class KV170DepthImpl : public VCBridgeDepthNode
{
public:
    // The I2C device of the accelerometer, registers 0 to 5 a high and low byte of each axis.
    static constexpr uint8_t s_accelerometerAddress = 0x18;
    // Raw counts of 0.125 °C: above this the fan goes on, at or below s_fanOffRaw it goes off again.
    static constexpr uint16_t s_fanOnAboveRaw = 320;
    static constexpr uint16_t s_fanOffRaw = 279;

    KV170DepthImpl();
    ~KV170DepthImpl() override;

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    // Depth flag bit 0: one temperature operation a second for each sensor of the descriptor (its id the
    // sensor's I2C address); capability bit 0 or 1: one accelerometer operation a second.
    void configurePeriodicOperations(PeriodicOperationList& operations) override;
    // Assumes the fan running, enables the stream and configures the camera; a failure disables the stream
    // and is thrown as StreamingPluginException with its message (one of the configuration steps runs the
    // stop first).
    void startStreaming(ConfigurationPtr configuration) override;
    // The stop-common list and the chip's cached state forgotten, then the stream disabled and the device
    // closed, whatever the flags. Never throws for command, chip or device failures.
    void stopStreaming(uint32_t flags) override;
    // Accepts any mode and level and does nothing.
    void setIlluminationLevel(CameraMode mode, int32_t level) override;
    // From the modulation the lists write (meta 1004, else register 0): half the speed of light over
    // 1.2 GHz / ((v & 0xFF) + ((v >> 8) & 0xFFFF)); 0 when there is none.
    float getRange() override;
    int32_t getDVPFrameMode() override;
    // The layout's, unchanged.
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    // With the depth processor data's _noFan false, no sensor is read and the fan is switched on when the
    // node believes it off; with it true, the operation's sensor is read and the fan switched by the
    // hysteresis of every sensor's flag. Never throws; failures are logged as warnings.
    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation* operation) override;
    // The six bytes of the accelerometer; the last good reading, with a warning, when one read fails.
    ROM::AccelerometerData readAccelerometer(Core::AccelerometerPeriodicOperation* operation) override;

    // Slot 52: the saturation strobe, between setting and resetting the change strobe. Failures pass on.
    virtual void applySaturation(bool saturation);

    // What the node believes of the fan.
    bool fanOn() const;

private:
    IO::VC0258Impl& chip() const { return *m_chip; }
    // Up to five reads of register 33, 50 ms apart, until one answers; goes on quietly after five failures.
    void waitForTOFController();
    void applyConfiguration(ConfigurationPtr configuration);
    void enableFan(bool on) KESTRAVION_REQUIRES(m_sensorMutex);
    // The sensor's 11-bit count of 0.125 °C; none, with a warning, when the read fails.
    std::optional<uint16_t> readTemperatureSensor(uint8_t address);

    // Owned by the base; the typed view of it for the I2C operations.
    IO::VC0258Impl* m_chip = nullptr;
    mutable Utils::Threading::Mutex m_sensorMutex;
    bool m_fanOn KESTRAVION_GUARDED_BY(m_sensorMutex) = true;
    // One flag per sensor of m_temperatures, in its order: 1 when that sensor asks for the fan.
    std::vector<uint8_t> m_overheatFlags KESTRAVION_GUARDED_BY(m_sensorMutex);
    SensorValueArray m_temperatures KESTRAVION_GUARDED_BY(m_sensorMutex);
    ROM::AccelerometerData m_lastAcceleration KESTRAVION_GUARDED_BY(m_sensorMutex){0.0F, 0.0F, 0.0F};
};

} // namespace Kestravion::Plugin
