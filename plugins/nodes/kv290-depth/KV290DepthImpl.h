// The KV290 depth node: the KV290 cameras' node behind their FX2, with its FPGA controller, the camera ROM
// through the generic ROM layout, the descriptor's configurations and command lists, and its sensors.
#pragma once

#include "device-io/chips/RegisterMaps.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugins/common/fx2/KV290Accelerometer.h"
#include "plugins/common/fx2/KV290NodeBase.h"
#include "plugins/nodes/kv290-depth/KV290Controller.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::IO {
class setSystemStateRequest;
class UVCCommandRequest;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

class ROMLayout;

inline constexpr GUID kv290DepthGUID = findImplTypeRegistryEntry("KV290_IMPL").guid;

// Threads and locks (FX2DepthNode.h for what both nodes share). The node mutex (plain) is held for the whole
// of initialize (after the base's), process, getConfigurations, getDefaultConfiguration, startStreaming and
// stopStreaming, which never call one another under it. The "Streamer" thread calls readTemperature and
// readAccelerometer without it: the sensor values and the accelerometer state have leaf locks of their own,
// and the controller runs its sensor channel under its own (KV290Controller.h). The "NsrEventGenerator"
// thread calls getOnTheFlyConfiguration, which copies the configuration list under the list's leaf lock. Lock
// order: node mutex, then a leaf lock; a leaf lock is never held across a device request.
class KV290DepthImpl : public KV290NodeBase
{
public:
    KV290DepthImpl();
    ~KV290DepthImpl() override;

    // Opens the device, reads the FX2 firmware version, the serial number and the ROM region 0x3000-0xC000
    // (0x3000-0x4000 for the FX2 development ids); a plug-in failure after the base's is raised as
    // InitializationPluginException with its message. Sends nothing else to the camera.
    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    // Closes the device, empties the configuration list and forgets the proxy, here and in the FX2 channel.
    void dispose() override;

    void getVersions(int& controllerVersion, int& backendVersion) override;
    // One temperature operation per sensor of the descriptor (every 3 s), and the three accelerometer axes
    // when the descriptor's capabilities have bit 0x2.
    void configurePeriodicOperations(PeriodicOperationList& operations) override;
    // Refuses frame rates above 30 without low latency; replays the pre-common list, the configuration's
    // commands (strobe 8 when low latency is off) and the post-common list, enables streaming and reads the
    // controller version. A failure stops the device and is StreamingPluginException with its message.
    void startStreaming(ConfigurationPtr configuration) override;
    // Disables streaming and replays the stop list; never throws. Whatever the stop list raised, the
    // streaming flag, the toggles and the sensor cache are cleared (a failure other than I/O is logged).
    void stopStreaming(uint32_t flags) override;
    void setConfiguration(ConfigurationPtr configuration) override;
    int32_t getMaximumRawBytesPerPixel() override;
    // A clone of the listed configuration whose section UID is the index-th calibration UID of active, at
    // active's frame rate, accumulating the listed rate / active's rate frames; an empty pointer for an index
    // beyond the UIDs, an unknown UID or a frame rate of 0.
    ConfigurationPtr getOnTheFlyConfiguration(uint8_t index, ConfigurationPtr active) override;
    void setDiagnosticData(DiagnosticData data) override;
    int32_t getPrvNumber() const override;
    // Every third call publishes the three axes read since the last publication.
    ROM::AccelerometerData readAccelerometer(Core::AccelerometerPeriodicOperation* operation) override;
    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation* operation) override;
    int32_t getDVPFrameMode() override;
    ImageRegistrationCalibration getImageRegistrationCalibration() override;
    TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const override;
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    DiagnosticData getDiagnosticData() const override;
    std::string getSerialNumber() const override;
    ROM::AccelerometerData getAccelerometerCalibration() const override;
    ConfigurationPtr getDefaultConfiguration() override;
    // The descriptor's configurations that match the ROM's lens, sensor and illumination types, each with
    // its ROM calibration and one system-state command appended (one INFO line each).
    std::vector<ConfigurationPtr> getConfigurations() override;
    ROM::SystemInfo getSystemInfo() const override;
    void setSystemInfo(const ROM::SystemInfo& info) override;

    // The ROM layout's; its failures are raised again as their own kind.
    virtual void setPrvNumber(unsigned short prvNumber);
    virtual std::string getProductionId() const;
    virtual void setProductionId(std::string productionId);
    // Sensor 0 the QVGA-D die, 10 the laser in whole degrees, 274 the laser in 1/16 degree; other ids do
    // nothing. With auto-configuration disabled it stores 0 without reading. A failed read keeps the value
    // and logs a warning.
    virtual void readSensorTemperature(unsigned short sensorId);

protected:
    void executeRequest(const IO::xuRequest& request) override KESTRAVION_REQUIRES(m_mutex);

private:
    void openDevice() KESTRAVION_REQUIRES(m_mutex);
    void buildConfigurations() KESTRAVION_REQUIRES(m_mutex);
    void applyConfiguration(const ConfigurationPtr& configuration) KESTRAVION_REQUIRES(m_mutex);
    void readControllerVersion();
    void stopDevice() KESTRAVION_REQUIRES(m_mutex);
    void executeUVCCommand(const IO::UVCCommandRequest& command) KESTRAVION_REQUIRES(m_mutex);
    void storeSensorValue(unsigned short sensorId, float value) KESTRAVION_EXCLUDES(m_sensorLock);
    using ConfigurationList = std::vector<ConfigurationPtr>;
    // The list as it stands: a counted, immutable snapshot, never null.
    std::shared_ptr<const ConfigurationList> configurationSnapshot() const KESTRAVION_EXCLUDES(m_listLock);
    void replaceConfigurations(ConfigurationList configurations) KESTRAVION_EXCLUDES(m_listLock);

    int m_vendorId = 0;
    int m_productId = 0;
    int m_revision = 0;
    int m_interfaceNumber = 0;
    std::string m_serialNumber;
    mutable Utils::Threading::Mutex m_listLock;
    // Replaced whole, never changed in place, so a reader keeps the list it took.
    std::shared_ptr<const ConfigurationList> m_configurations KESTRAVION_GUARDED_BY(m_listLock);
    ConfigurationPtr m_currentConfiguration;
    IO::KV290_register_map m_registerMap;
    IO::QVGAD_register_map m_qvgadRegisterMap;
    std::unique_ptr<ROMLayout> m_romLayout;
    mutable Utils::Threading::Mutex m_sensorLock;
    SensorValueArray m_sensorValues KESTRAVION_GUARDED_BY(m_sensorLock);
    KV290Accelerometer m_accelerometer;
    KV290Controller m_controller{m_fx2};
};

} // namespace Kestravion::Plugin
