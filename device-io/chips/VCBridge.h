// The base of the VC0258 and VC0345 chip classes: the protocol the two bridges share on extension unit 4.
#pragma once

#include "device-io/chips/MetaCommands.h"
#include "device-io/chips/RegisterMap.h"
#include "device-io/chips/XUInterface.h"
#include "foundation/threads/Mutex.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Kestravion::IO {

class UVCCommandRequest;

// What both bridges do alike, multi-byte numbers little-endian:
//   selector 4, 4 bytes: bridge register, [0x20, address, value] written, [0x00, address, 0] read back
//     with the value in byte 3;
//   selector 7, 4 bytes: the bridge firmware version, read only;
//   bridge register 0x8102 holds the size of the frames to the time-of-flight controller; it is written
//     before the first controller frame and again only when it changes.
// The chip class adds the controller frames, the memory reads, the strobes and the meta commands; the
// operations built from those (u-frames, the firmware versions, the range check of memory reads, the Locked
// forms) are written once here.
//
// Threads: the plain operations take no lock and are serialised by the caller, through the Locked forms or
// processCommand, which hold the chip mutex for one operation or one command. The chip mutex guards the
// cached sensor-control size, the register map and whatever the chip class caches besides.
class VCBridge : public XUInterface
{
public:
    // The numbers by which the two bridges' controllers differ in the shared operations.
    struct ChipLayout
    {
        // The size of a controller frame, which register 0x8102 must hold.
        uint8_t sensorControlFrameSize;
        uint32_t controllerFirmwareVersionRegister;
        // A command to this controller register sets the u-frames.
        uint32_t uFramesRegister;
        // Off for an odd count of u-frames, on for an even one.
        int uFramesStrobe;
    };

    VCBridge(std::unique_ptr<RegisterMap> registerMap, const ChipLayout& layout);
    ~VCBridge() override;

    void setup() override;
    // Skips any command that is not a UVC command; runs a UVC command under the chip mutex through
    // processUVCCommand.
    void processCommand(Utils::SmartPtr<xuRequest> command) final;

    void setUSBBackendRegister(uint16_t address, uint8_t value);
    uint8_t getUSBBackendRegister(uint16_t address);
    uint32_t getUSBBackendFirmwareVersion();

    // The controller's registers are addressed by their low byte and hold 16 bits.
    virtual void setTOFControllerRegister(uint32_t address, uint32_t value) = 0;
    virtual uint16_t getTOFControllerRegister(uint32_t address) = 0;
    uint16_t getTOFControllerFirmwareVersion();

    virtual void setStrobe(int strobe) = 0;
    virtual void resetStrobe(int strobe) = 0;
    // Writes the count to the u-frames register and switches the u-frames strobe off for an odd count, on
    // for an even one.
    void setUFrames(uint32_t count);
    // A meta command (id 1000 and above); an unknown id is a Plugin::ConfigurationPluginException.
    virtual void processMeta(uint32_t id, uint32_t value) = 0;

    // Reads length bytes of a bridge memory from start on. The memories have 16-bit addresses: an empty range
    // or one that runs past 0xFFFF is refused with a Plugin::IOPluginException before anything is sent,
    // rather than read from wrapped addresses.
    void getUSBBackendFirmware(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendFirmware(uint32_t start, uint32_t length);
    void getUSBBackendConfiguration(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendConfiguration(uint32_t start, uint32_t length);

    // The plain operations above, under the chip mutex.
    void setTOFControllerRegisterLocked(uint32_t address, uint32_t value);
    uint16_t getTOFControllerRegisterLocked(uint32_t address);
    void setUSBBackendRegisterLocked(uint16_t address, uint8_t value);
    uint8_t getUSBBackendRegisterLocked(uint16_t address);
    void getUSBBackendFirmwareLocked(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendFirmwareLocked(uint32_t start, uint32_t length);
    void getUSBBackendConfigurationLocked(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendConfigurationLocked(uint32_t start, uint32_t length);
    uint32_t getUSBBackendFirmwareVersionLocked();
    uint16_t getTOFControllerFirmwareVersionLocked();
    void setStrobeLocked(int strobe);
    void resetStrobeLocked(int strobe);

protected:
    static constexpr unsigned int extensionUnit = 4;

    // A 4-byte frame of a command byte, a 16-bit address and a data byte, as the bridge registers take it on
    // selector 4: sent, or sent with a zero data byte and read back with the answer in the data byte.
    void sendAddressFrame(unsigned long selector, uint8_t command, uint16_t address, uint8_t value);
    uint8_t recvAddressFrame(unsigned long selector, uint8_t command, uint16_t address);

    // Runs one UVC command; the chip mutex is held.
    virtual void processUVCCommand(const UVCCommandRequest& command) = 0;
    // A command of prefix 1: a meta command, the u-frames or a plain controller register write.
    void processControllerRegisterCommand(uint32_t address, uint32_t value);
    // Writes the value's halves to the register pair of the meta id in the table; an id the table lacks is a
    // Plugin::ConfigurationPluginException.
    void writeMetaRegisters(std::span<const MetaRegisters> table, uint32_t id, uint32_t value);

    // Reads of a memory whose range has been checked.
    virtual void readFirmware(uint32_t start, uint8_t* buffer, uint32_t length) = 0;
    virtual void readConfiguration(uint32_t start, uint8_t* buffer, uint32_t length) = 0;

    // Writes the controller frame size to register 0x8102 unless the bridge holds it already.
    void setSensorControlSize();
    // Plugin::InvalidOperationPluginException when the chip object was made without a register map.
    RegisterMap& registerMap() { return requireRegisterMap(m_registerMap); }

    // Runs the operation under the chip mutex, for the Locked forms of the chip class's own operations.
    template <typename Operation>
    auto underChipMutex(Operation operation)
    {
        Utils::Threading::AutoLock lock(m_mutex);
        return operation();
    }

private:
    const ChipLayout m_layout;
    // Guarded by m_mutex; changes only after the bridge accepted it.
    uint32_t m_sensorControlSize = 0;
    Utils::Threading::Mutex m_mutex;
    std::unique_ptr<RegisterMap> m_registerMap;
};

} // namespace Kestravion::IO
