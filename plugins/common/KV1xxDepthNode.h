// What the KV1xx depth nodes behind an OV0570 bridge share: the chip object, the ROM layout read at
// initialize, the configurations with the camera's phase delay, the calibration getters, versions, range,
// DVP frame mode and the sensor readings.
#pragma once

#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "plugins/common/KV1xxROMLayout.h"
#include "plugins/common/KV1xxSensorReadings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kestravion::IO {
class OV0570Impl;
class RegisterMap;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

class KV1xxEEPROM;

// Threads as Core::DepthNodeInterface: the core calls one operation at a time; readTemperature and
// readAccelerometer run on the "Streamer" thread meanwhile, so the readings keep their own lock and chip
// access goes through the chip's locked operations.
class KV1xxDepthNode : public Core::DepthNodeInterface
{
public:
    ~KV1xxDepthNode() override;

    void getVersions(int& controllerVersion, int& backendVersion) override;
    float getRange() override;
    int32_t getDVPFrameMode() override;
    ImageRegistrationCalibration getImageRegistrationCalibration() override;
    TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const override;
    // The layout's compensation switched to the configuration's camera mode; a configuration that is not a
    // DepthConfiguration is ArgumentPluginException.
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    std::string getSerialNumber() const override;
    // The layout's, with y negated.
    ROM::AccelerometerData getAccelerometerCalibration() const override;
    ConfigurationPtr getDefaultConfiguration() override;
    std::vector<ConfigurationPtr> getConfigurations() override;
    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation* operation) override;

    // The layout's phase delay of the configuration; subclasses may answer otherwise.
    virtual int16_t getPhaseDelay(ConfigurationPtr configuration);

protected:
    using LayoutMaker = std::function<std::unique_ptr<KV1xxROMLayout>(KV1xxEEPROM* eeprom)>;

    explicit KV1xxDepthNode(GUID guid);

    // The base initialize, then a chip object over registerMap with commandRegisters bound to the proxy, then
    // the layout made by makeLayout with the device open; a failure closes the device and is thrown again
    // (kv_throw). Without makeLayout the node keeps no KV1xx layout and the device stays closed.
    void initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data,
                        std::unique_ptr<IO::RegisterMap> registerMap, const LayoutMaker& makeLayout,
                        const std::array<uint32_t, 4>& commandRegisters = {33, 30, 29, 0x182845});
    IO::VideoDeviceProxy& proxy() const;
    IO::OV0570Impl& chip() const { return *m_chip; }
    // InvalidOperationPluginException for a node that keeps no KV1xx layout.
    KV1xxROMLayout& layout() const;
    // The bridge's and the controller's versions, read on the first call only.
    void readFirmwareVersionsOnce();
    // The three accelerometer operations (registers 56, 57, 58) when a capability bit asks for them.
    void appendAccelerometerOperations(PeriodicOperationList& operations) const;
    // Opens the device, loads the layout again and closes it when asked; load failures leave it open.
    void reloadLayout(bool closeAfter);

    KV1xxSensorReadings m_readings;

private:
    bool m_versionsRead = false;
    int32_t m_tofControllerFirmwareVersion = 0;
    int32_t m_usbBackendFirmwareVersion = 0;
    std::unique_ptr<IO::OV0570Impl> m_chip;
    std::unique_ptr<KV1xxEEPROM> m_eeprom;
    std::unique_ptr<KV1xxROMLayout> m_romLayout;
};

} // namespace Kestravion::Plugin
