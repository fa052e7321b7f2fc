// Chip access for cameras whose USB bridge is the VC0258: bridge registers, I2C to the controller and the
// DAC, DMA reads of the bridge memories, over extension unit 4.
#pragma once

#include "device-io/RegisterMap.h"
#include "device-io/XUInterface.h"
#include "foundation/Mutex.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::IO {

// Every frame travels on extension unit 4, multi-byte numbers little-endian:
//   selector 4, 4 bytes: bridge register, [0x20, address, value] written, [0x00, address, 0] read back
//     with the value in byte 3;
//   selector 7, 4 bytes: the bridge firmware version, read only;
//   selector 16, 9 bytes: an I2C transfer to a device behind the bridge (the time-of-flight controller is
//     written at 0x21 and read at 0x23, the DAC sits at 0x60);
//   selector 24, 36 bytes: a DMA read of up to 32 bytes of the firmware or configuration memory.
// The bridge's frame sizes and byte order are set through its registers 0x8102, 0x810F and 0xB439 before
// the frames that need them, and written again only when they change.
//
// Threads: the plain operations take no lock and are serialised by the caller, through the Locked forms or
// processCommand, which hold the chip mutex for one operation or one command. The chip mutex guards the
// cached bridge settings, the register-29 toggle and the register map's strobe cache.
class VC0258Impl : public XUInterface
{
public:
    // The bridge memories that the DMA channel reads, as register 0x8112 selects them.
    enum Memory : uint8_t
    {
        FIRMWARE_MEMORY = 0,
        CONFIGURATION_MEMORY = 1,
    };

    explicit VC0258Impl(std::unique_ptr<RegisterMap> registerMap);
    ~VC0258Impl() override;

    void setup() override;
    // Runs one UVC command (prefixes below) under the chip mutex; any other kind of command is skipped.
    //   1: a controller register, address 18 sets the u-frames, 1000 and above are meta commands;
    //   2: configureDAC(value); 3: writeADCValue(address, value);
    //   4, 5: sets or clears the value's bits in the strobe cache and writes the cached register;
    //   0 and 6 and above: nothing.
    void processCommand(Utils::SmartPtr<xuRequest> command) override;
    // The next write to controller register 29 carries toggle 1 again.
    void reset();

    void setUSBBackendRegister(uint16_t address, uint8_t value);
    uint8_t getUSBBackendRegister(uint16_t address);
    uint32_t getUSBBackendFirmwareVersion();

    // I2C with one register-address byte and one or two data bytes; the two-byte forms set the bridge's
    // byte order first.
    void setI2CData1A1D(uint16_t deviceAddress, uint8_t registerAddress, uint8_t value);
    void getI2CData1A1D(uint16_t deviceAddress, uint8_t registerAddress, uint8_t* value);
    void setI2CData1A2D(uint16_t deviceAddress, uint8_t registerAddress, uint16_t value, int byteOrder);
    void getI2CData1A2D(uint16_t deviceAddress, uint8_t registerAddress, uint16_t* value, int byteOrder);
    // addressBytes must be 1 and dataBytes 1 or 2 (Plugin::IOPluginException otherwise); the register and
    // the value are cut to those widths.
    void setI2c(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value, uint8_t addressBytes,
                uint8_t dataBytes, bool byteOrder);
    uint32_t getI2c(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes, uint8_t dataBytes,
                    bool byteOrder);

    // The controller's registers are addressed by their low byte and hold 16 bits. A write pauses 5 ms
    // first; a write to register 29 (the ADC control) carries the toggle bit in bit 0, which alternates.
    void setTOFControllerRegister(uint32_t address, uint32_t value);
    uint16_t getTOFControllerRegister(uint32_t address);
    uint16_t getTOFControllerFirmwareVersion();

    // Writes 0x8000 | (value & 0x7FF) << 1 to the four DAC registers, 50 ms apart.
    void configureDAC(uint32_t value);
    void writeADCValue(uint8_t channel, uint8_t value);
    // Writes the count to register 18 and switches strobe 9 off for an odd count, on for an even one.
    void setUFrames(uint32_t count);
    // Accepts the modulation frequencies 0x1E1E and 0x0A0A (Plugin::ConfigurationPluginException otherwise).
    void setModFreq(uint32_t value);
    // Meta ids 1000 to 1003 write the value's halves to a register pair, 1004 sets the modulation
    // frequency; any other id is a Plugin::ConfigurationPluginException.
    void processMeta(uint32_t id, uint32_t value);
    void setStrobe(int strobe);
    void resetStrobe(int strobe);

    // One DMA read of 1 to 32 bytes (Plugin::IOPluginException "invalid DMA length" otherwise) from the
    // memory register 0x8112 selects.
    void getDMAData(uint16_t address, uint8_t* buffer, unsigned int length);
    // Reads length bytes from start on, in DMA reads of 32 bytes. The memories have 16-bit addresses: a
    // range that runs past 0xFFFF is refused with a Plugin::IOPluginException before anything is sent,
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
    void setI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value, uint8_t addressBytes,
                      uint8_t dataBytes, bool byteOrder);
    uint32_t getI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes,
                          uint8_t dataBytes, bool byteOrder);
    void getUSBBackendFirmwareLocked(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendFirmwareLocked(uint32_t start, uint32_t length);
    void getUSBBackendConfigurationLocked(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendConfigurationLocked(uint32_t start, uint32_t length);
    uint32_t getUSBBackendFirmwareVersionLocked();
    uint16_t getTOFControllerFirmwareVersionLocked();
    void setStrobeLocked(int strobe);
    void resetStrobeLocked(int strobe);

private:
    void setSensorControlSize();
    void setDMAControlSize();
    void setLastByteOrder(int byteOrder);
    void transferSensorControl(uint8_t* frame, bool read);
    void readMemory(Memory memory, uint32_t start, uint8_t* buffer, uint32_t length);

    // Guarded by m_mutex; each cached setting changes only after the bridge accepted it.
    uint32_t m_sensorControlSize = 0;
    uint32_t m_dmaControlSize = 0;
    int m_lastByteOrder = -1;
    uint8_t m_register29Toggle = 1;
    Utils::Threading::Mutex m_mutex;
    std::unique_ptr<RegisterMap> m_registerMap;
};

} // namespace Kestravion::IO
