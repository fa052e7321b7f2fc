// The legacy KV290 depth node: the older KV290 boards behind their FX2, with the FPGA image uploaded at every
// preparation, the QVGA-D sensor and the auxiliary device behind the TOF controller's ports, and the camera
// ROM through the tagged layout or the legacy one.
#pragma once

#include "device-io/chips/RegisterMaps.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugins/common/fx2/KV290Accelerometer.h"
#include "plugins/common/fx2/KV290NodeBase.h"
#include "plugins/common/rom-layout/ROMLayoutInterface.h"
#include "plugins/nodes/kv290-depth/KV290Controller.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Plugin {

inline constexpr GUID kv290LegacyDepthGUID = findImplTypeRegistryEntry("KV290_LEGACY_IMPL").guid;

// The largest FPGA image prepareDevice reads: a larger file is refused before anything is allocated.
inline constexpr uint64_t maximumFirmwareImageSize = 32ULL << 20;

// Pseudo I2C devices reached through the TOF controller's ports (one-byte register addresses only): the
// QVGA-D sensor (below 2000 a whole sensor register, 2000 + id a field, id 1-433 = table index + 1) and the
// auxiliary device (one-byte registers).
inline constexpr uint16_t qvgadPseudoSlave = 0x42;
inline constexpr uint16_t auxiliaryPseudoSlave = 0x63;
inline constexpr unsigned int qvgadFieldBase = 2000;

// Threads and locks (FX2DepthNode.h for what is shared). The node mutex (plain) is held for the whole of
// initialize, getConfigurations, getDefaultConfiguration, startStreaming, stopStreaming, process,
// setPrvNumber and setProductionId, and by the QVGA-D temperature read of the "Streamer" thread; work under
// it never takes it again. The auxiliary port and its toggle are used only under it. setConfiguration,
// getOnTheFlyConfiguration, setEnableLowLatency and the getters take no node mutex: streaming, the
// modulation frequency and the FX2 version are atomics, the current configuration and the sensor values sit
// under leaf locks, and the configuration list changes only under the node mutex during initialize and
// dispose. The controller runs its QVGA-D channel under its own leaf lock (KV290Controller.h). Lock order:
// node mutex, then a leaf lock; a leaf lock is never held across a device request.
class KV290DepthLegacyImpl : public KV290NodeBase
{
public:
    KV290DepthLegacyImpl();
    ~KV290DepthLegacyImpl() override;

    // The initialisation sequence: open, FX2 version, serial number, ROM layout, power and image upload,
    // controller version, configurations, power off. A failure is InitializationPluginException with its
    // message, the board powered off and the device closed.
    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    // Closes the device, empties the configuration list and forgets the proxy.
    void dispose() override;

    void getVersions(int& controllerVersion, int& backendVersion) override;
    void configurePeriodicOperations(PeriodicOperationList& operations) override;
    // Refuses low latency off above 30 fps before any transfer; uploads the image again, replays the
    // configuration's list, handshakes with the auxiliary device, enables the stream. Failures are
    // StreamingPluginException with their message.
    void startStreaming(ConfigurationPtr configuration) override;
    // The stop sequence, then the power off; never throws.
    void stopStreaming(uint32_t flags) override;
    // An empty or non-depth configuration is ArgumentPluginException, nothing changed.
    void setConfiguration(ConfigurationPtr configuration) override;
    int32_t getMaximumRawBytesPerPixel() override;
    ConfigurationPtr getOnTheFlyConfiguration(uint8_t index, ConfigurationPtr active) override;
    int32_t getPrvNumber() const override;
    ROM::AccelerometerData readAccelerometer(Core::AccelerometerPeriodicOperation* operation) override;
    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation* operation) override;
    int32_t getDVPFrameMode() override;
    ImageRegistrationCalibration getImageRegistrationCalibration() override;
    TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const override;
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    std::string getSerialNumber() const override;
    ROM::AccelerometerData getAccelerometerCalibration() const override;
    ConfigurationPtr getDefaultConfiguration() override;
    std::vector<ConfigurationPtr> getConfigurations() override;
    // The configuration last given to setConfiguration (the lowest mode after the first build); any thread.
    ConfigurationPtr getCurrentConfiguration() const { return currentConfiguration(); }
    ROM::SystemInfo getSystemInfo() const override;

    virtual void reservedA();
    virtual void reservedB();
    // Under the node mutex, with the device the node holds: the layout's setter (none before initialize:
    // NotSupportedPluginException "not supported"), its failure raised again as its own kind.
    virtual void setPrvNumber(unsigned int prvNumber);
    virtual std::string getProductionId() const;
    virtual void setProductionId(std::string productionId);
    // Sensor 0 (QVGA-D die, under the node mutex) and 10 (laser); other ids do nothing. A failed read warns
    // and keeps the value.
    virtual void updateTemperatureSensor(unsigned int sensorId);

    // The sensor register map's field (id 1-433, the sensor's lower-case names); ArgumentPluginException
    // "unknown QVGA-D field %" for any other id.
    static IO::Register qvgadField(unsigned int id);

protected:
    void executeRequest(const IO::xuRequest& request) override KESTRAVION_REQUIRES(m_mutex);

private:
    void initializeDevice() KESTRAVION_REQUIRES(m_mutex);
    void setupROMLayout() KESTRAVION_REQUIRES(m_mutex);
    void buildConfigurations() KESTRAVION_REQUIRES(m_mutex);
    void prepareDevice(const ConfigurationPtr& configuration) KESTRAVION_REQUIRES(m_mutex);
    std::string getFirmwarePath(const ConfigurationPtr& configuration) const;
    void enableDeviceStreaming(const ConfigurationPtr& configuration) KESTRAVION_REQUIRES(m_mutex);
    void stopDevice() KESTRAVION_REQUIRES(m_mutex);
    // Clean-up steps, also on paths that fail already: a failure of their own is logged as a WARNING
    // ("Failed to stop device: %", "Failed to power off: %", "Failed to close the device: %"), never thrown,
    // so the first failure is the one that passes on.
    void tryStopDevice() KESTRAVION_REQUIRES(m_mutex);
    void tryPowerOff();
    void tryCloseDevice();
    void resetTOFController() KESTRAVION_REQUIRES(m_mutex);
    void setPower(bool on);
    void writeGPIO(uint16_t pin, uint8_t level);
    void writeAuxRegister(unsigned int address, uint8_t value) KESTRAVION_REQUIRES(m_mutex);
    uint8_t readAuxRegister(unsigned int address) KESTRAVION_REQUIRES(m_mutex);
    void setQVGADRegisterField(unsigned int id, uint32_t value) KESTRAVION_REQUIRES(m_mutex);
    uint32_t getQVGADRegisterField(unsigned int id) KESTRAVION_REQUIRES(m_mutex);
    void executeSetI2CRegisterRequest(const IO::xuRequest& request) KESTRAVION_REQUIRES(m_mutex);
    void executeGetI2CRegisterRequest(const IO::xuRequest& request) KESTRAVION_REQUIRES(m_mutex);
    void executeGPIORequest(const IO::xuRequest& request);
    void storeSensorValue(unsigned int sensorId, float value) KESTRAVION_EXCLUDES(m_sensorLock);
    ConfigurationPtr currentConfiguration() const KESTRAVION_EXCLUDES(m_currentLock);

    uint32_t m_vendorId = 0;
    uint32_t m_productId = 0;
    uint32_t m_revision = 0;
    uint32_t m_interfaceNumber = 0;
    std::string m_serialNumber;
    std::vector<ConfigurationPtr> m_configurations;
    bool m_hasDefaultConfiguration = false;
    uint16_t m_defaultSectionUid = 0;
    mutable Utils::Threading::Mutex m_currentLock;
    ConfigurationPtr m_currentConfiguration KESTRAVION_GUARDED_BY(m_currentLock);
    bool m_auxPortToggle = false;
    IO::KV290_register_map m_registerMap;
    std::unique_ptr<ROMLayoutInterface> m_romLayout;
    mutable Utils::Threading::Mutex m_sensorLock;
    SensorValueArray m_sensorValues KESTRAVION_GUARDED_BY(m_sensorLock);
    KV290Accelerometer m_accelerometer;
    KV290Controller m_controller{m_fx2};
};

} // namespace Kestravion::Plugin
