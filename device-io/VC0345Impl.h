// Chip access for cameras whose USB bridge is the VC0345: bridge registers, the bridge ROM byte by byte and
// the time-of-flight controller, in 4-byte frames on extension unit 4.
#pragma once

#include "device-io/RegisterMap.h"
#include "device-io/XUInterface.h"
#include "foundation/Mutex.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::IO {

// Every frame is 4 bytes on extension unit 4, addresses little-endian:
//   selector 4: bridge register, [0x20, address, value] written, [0x00, address, 0] read back with the
//     value in byte 3;
//   selector 5: one ROM byte, [0xA1, address, value] written, [0xA0, address, 0] read back likewise;
//   selector 7: the bridge firmware version, read only;
//   selector 16: controller register, [0x41, register, value] written; read a byte at a time,
//     [0x46, register, 0, 0] for the low byte and [0x46, register | 0x80, 0, 0] for the high byte.
// The bridge's sensor-control frame size (register 0x8102) is set to 4 before the first controller frame.
// Strobes are codes in controller register 13 whose lowest bit switches the strobe on.
//
// Threads: the plain operations take no lock and are serialised by the caller, through the Locked forms or
// processCommand, which hold the chip mutex for one operation or one command. The chip mutex guards the
// cached sensor-control size.
class VC0345Impl : public XUInterface
{
public:
    explicit VC0345Impl(std::unique_ptr<RegisterMap> registerMap);
    ~VC0345Impl() override;

    void setup() override;
    // Runs one UVC command under the chip mutex after a 5 ms pause; any other kind of command is skipped
    // without the pause. Prefix 1 writes a controller register (address 39 sets the u-frames, 1000 and
    // above are meta commands); 4 and 5 write a strobe code to the addressed register, switched on (code
    // + 1) or off; other prefixes do nothing.
    void processCommand(Utils::SmartPtr<xuRequest> command) override;

    void setUSBBackendRegister(uint16_t address, uint8_t value);
    uint8_t getUSBBackendRegister(uint16_t address);
    uint32_t getUSBBackendFirmwareVersion();
    void setROMData8(uint16_t address, uint8_t value);
    uint8_t getROMData8(uint16_t address);

    // The controller's registers are addressed by their low byte and hold 16 bits.
    void setTOFControllerRegister(uint32_t address, uint32_t value);
    uint16_t getTOFControllerRegister(uint32_t address);
    uint16_t getTOFControllerFirmwareVersion();

    // Reads length ROM bytes from start on, one frame a byte; firmware and configuration share the ROM. The
    // ROM has 16-bit addresses: a range that runs past 0xFFFF is refused with a Plugin::IOPluginException
    // before anything is sent, rather than read from wrapped addresses.
    void getUSBBackendFirmware(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendFirmware(uint32_t start, uint32_t length);
    void getUSBBackendConfiguration(uint32_t start, uint8_t* buffer, uint32_t length);
    std::vector<uint8_t> getUSBBackendConfiguration(uint32_t start, uint32_t length);

    void setStrobe(int strobe);
    void resetStrobe(int strobe);
    // Writes the count to register 39 and switches strobe 19 off for an odd count, on for an even one.
    void setUFrames(uint32_t count);
    // Meta ids 1000 to 1006 write the value's halves to a register pair, low half first; any other id is a
    // Plugin::ConfigurationPluginException.
    void processMeta(uint32_t id, uint32_t value);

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

private:
    void setSensorControlSize();
    uint8_t readControllerByte(uint8_t registerByte);

    // Guarded by m_mutex; changes only after the bridge accepted it.
    uint32_t m_sensorControlSize = 0;
    Utils::Threading::Mutex m_mutex;
    std::unique_ptr<RegisterMap> m_registerMap;
};

} // namespace Kestravion::IO
