// What every KV1xx depth node shares, whatever its bridge: the chip object, the ROM layout read at
// initialize, the configurations with the camera's phase delay, the calibration getters and the versions.
#pragma once

#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "plugins/common/kv1xx/KV1xxROMLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kestravion::IO {
class XUInterface;
}

namespace Kestravion::Plugin {

class KV1xxEEPROM;

// Threads as Core::DepthNodeInterface: the core calls one operation at a time; periodic reads may run on the
// "Streamer" thread meanwhile. Chip access goes through the chip's Locked operations, device requests
// through the proxy's thread.
class KV1xxNodeBase : public Core::DepthNodeInterface
{
public:
    ~KV1xxNodeBase() override;

    // (controller, bridge), 0 until the first successful configuration read them.
    void getVersions(int& controllerVersion, int& backendVersion) override;
    ImageRegistrationCalibration getImageRegistrationCalibration() override;
    TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const override;
    std::string getSerialNumber() const override;
    // The layout's, with y negated.
    ROM::AccelerometerData getAccelerometerCalibration() const override;
    ConfigurationPtr getDefaultConfiguration() override;
    std::vector<ConfigurationPtr> getConfigurations() override;

    // The layout's phase delay of the configuration; subclasses may answer otherwise.
    virtual int16_t getPhaseDelay(ConfigurationPtr configuration);

protected:
    using LayoutMaker = std::function<std::unique_ptr<KV1xxROMLayout>(KV1xxEEPROM* eeprom)>;
    // The bridge's and the controller's firmware versions, in this order.
    using VersionReader = std::function<void(int32_t& backendVersion, int32_t& controllerVersion)>;

    explicit KV1xxNodeBase(GUID guid);

    // The base initialize, then chip bound to the proxy, then the layout made by makeLayout over eeprom (the
    // chip's memories) with the device open; a failure closes the device and is thrown again as the same
    // kind (kv_throw). Without makeLayout the node keeps no KV1xx layout and the device stays closed.
    void initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data,
                        std::unique_ptr<IO::XUInterface> chip, std::unique_ptr<KV1xxEEPROM> eeprom,
                        const LayoutMaker& makeLayout);
    IO::VideoDeviceProxy& proxy() const;
    // InvalidOperationPluginException for a node that keeps no KV1xx layout.
    KV1xxROMLayout& layout() const;
    // Reads the versions on the first call only.
    void readFirmwareVersionsOnce(const VersionReader& read);
    // Opens the device, loads the layout again and closes it when asked; load failures leave it open.
    void reloadLayout(bool closeAfter);
    // The layout's compensation switched to the configuration's camera mode; a configuration that is not a
    // DepthConfiguration is ArgumentPluginException.
    TemperatureCompensation compensationInModeOf(const ConfigurationPtr& configuration) const;

private:
    bool m_versionsRead = false;
    int32_t m_tofControllerFirmwareVersion = 0;
    int32_t m_usbBackendFirmwareVersion = 0;
    std::unique_ptr<IO::XUInterface> m_chip;
    std::unique_ptr<KV1xxEEPROM> m_eeprom;
    std::unique_ptr<KV1xxROMLayout> m_romLayout;
};

} // namespace Kestravion::Plugin
