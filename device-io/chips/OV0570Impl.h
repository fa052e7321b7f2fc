// Chip access for cameras whose USB bridge is the OV0570: registers of the devices behind the bridge,
// strobes, ADC, modulation frequency, FPGA reset and sync, and the bridge's EEPROM.
#pragma once

#include "device-io/chips/RegisterMap.h"
#include "device-io/chips/XUInterface.h"
#include "foundation/threads/Mutex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Kestravion::IO {

// One entry of the bridge's device table.
struct OV0570DeviceID
{
    // 0 one byte of register address, 1 two, 2 three, 3 four.
    uint8_t addressWidth = 0;
    // 0 one byte of data, any other value two.
    uint8_t dataWidth = 0;
    bool flag = false;
    uint16_t deviceAddress = 0;
    uint8_t extra = 0;
};

// Byte 0 of an EEPROM frame.
enum EEPROMControlCodes : uint8_t
{
    EEPROM_ADDRESS_RANGE = 1,
    EEPROM_READ_PREPARE = 2,
    EEPROM_READ_START = 3,
    EEPROM_READ_END = 5,
    EEPROM_WRITE_START = 6,
    EEPROM_WRITE_DATA = 7,
    EEPROM_WRITE_END = 9,
};

// All traffic uses extension unit 6: selector 1 the control information with the device table (read once, by
// the first operation that needs it), selector 2 7-byte register frames naming a device by its index in the
// table, selector 3 33-byte EEPROM frames. The bridge is entry 0 of the table (the USB back end); the TOF
// controller is the entry at address 0x21 and the RGB sensor the one at 0x9711 (entry 0 when absent).
//
// Depth nodes construct it with their camera's register map and command registers; the colour node uses the
// default constructor, and then the operations that need the map (strobes, command prefixes 4 and 5) or the
// command registers (ADC, FPGA sync and reset, the controller's firmware version, prefixes 3, 6 and 7) throw
// Plugin::InvalidOperationPluginException.
//
// Failures of the transfers pass through unchanged (Plugin::IOPluginException). Outside input is checked: a
// control information reply shorter than its header or than the device entries it announces is
// Plugin::IOPluginException, and the information stays unread so the next operation tries again.
//
// Threads: the plain operations take no lock; callers serialise them with the locked forms (named ...Locked,
// which hold the chip mutex for the plain operation) or run inside processCommand, which holds the chip mutex
// for one command. The control information is read under its own mutex, so two threads that reach it
// together read it once. Lock order: chip mutex, then control-information mutex.
class OV0570Impl : public XUInterface
{
public:
    struct CommandRegisters
    {
        // TOF controller register with the controller's firmware version, polled by syncFPGA.
        uint32_t firmwareVersionRegister = 0;
        // TOF controller registers of the ADC.
        uint32_t adcDataRegister = 0;
        uint32_t adcControlRegister = 0;
        // USB back-end register whose bit 3 is the GPIO3 level.
        uint32_t gpioStatusRegister = 0;
    };

    OV0570Impl();
    OV0570Impl(std::unique_ptr<RegisterMap> registerMap, const CommandRegisters& commandRegisters);
    ~OV0570Impl() override;

    // Nothing to set up.
    void setup() override;
    // Sets the ADC toggle bit back to 1; nothing else.
    void reset();

    // Under the chip mutex: a system-state request is skipped; a UVC command runs by its prefix (0 bridge
    // register, 1 controller register or meta command from address 1000, 3 ADC, 4 and 5 strobe bits, 6 FPGA
    // reset, 7 FPGA sync; 2 and 8 on do nothing). Any other command is Plugin::ArgumentPluginException.
    void processCommand(Utils::SmartPtr<xuRequest> command) override;

    // Registers: the address is cut to the entry's address width, a written value to its data width (8 or
    // 16 bits); a read gives the 16-bit reply.
    void setTOFControllerRegister(uint32_t address, uint32_t value);
    uint16_t getTOFControllerRegister(uint32_t address);
    void setUSBBackendRegister(uint32_t address, uint32_t value);
    uint16_t getUSBBackendRegister(uint32_t address);
    void setRGBSensorRegister(uint8_t registerAddress, uint8_t value);
    uint16_t getRGBSensorRegister(uint8_t registerAddress);
    // The device of the table at deviceAddress (Plugin::IOPluginException "deviceAddress not found" when
    // none); the widths come from the table, so the byte counts and the flag are not used.
    void setI2c(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value, uint8_t addressBytes,
                uint8_t dataBytes, bool flag);
    uint16_t getI2c(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes, uint8_t dataBytes,
                    bool flag);

    uint16_t getTOFControllerFirmwareVersion();
    // The four version bytes of the control information, the first in bits 31-24.
    uint32_t getUSBBackendFirmwareVersion();

    // Writes value to the ADC data register, then the channel and the toggle bit (1 first, then alternating)
    // to the ADC control register.
    void writeADCValue(uint32_t channel, uint32_t value);

    // Switch strobe n of the register map on or off in the map's cache and write its register.
    void setStrobe(int strobe);
    void resetStrobe(int strobe);
    uint16_t getStrobeCachedValue(int strobe);

    void setModFreq(uint32_t value);
    // Meta ids 1000 to 1006 (1005 the modulation frequency); others are Plugin::ArgumentPluginException.
    void processMeta(uint32_t id, uint32_t value);
    // Polls the controller's firmware version register for the synced pattern; Plugin::IOPluginException
    // "failed to sync with FPGA" when it never shows.
    void syncFPGA();
    // Waits up to 10 times 20 ms for GPIO3; logs a WARNING when it never rises and returns normally.
    void resetFPGA();

    // The EEPROM, which holds firmware and configuration alike. Plugin::IOPluginException for a start above
    // 0xFFFE, an empty range, or a range past the writable size or the EEPROM's end.
    void setUSBBackendFirmware(uint32_t start, const uint8_t* data, uint32_t length);
    void getUSBBackendFirmware(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendFirmware(uint32_t start, uint32_t length);
    void setUSBBackendConfiguration(uint32_t start, const uint8_t* data, uint32_t length);
    void getUSBBackendConfiguration(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendConfiguration(uint32_t start, uint32_t length);

    void setStrobeLocked(int strobe);
    void resetStrobeLocked(int strobe);
    void setTOFControllerRegisterLocked(uint32_t address, uint32_t value);
    uint16_t getTOFControllerRegisterLocked(uint32_t address);
    uint16_t getTOFControllerFirmwareVersionLocked();
    void setUSBBackendRegisterLocked(uint32_t address, uint32_t value);
    uint16_t getUSBBackendRegisterLocked(uint32_t address);
    void setRGBSensorRegisterLocked(uint8_t registerAddress, uint8_t value);
    uint16_t getRGBSensorRegisterLocked(uint8_t registerAddress);
    uint32_t getUSBBackendFirmwareVersionLocked();
    void setI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value, uint8_t addressBytes,
                      uint8_t dataBytes, bool flag);
    uint16_t getI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes,
                          uint8_t dataBytes, bool flag);
    void setUSBBackendConfigurationLocked(uint32_t start, const uint8_t* data, uint32_t length);
    void getUSBBackendConfigurationLocked(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendConfigurationLocked(uint32_t start, uint32_t length);
    void getUSBBackendFirmwareLocked(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendFirmwareLocked(uint32_t start, uint32_t length);

private:
    void getControlInformation();
    // The control information's bytes, read with the length the device gives, or by probing sizes when the
    // back end cannot ask for it.
    std::vector<uint8_t> readControlInformation();
    void parseControlInformation(const std::vector<uint8_t>& reply);
    uint8_t lookupDeviceAddress(uint8_t deviceAddress);
    void setRegister(uint8_t index, uint32_t address, uint32_t value);
    void setRegister(uint8_t index, uint8_t addressWidth, uint8_t dataWidth, uint32_t address,
                     uint32_t value);
    uint16_t getRegister(uint8_t index, uint32_t address);
    std::array<uint8_t, 7> registerFrame(uint8_t index, uint8_t addressWidth, uint8_t dataWidth,
                                         uint32_t address, uint32_t value) const;
    void setEEPROMWriteAddress(uint32_t start, uint32_t end);
    void getEEPROMWritableSize(uint32_t& first, uint32_t& writable);
    void setEEPROMState(EEPROMControlCodes code);
    void getEEPROMData(uint8_t* buffer, uint32_t count);
    void setEEPROMData(const uint8_t* buffer, uint32_t count);
    void checkEEPROMStart(uint32_t start) const;
    void writeStrobe(RegisterMap::StrobeWrite write);
    RegisterMap& registerMap();
    const CommandRegisters& commandRegisters() const;

    // The control information, written once under m_controlInformationMutex before m_controlInformationRead
    // is set, read-only afterwards.
    std::array<uint8_t, 4> m_usbBackendFirmwareVersion{};
    std::vector<OV0570DeviceID> m_devices;
    std::atomic<bool> m_controlInformationRead{false};
    uint8_t m_tofControllerIndex = 0;
    uint8_t m_usbBackendIndex = 0;
    uint8_t m_rgbSensorIndex = 0;

    // Guarded by the chip mutex when used through the locked forms or processCommand.
    uint8_t m_adcToggle = 1;
    std::unique_ptr<RegisterMap> m_registerMap;
    std::optional<CommandRegisters> m_commandRegisters;

    Utils::Threading::Mutex m_chipMutex;
    Utils::Threading::Mutex m_controlInformationMutex;
};

} // namespace Kestravion::IO
