// The depth node of the third-generation KV17X cameras: the KV170v2 node with its calibration in the tagged
// ROM, system-state commands, the fast configuration switch, auto exposure, two illumination drivers and the
// IMU LEDs.
#pragma once

#include "plugins/common/rom-layout/ROMLayout.h"
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Plugin {

inline constexpr GUID kv17Xv3DepthGUID = parseGUID("d25f26a0-ccc4-48ac-90f4-016f9eaa3ed2");

// Threads and failures as KV170v2DepthImpl: the core calls one operation at a time, readTemperature runs on
// the "Streamer" thread meanwhile (the readings keep their own lock, chip access goes through the chip's
// locked operations). The tagged ROM layout is used from initialize and the core's calls, one at a time.
// m_autoExposure changes only while the node is stopped.
class KV17Xv3DepthImpl : public KV170v2DepthImpl
{
public:
    // The tagged ROM region in the bridge's configuration memory: 0xF000 to 0xFFFE, its header at its end.
    static constexpr uint32_t s_romStart = 0xF000;
    static constexpr uint32_t s_romEnd = 0xFFFF;
    static constexpr uint32_t s_romChunk = 100;

    KV17Xv3DepthImpl();
    ~KV17Xv3DepthImpl() override;

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    void configurePeriodicOperations(PeriodicOperationList& operations) override;
    // True when the next configuration's changed controller registers were written in place; false when the
    // caller has to restart the stream. A write that fails resets strobe 47 (best effort) and is thrown.
    bool tryFastConfigurationSwitch(ConfigurationPtr current, ConfigurationPtr next) override;
    void setIlluminationLevel(CameraMode mode, int32_t level) override;
    int32_t getModeFrameCount(ConfigurationPtr configuration) override;
    // InvalidOperationPluginException while streaming; the state reaches the camera at the next start.
    void setEnableAutoExposure(bool enable) override;
    void setDiagnosticData(DiagnosticData data) override;
    int32_t getPrvNumber() const override;
    void readROM(uint32_t address, uint8_t* buffer, uint32_t length) override;
    void writeROM(uint32_t address, const uint8_t* data, uint32_t length) override;
    float getRange() override;
    int32_t getDVPFrameMode() override;
    ImageRegistrationCalibration getImageRegistrationCalibration() override;
    TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const override;
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    DiagnosticData getDiagnosticData() const override;
    std::string getSerialNumber() const override;
    // From the tagged layout's system calibration.
    ROM::AccelerometerData getAccelerometerCalibration() const override;
    // Loads the tagged layout again and re-reads the serial number, the device open meanwhile; closed
    // afterwards when closeAfter is set.
    void reloadROMLayout(bool closeAfter) override;
    void setEnableVideoSync(ConfigurationPtr configuration, bool enable) override;
    ConfigurationPtr getDefaultConfiguration() override;
    std::vector<ConfigurationPtr> getConfigurations() override;
    void setImuLedsColor(const std::vector<uint32_t>& colors) override;
    ROM::SystemInfo getSystemInfo() const override;
    void setSystemInfo(const ROM::SystemInfo& info) override;
    void updateTemperatureSensor(uint32_t sensorId) override;
    void configureFPGA(ConfigurationPtr configuration) override;
    // The tagged ROM holds no phase delay table: 0.
    int16_t getPhaseDelay(ConfigurationPtr configuration) override;

private:
    // The layout, or InvalidOperationPluginException before initialize.
    ROMLayout& taggedLayout() const;
    // Opens the tagged layout over the region; an uninitialised ROM is a warning, not an error.
    void loadTaggedLayout();
    void readSerialNumber();
    // The calibration of its ROM section and the system-state command appended.
    void prepare(ConfigurationPtr& configuration);
    void updateAutoExposureState();
    // One write through the driver port (registers 205 and 206), no driver selection.
    void writeDriverPort(uint8_t address, uint8_t value);
    // A write to driver 0 or 1, its select strobe set around it.
    void writeDriver(int driver, uint8_t address, uint8_t value);
    void initializeDriver(int driver, bool fullSequence);
    void writeIlluminationLevel();
    void setStrobe(int strobe, bool on);
    bool hasDepthFlag(uint64_t flag) const;

    std::unique_ptr<ROMLayout> m_taggedRomLayout;
    std::string m_serialNumber;
    bool m_autoExposure = false;
};

} // namespace Kestravion::Plugin
