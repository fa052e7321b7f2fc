// The Molbrin depth node: the CDK board with the Molbrin sensor behind its FX2, with its FPGA image upload,
// the camera ROM through the generic ROM layout, the descriptor's configurations and command lists, and the
// board's indirect register window.
#pragma once

#include "device-io/chips/RegisterMaps.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugins/common/fx2/FX2DepthNode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Kestravion::IO {
class UVCCommandRequest;
class setSystemCalibrationRequest;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

class ROMLayout;

inline constexpr GUID molbrinDepthGUID = findImplTypeRegistryEntry("MOLBRIN_DEPTH_IMPL").guid;

// Threads and locks (FX2DepthNode.h for what both nodes share, the FX2 channel, ROM access and what dispose
// leaves). The node mutex (plain) is held for the whole of initialize (after the base's), startStreaming,
// stopStreaming, process and getVersionInfo, which never call one another under it (a failed start undoes
// itself under the held lock). The versions and the modulation frequency are atomics, read by any thread;
// the current configuration has a leaf lock.
class MolbrinImpl : public FX2DepthNode
{
public:
    struct VersionInfo
    {
        int controllerVersion = 0;
        bool controllerVersionValid = false;
        int fx2FirmwareVersion = 0;
        bool fx2FirmwareVersionValid = false;
    };

    MolbrinImpl();
    ~MolbrinImpl() override;

    // Opens the device, loads the ROM region 0x3000-0x4000 (a warning "Could not read rom layout" when it
    // holds no usable contents) and reads the FX2 firmware version; a plug-in failure after the base's is
    // raised as InitializationPluginException with its message.
    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    // Closes the device (a failure ignored) and forgets the proxy, here and in the FX2 channel.
    void dispose() override;

    void getVersions(int& controllerVersion, int& backendVersion) override;
    // Replays the pre-common, the selected configuration's own and the post-common lists and reads the
    // controller version, then enables streaming; a failing command disables streaming, replays the stop
    // list and is StreamingPluginException with its message.
    void startStreaming(ConfigurationPtr configuration) override;
    // Disables streaming and replays the stop list, failures ignored; the flags are not read.
    void stopStreaming(uint32_t flags) override;
    // Records the configuration and its range's frequency: the first, or with dealiasing the one the
    // frequency selector names (1 the first, 0 and 2 the second, others keep the frequency).
    void setConfiguration(ConfigurationPtr configuration) override;
    int32_t getModeFrameCount(ConfigurationPtr configuration) override;
    int32_t getPrvNumber() const override;
    float getRange() override;
    int32_t getDVPFrameMode() override;
    ImageRegistrationCalibration getImageRegistrationCalibration() override;
    TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const override;
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    ConfigurationPtr getDefaultConfiguration() override;
    // The descriptor's configurations, each with one system-state command appended and its ROM calibration.
    std::vector<ConfigurationPtr> getConfigurations() override;
    ROM::SystemInfo getSystemInfo() const override;
    void setSystemInfo(const ROM::SystemInfo& info) override;

    // Stores the selector and applies the current configuration again.
    virtual void setFrequencySelector(uint32_t selector);
    // Writes the configuration's calibration to the ROM under its section UID and keeps the updated record.
    virtual void storeCalibration(ConfigurationPtr configuration);
    // Both versions with their valid flags as they are.
    virtual VersionInfo getVersionInfo();
    virtual void setPrvNumber(uint16_t prvNumber);
    virtual std::string getProductionId() const;
    virtual void setProductionId(std::string productionId);
    // Pin 3 low, then high, then the upload announced in 16-bit words.
    virtual void uploadFirmwareImage(std::span<const uint8_t> image);

protected:
    void executeRequest(const IO::xuRequest& request) override KESTRAVION_REQUIRES(m_mutex);

private:
    ROMLayout& layout() const;
    void openDevice() KESTRAVION_REQUIRES(m_mutex);
    void completeConfiguration(const ConfigurationPtr& configuration);
    void readControllerVersion();
    void executeUVCCommand(const IO::UVCCommandRequest& command) KESTRAVION_REQUIRES(m_mutex);
    void writeIndirectRegister(unsigned int address, uint8_t value);
    void writeSystemCalibration(const IO::setSystemCalibrationRequest& request) KESTRAVION_REQUIRES(m_mutex);

    IO::MOLBRIN_register_map m_registerMap;
    std::atomic<int> m_controllerVersion{0};
    std::atomic<bool> m_controllerVersionValid{false};
    std::unique_ptr<ROMLayout> m_romLayout;
    std::atomic<float> m_modulationFrequency{0.0F};
    std::atomic<uint32_t> m_frequencySelector{0};
    Utils::Threading::Mutex m_configurationLock;
    ConfigurationPtr m_currentConfiguration KESTRAVION_GUARDED_BY(m_configurationLock);
};

} // namespace Kestravion::Plugin
