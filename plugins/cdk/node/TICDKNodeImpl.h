// The depth node of TI CDK boards: board identification and memories, verified register access, the choice
// of the parameter interpreter, streaming, intrinsics and stored configurations.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "plugin-framework/requests/setSystemStateRequest.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kestravion::Plugin {

inline constexpr GUID tiCdkNodeGUID = findImplTypeRegistryEntry("TI_CDK_IMPL").guid;

// One board identification that writeBoardIds writes: the BoardVersion fields without present; idFlag 0
// leaves that board's memory alone. writeBoardIds always writes format 2; writeBoardId writes idFormat as the
// format byte, with the CRC behind it.
struct BoardIdentification
{
    uint16_t moduleType = 0;
    uint16_t hwVersion = 0;
    uint32_t idValue = 0;
    uint8_t idFormat = 2;
    uint8_t idFlag = 1;
};

// The five boards for writeBoardIds, in the order 0x56, 0x53, 0x52, 0x54, 0x55.
using BoardIdentifications = std::array<BoardIdentification, 5>;

// The value of a parameter in a system-state map, read as the type that belongs to it. Any entry that is not
// a parameter request raises ArgumentPluginException "cannot retrieve parameter value - the configuration
// contains i2c operations"; an absent one (or one of another type) "cannot retrieve parameter value".
float getStateFloat(const IO::SystemStateMap& state, ParameterType parameter);
int getStateInt(const IO::SystemStateMap& state, ParameterType parameter);
bool getStateBool(const IO::SystemStateMap& state, ParameterType parameter);
RegionOfInterestInternal getStateRegionOfInterest(const IO::SystemStateMap& state, ParameterType parameter);

// Every transfer goes through the node's IO::VideoDeviceProxy, which serialises it on its request thread.
//
// Threads: the core calls the DepthNodeInterface operations one at a time from its node server's threads;
// outside callers that know the class call the rest. m_mutex (not re-entrant) is held for the whole run of
// initialize, process, the starts and stops, the memory writers, the parameter queries and the getters that
// copy node state; operations that call each other inside the node use the lock-free internal forms, which
// require it. The interpreter's register callbacks run inside interpreter calls made under m_mutex, so the
// journal is only touched under it. dispose, getTemperatureCompensation, getMaximumRawBytesPerPixel and
// getModeFrameCount take no lock.
//
// Waits: a controller reset holds pin 1 low for 500 ms; the readiness wait sleeps 150 ms, then polls pin 7
// every 10 ms for at most one second. Memory writes pause 5 ms after every byte.
class TICDKNodeImpl : public Core::DepthNodeInterface
{
public:
    using SystemStateMap = IO::SystemStateMap;

    // Where a stored configuration sits in the controller board memory, and its blob.
    struct SlotInfo
    {
        unsigned slotRegister = 0;
        unsigned commandsRegister = 0;
        unsigned calibrationRegister = 0;
        std::vector<uint8_t> blob;
        unsigned blobLength = 0;
    };

    TICDKNodeImpl();
    ~TICDKNodeImpl() override;

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    void dispose() override;
    void startStreaming(ConfigurationPtr configuration) override;
    void stopStreaming(uint32_t flags) override;
    void resetDevice() override;
    void writeConfiguration(ConfigurationPtr configuration) override;
    void setCalibration(ROM::Configuration calibration) override;
    int32_t getMaximumRawBytesPerPixel() override { return 12; }
    // Serialised with the node's other interpreter calls: the interpreter is not safe for two threads.
    float getPhaseScaling() override;
    int32_t getModeFrameCount(ConfigurationPtr) override { return 3; }
    void process(Utils::SmartPtr<IO::xuRequest> command) override;
    float getRange() override;
    int32_t getDVPFrameMode() override;
    ImageRegistrationCalibration getImageRegistrationCalibration() override;
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr) override { return {}; }
    std::string getSerialNumber() const override;
    ConfigurationPtr getDefaultConfiguration() override;
    std::vector<ConfigurationPtr> getConfigurations() override;

    // Stored configurations in the controller board memory, under the configuration's name. Each holds
    // m_mutex. Failures: InvalidOperationPluginException without a controller board, with a board, the USB
    // firmware version or the TFC firmware missing ("cannot store configuration because some of the boards
    // are missing"), for a read-only configuration, and "Failed to update configuration" for one without a
    // system-state request; ArgumentPluginException for a name not stored (nothing written);
    // IOPluginException for an eleventh configuration, a blob that does not fit its slot and a failed write
    // (the protection switched back on, the node's tables unchanged).
    virtual void storeConfiguration(ConfigurationPtr configuration);
    virtual void updateConfigurationCalibration(ConfigurationPtr configuration);
    virtual void removeConfiguration(ConfigurationPtr configuration);
    virtual HardwareVersionInternal getHardwareVersion();
    // Lock-free forms that the starts and the loading call with m_mutex held.
    virtual void applyConfigurationCommands(ConfigurationPtr configuration) KESTRAVION_REQUIRES(m_mutex);
    virtual void writeCalibration(ROM::Configuration calibration) KESTRAVION_REQUIRES(m_mutex);
    virtual void updateConfigurationFromState(ConfigurationPtr configuration);
    // Announces the image (OUT 0xBB: size >> 17, (size >> 1) & 0xFFFF), sends it to endpoint 2, and
    // initialises the node again when reinitialize is set; holds m_mutex throughout.
    virtual void loadControllerFirmware(const std::vector<uint8_t>& image, bool reinitialize);
    virtual int getUnitType(ParameterType parameter);
    virtual int getAccessMode(ParameterType parameter);
    virtual ParameterValueType getParameterValueType(ParameterType parameter);
    // Empty without an interpreter; ArgumentPluginException "Parameter % is not defined" for an id never
    // cached (12, 14, 16).
    virtual Utils::SmartPtr<ParameterRangeBaseInternal> getParameterRange(ParameterType parameter);
    virtual void emptyOperation1() {}
    virtual void emptyOperation2() {}
    // Replaces journal's contents with the recorded register writes, oldest first, and empties the record.
    virtual void takeRegisterWriteJournal(std::vector<Utils::SmartPtr<IO::xuRequest>>& journal);
    // At most 20 characters (ArgumentPluginException), written as UTF-16 code units to registers 311-350 of
    // 0x51; the node's own serial number is read again only by the next initialisation.
    virtual void setSerialNumber(const std::string& serialNumber);
    virtual int getConstantOne() { return 1; }
    virtual bool isBelowThree(int value) { return value < 3; }
    virtual void startDevice(ConfigurationPtr configuration);
    virtual void stopDevice();
    virtual void setConfigurationReadOnly(const std::string& name, bool readOnly);

    // Board programming: writes the identifications (or the intrinsics table) and initialises the node again,
    // holding m_mutex through both, so no other operation sees the node half re-initialised.
    void writeBoardIds(const BoardIdentifications& boards);
    void writeIntrinsics(const std::vector<IntrinsicParametersInternal>& intrinsics);
    // Writes the intrinsics table and makes the list the node's. InvalidOperationPluginException without a
    // sensor board; ArgumentPluginException for more records than fit below register 256 (nothing written);
    // IOPluginException for a failed write (the node's list unchanged).
    void storeSystemCalibration(const std::vector<CameraIntrinsics>& intrinsics);

    // The register transfers through the USB controller (no lock of their own; callers hold m_mutex).
    // IOPluginException "Failed to perform control transfer" after four status-0 reads or four
    // unconfirmed TFC read-backs; a transport failure leaves at once.
    void readRegister(uint16_t target, uint32_t address, uint8_t* destination, uint32_t length)
            KESTRAVION_REQUIRES(m_mutex);
    void writeRegister(uint16_t target, uint32_t address, const uint8_t* source, uint32_t length)
            KESTRAVION_REQUIRES(m_mutex);

protected:
    // The directory load of the initialisation, for a subclass that measures it (the load benchmark).
    void loadStoredConfigurations() KESTRAVION_REQUIRES(m_mutex);

    mutable Utils::Threading::Mutex m_mutex;

private:
    void runInitializationSequence() KESTRAVION_REQUIRES(m_mutex);
    void reinitialize() KESTRAVION_REQUIRES(m_mutex);
    void selectParameterInterpreter() KESTRAVION_REQUIRES(m_mutex);
    void cacheParameterRanges() KESTRAVION_REQUIRES(m_mutex);
    void resetController() KESTRAVION_REQUIRES(m_mutex);
    void waitForControllerReady() KESTRAVION_REQUIRES(m_mutex);
    void checkPllLocks() KESTRAVION_REQUIRES(m_mutex);
    void readUsbFirmwareVersion() KESTRAVION_REQUIRES(m_mutex);
    void detectControllerFirmware() KESTRAVION_REQUIRES(m_mutex);
    void readSerialNumber() KESTRAVION_REQUIRES(m_mutex);
    bool readPin(unsigned pin) KESTRAVION_REQUIRES(m_mutex);
    void writePin(unsigned pin, unsigned level) KESTRAVION_REQUIRES(m_mutex);
    IO::VideoDeviceProxy& proxy() const;

    // Requests.
    void executeRequest(Utils::SmartPtr<IO::xuRequest> request) KESTRAVION_REQUIRES(m_mutex);
    void applySystemState(const SystemStateMap& state) KESTRAVION_REQUIRES(m_mutex);
    bool pinAllowed(unsigned pin) const KESTRAVION_REQUIRES(m_mutex);
    static ErrorCode readRegisterCallback(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                          unsigned char* data, uint32_t length);
    static ErrorCode writeRegisterCallback(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                           unsigned char* data, uint32_t length);

    // Streaming.
    void setStreamEnable(bool enable) KESTRAVION_REQUIRES(m_mutex);
    // Stream enable off, controller reset and readiness wait, an I/O failure logged ("Failed to stop
    // device: %"); haltController does it only with TFC firmware.
    void haltController() KESTRAVION_REQUIRES(m_mutex);
    void stopController() KESTRAVION_REQUIRES(m_mutex);
    void updateFromState(DepthBaseConfiguration& configuration);

    // Board identification and the one-byte memory forms.
    void identifyBoards() KESTRAVION_REQUIRES(m_mutex);
    void readBoardVersion(unsigned address, BoardVersion& board) KESTRAVION_REQUIRES(m_mutex);
    uint8_t readMemoryByte(unsigned address, unsigned registerAddress) KESTRAVION_REQUIRES(m_mutex);
    void writeRegisterBytes(unsigned address, unsigned firstRegister, const uint8_t* bytes, std::size_t count)
            KESTRAVION_REQUIRES(m_mutex);
    void writeBoardId(unsigned address, const BoardIdentification& board) KESTRAVION_REQUIRES(m_mutex);
    // Runs write inside the write-protection bracket (pin 6, USB firmware 4 or higher): a failure switches
    // the protection back on, ignoring that one's failure, and leaves as IOPluginException.
    void withWriteProtectionOff(const std::function<void()>& write) KESTRAVION_REQUIRES(m_mutex);
    void setRomWriteProtection(bool on) KESTRAVION_REQUIRES(m_mutex);

    // Intrinsics and serial number.
    void loadIntrinsicsOrDefaults() KESTRAVION_REQUIRES(m_mutex);
    void loadIntrinsics() KESTRAVION_REQUIRES(m_mutex);
    void setDefaultIntrinsics() KESTRAVION_REQUIRES(m_mutex);
    void storeSystemCalibrationLocked(const std::vector<CameraIntrinsics>& intrinsics)
            KESTRAVION_REQUIRES(m_mutex);

    // Stored configurations.
    void loadConfigurations() KESTRAVION_REQUIRES(m_mutex);
    void clearConfigurationTable() KESTRAVION_REQUIRES(m_mutex);
    ConfigurationPtr buildFixedDefaultConfiguration();
    ConfigurationPtr buildSensorDefaultConfiguration() KESTRAVION_REQUIRES(m_mutex);
    bool allBoardsPresent() const KESTRAVION_REQUIRES(m_mutex);
    bool controllerFormatTwo() const KESTRAVION_REQUIRES(m_mutex);
    SlotInfo& storedSlot(const std::string& name) KESTRAVION_REQUIRES(m_mutex);
    void checkCanStore() const KESTRAVION_REQUIRES(m_mutex);
    uint8_t readSlotFlags(const SlotInfo& slot) KESTRAVION_REQUIRES(m_mutex);
    void writeControllerByte(unsigned registerAddress, uint8_t value) KESTRAVION_REQUIRES(m_mutex);
    void writeControllerBytes(unsigned firstRegister, const std::vector<uint8_t>& bytes)
            KESTRAVION_REQUIRES(m_mutex);

    HardwareVersionInternal m_hardwareVersion KESTRAVION_GUARDED_BY(m_mutex);
    std::vector<ConfigurationPtr> m_configurations KESTRAVION_GUARDED_BY(m_mutex);
    ImageRegistrationCalibration m_imageRegistration KESTRAVION_GUARDED_BY(m_mutex);
    int m_slotsInUse KESTRAVION_GUARDED_BY(m_mutex) = 0;
    std::list<unsigned> m_freeConfigurationSlots KESTRAVION_GUARDED_BY(m_mutex);
    std::unordered_map<std::string, std::unique_ptr<SlotInfo>>
            m_storedConfigurations KESTRAVION_GUARDED_BY(m_mutex);
    unsigned m_configurationDataAddress KESTRAVION_GUARDED_BY(m_mutex) = 0;
    unsigned m_intrinsicsDataAddress KESTRAVION_GUARDED_BY(m_mutex) = 0;
    std::vector<Utils::SmartPtr<IO::xuRequest>> m_registerWriteJournal KESTRAVION_GUARDED_BY(m_mutex);
    Core::PluginImplPtr<IO::ParameterInterpreter> m_interpreter KESTRAVION_GUARDED_BY(m_mutex);
    std::string m_serialNumber KESTRAVION_GUARDED_BY(m_mutex);
    std::unordered_map<unsigned, Utils::SmartPtr<ParameterRangeBaseInternal>>
            m_parameterRanges KESTRAVION_GUARDED_BY(m_mutex);
    ConfigurationPtr m_defaultConfiguration KESTRAVION_GUARDED_BY(m_mutex);
    bool m_started KESTRAVION_GUARDED_BY(m_mutex) = false;
    // Whether a configuration's commands have programmed the sensor since the node was initialised: until
    // then a range the interpreter cannot read is that of a sensor out of reset, answered as 1.0.
    bool m_configurationWritten KESTRAVION_GUARDED_BY(m_mutex) = false;
};

} // namespace Kestravion::Plugin
