// Chip access for cameras whose USB bridge is the VC0345: the bridge ROM byte by byte and the time-of-flight
// controller, in 4-byte frames on extension unit 4.
#pragma once

#include "device-io/chips/VCBridge.h"

#include <cstdint>
#include <memory>

namespace Kestravion::IO {

// Besides the bridge registers and the firmware version of VCBridge, every frame is 4 bytes on extension
// unit 4, addresses little-endian:
//   selector 5: one ROM byte, [0xA1, address, value] written, [0xA0, address, 0] read back with the value in
//     byte 3;
//   selector 16: controller register, [0x41, register, value] written; read a byte at a time,
//     [0x46, register, 0, 0] for the low byte and [0x46, register | 0x80, 0, 0] for the high byte.
// The bridge's sensor-control frame size (register 0x8102) is set to 4 before the first controller frame.
// Strobes are codes in controller register 13 whose lowest bit switches the strobe on.
//
// Threads: as VCBridge.
class VC0345Impl : public VCBridge
{
public:
    explicit VC0345Impl(std::unique_ptr<RegisterMap> registerMap);
    ~VC0345Impl() override;

    void setROMData8(uint16_t address, uint8_t value);
    uint8_t getROMData8(uint16_t address);

    // The controller firmware version is register 51.
    void setTOFControllerRegister(uint32_t address, uint32_t value) override;
    uint16_t getTOFControllerRegister(uint32_t address) override;

    // The u-frames are register 39 and strobe 19.
    void setStrobe(int strobe) override;
    void resetStrobe(int strobe) override;
    // Meta ids 1000 to 1006 write the value's halves to a register pair, low half first.
    void processMeta(uint32_t id, uint32_t value) override;

protected:
    // Runs after a 5 ms pause. Prefix 1 writes a controller register; 4 and 5 write a strobe code to the
    // addressed register, switched on (code + 1) or off; other prefixes do nothing.
    void processUVCCommand(const UVCCommandRequest& command) override;
    // One ROM frame a byte; firmware and configuration share the ROM.
    void readFirmware(uint32_t start, uint8_t* buffer, uint32_t length) override;
    void readConfiguration(uint32_t start, uint8_t* buffer, uint32_t length) override;

private:
    uint8_t readControllerByte(uint8_t registerByte);
};

} // namespace Kestravion::IO
