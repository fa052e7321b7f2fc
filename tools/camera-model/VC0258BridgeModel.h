// The camera side of the VC0258 bridge's extension unit: bridge registers, I2C devices behind the
// sensor-control channel, and the firmware and configuration memories behind the DMA channel.
#pragma once

#include "camera-model/BridgeModel.h"
#include "camera-model/RegisterFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace Kestravion::CameraModel {

// Extension unit 4 with four controls, each holding its current bytes: a SET_CUR hands the bridge a request,
// which it carries out at once, leaving the answer in the control for the next GET_CUR.
//   selector 4 (4 bytes), bridge registers: [0x20, address, value] writes a register, [0x00, address, 0]
//     reads it into byte 3;
//   selector 7 (4 bytes), the firmware version, read only;
//   selector 16 (9 bytes), sensor control: an I2C transfer with one register-address byte, byte 0 the I2C
//     address times two (plus one for a write), byte 2 the data bytes (1 or 2) and the byte order in bits
//     4-5, byte 3 the register, bytes 6-7 the data (little-endian; a read leaves the answer there);
//   selector 24 (36 bytes), DMA: [0x50, address, n] reads n bytes (1 to 32) of the memory that register
//     0x8112 selects (0 firmware, 1 configuration) into bytes 4 on; the 16-bit address counter wraps.
// The bridge takes a sensor-control frame only while register 0x8102 holds its size (9) and a DMA frame only
// while register 0x810F holds 36. Refusals: an unknown control (ENOENT); a SET_CUR of the firmware version,
// a frame the bridge is not set up for or a malformed request (EIO).
//
// The model reads the frames on its own, without the chip classes' constants, so that it checks their
// encoding rather than repeating it.
//
// Threads: as BridgeModel; every accessor takes the model's mutex.
class VC0258BridgeModel : public BridgeModel
{
public:
    static constexpr unsigned int unit = 4;
    static constexpr std::size_t memorySize = 0x10000;
    // The controller answers I2C writes at 0x21 and reads at 0x23; the DAC sits at 0x60.
    static constexpr uint8_t controllerWriteAddress = 0x21;
    static constexpr uint8_t controllerReadAddress = 0x23;
    static constexpr uint8_t dacAddress = 0x60;

    enum class Memory
    {
        Firmware,
        Configuration,
    };

    VC0258BridgeModel();
    ~VC0258BridgeModel() override;

    // The bridge's own registers (8 bits each).
    uint8_t bridgeRegister(uint16_t address) const;
    void setBridgeRegister(uint16_t address, uint8_t value);
    std::vector<RegisterFile::Write> bridgeRegisterWrites() const;

    // The 16-bit registers of the I2C device at a 7-bit address; 0x21 and 0x23 are the one controller.
    uint16_t deviceRegister(uint8_t deviceAddress, uint8_t registerAddress) const;
    void setDeviceRegister(uint8_t deviceAddress, uint8_t registerAddress, uint16_t value);
    std::vector<RegisterFile::Write> deviceRegisterWrites(uint8_t deviceAddress) const;

    void setFirmwareVersion(uint32_t version);

    // Bytes of a memory, at addresses that wrap at 16 bits.
    void fillMemory(Memory memory, uint16_t address, std::span<const uint8_t> bytes);
    std::vector<uint8_t> memoryBytes(Memory memory, uint16_t address, std::size_t count) const;

protected:
    void receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> answer(unsigned int unit, unsigned int selector, std::size_t size) override;
    uint16_t length(unsigned int unit, unsigned int selector) const override;

private:
    void bridgeRegisterRequest(std::vector<uint8_t>& frame);
    void sensorControlRequest(std::vector<uint8_t>& frame);
    void dmaRequest(std::vector<uint8_t>& frame);
    RegisterFile& device(uint8_t deviceAddress);
    const RegisterFile* findDevice(uint8_t deviceAddress) const;
    std::vector<uint8_t>& memory(Memory memory);

    // Guarded by the model's mutex.
    RegisterFile m_bridgeRegisters;
    std::map<uint8_t, RegisterFile> m_devices;
    std::vector<uint8_t> m_firmware;
    std::vector<uint8_t> m_configuration;
    // The current bytes of each control, by selector.
    std::map<unsigned int, std::vector<uint8_t>> m_controls;
};

} // namespace Kestravion::CameraModel
