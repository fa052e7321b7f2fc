// What the KV1xx depth nodes behind an OV0570 bridge share beyond KV1xxNodeBase: the OV0570 chip object,
// the range, DVP frame mode and temperature compensation of the family and the sensor readings.
#pragma once

#include "plugins/common/kv1xx/KV1xxNodeBase.h"
#include "plugins/common/kv1xx/KV1xxSensorReadings.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Kestravion::IO {
class OV0570Impl;
class RegisterMap;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

// Threads as Core::DepthNodeInterface: the core calls one operation at a time; readTemperature and
// readAccelerometer run on the "Streamer" thread meanwhile, so the readings keep their own lock and chip
// access goes through the chip's locked operations.
class KV1xxDepthNode : public KV1xxNodeBase
{
public:
    ~KV1xxDepthNode() override;

    float getRange() override;
    int32_t getDVPFrameMode() override;
    // The layout's compensation switched to the configuration's camera mode; a configuration that is not a
    // DepthConfiguration is ArgumentPluginException.
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation* operation) override;

protected:
    explicit KV1xxDepthNode(GUID guid);

    // The base initialize, then a chip object over registerMap with commandRegisters bound to the proxy, then
    // the layout made by makeLayout with the device open; a failure closes the device and is thrown again
    // (kv_throw). Without makeLayout the node keeps no KV1xx layout and the device stays closed.
    void initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data,
                        std::unique_ptr<IO::RegisterMap> registerMap, const LayoutMaker& makeLayout,
                        const std::array<uint32_t, 4>& commandRegisters = {33, 30, 29, 0x182845});
    IO::OV0570Impl& chip() const { return *m_chip; }
    // The bridge's and the controller's versions, read on the first call only.
    void readFirmwareVersionsOnce();
    // The three accelerometer operations (registers 56, 57, 58) when a capability bit asks for them.
    void appendAccelerometerOperations(PeriodicOperationList& operations) const;

    KV1xxSensorReadings m_readings;

private:
    // Owned by the base; the typed view of it.
    IO::OV0570Impl* m_chip = nullptr;
};

} // namespace Kestravion::Plugin
