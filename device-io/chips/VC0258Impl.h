// Chip access for cameras whose USB bridge is the VC0258: I2C to the controller and the DAC, DMA reads of the
// bridge memories, over extension unit 4.
#pragma once

#include "device-io/chips/VCBridge.h"

#include <cstdint>
#include <memory>

namespace Kestravion::IO {

// Besides the bridge registers and the firmware version of VCBridge, every frame on extension unit 4,
// multi-byte numbers little-endian:
//   selector 16, 9 bytes: an I2C transfer to a device behind the bridge (the time-of-flight controller is
//     written at 0x21 and read at 0x23, the DAC sits at 0x60);
//   selector 24, 36 bytes: a DMA read of up to 32 bytes of the firmware or configuration memory.
// The bridge's frame sizes and byte order are set through its registers 0x8102, 0x810F and 0xB439 before
// the frames that need them, and written again only when they change.
//
// Threads: as VCBridge. The chip mutex also guards the cached DMA size and byte order, the register-29
// toggle and the register map's strobe cache.
class VC0258Impl : public VCBridge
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

    // The next write to controller register 29 carries toggle 1 again.
    void reset();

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

    // A write pauses 5 ms first; a write to register 29 (the ADC control) carries the toggle bit in bit 0,
    // which alternates. The controller firmware version is register 33.
    void setTOFControllerRegister(uint32_t address, uint32_t value) override;
    uint16_t getTOFControllerRegister(uint32_t address) override;

    // Writes 0x8000 | (value & 0x7FF) << 1 to the four DAC registers, 50 ms apart.
    void configureDAC(uint32_t value);
    void writeADCValue(uint8_t channel, uint8_t value);
    // Accepts the modulation frequencies 0x1E1E and 0x0A0A (Plugin::ConfigurationPluginException otherwise).
    void setModFreq(uint32_t value);
    // Meta ids 1000 to 1003 write the value's halves to a register pair, 1004 sets the modulation
    // frequency. The u-frames are register 18 and strobe 9.
    void processMeta(uint32_t id, uint32_t value) override;
    // Sets or clears the strobe's bits in the register map's cache and writes the cached register.
    void setStrobe(int strobe) override;
    void resetStrobe(int strobe) override;

    // One DMA read of 1 to 32 bytes (Plugin::IOPluginException "invalid DMA length" otherwise) from the
    // memory register 0x8112 selects.
    void getDMAData(uint16_t address, uint8_t* buffer, unsigned int length);

    // The plain operations above, under the chip mutex.
    void setI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value, uint8_t addressBytes,
                      uint8_t dataBytes, bool byteOrder);
    uint32_t getI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes,
                          uint8_t dataBytes, bool byteOrder);

protected:
    // Prefixes: 1 a controller register; 2 configureDAC(value); 3 writeADCValue(address, value); 4, 5 set or
    // clear the value's bits in the strobe cache and write the cached register; 0 and 6 and above nothing.
    void processUVCCommand(const UVCCommandRequest& command) override;
    // Memory reads in DMA reads of 32 bytes.
    void readFirmware(uint32_t start, uint8_t* buffer, uint32_t length) override;
    void readConfiguration(uint32_t start, uint8_t* buffer, uint32_t length) override;

private:
    void setDMAControlSize();
    void setLastByteOrder(int byteOrder);
    void transferSensorControl(uint8_t* frame, bool read);
    void readMemory(Memory memory, uint32_t start, uint8_t* buffer, uint32_t length);
    void writeStrobe(RegisterMap::StrobeWrite write);

    // Guarded by the chip mutex; each cached setting changes only after the bridge accepted it.
    uint32_t m_dmaControlSize = 0;
    int m_lastByteOrder = -1;
    uint8_t m_register29Toggle = 1;
};

} // namespace Kestravion::IO
