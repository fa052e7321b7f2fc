// The camera side of the VC0258 bridge's extension unit: I2C devices behind the sensor-control channel, and
// the firmware and configuration memories behind the DMA channel.
#pragma once

#include "camera-model/RegisterFile.h"
#include "camera-model/VCBridgeModel.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace Kestravion::CameraModel {

// Besides the bridge registers (selector 4) and the firmware version (selector 7) of VCBridgeModel:
//   selector 16 (9 bytes), sensor control: an I2C transfer with one register-address byte, byte 0 the I2C
//     address times two (plus one for a write), byte 2 the data bytes (1 or 2) and the byte order in bits
//     4-5, byte 3 the register, bytes 6-7 the data (little-endian; a read leaves the answer there);
//   selector 24 (36 bytes), DMA: [0x50, address, n] reads n bytes (1 to 32) of the memory that register
//     0x8112 selects (0 firmware, 1 configuration) into bytes 4 on; the 16-bit address counter wraps.
// The bridge takes a sensor-control frame only while register 0x8102 holds its size (9) and a DMA frame only
// while register 0x810F holds 36. Refusals as VCBridgeModel's, and a frame the bridge is not set up for or a
// malformed request (EIO).
//
// The model reads the frames on its own, without the chip classes' constants, so that it checks their
// encoding rather than repeating it.
//
// Threads: as BridgeModel; every accessor takes the model's mutex.
class VC0258BridgeModel : public VCBridgeModel
{
public:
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

    // The 16-bit registers of the I2C device at a 7-bit address; 0x21 and 0x23 are the one controller.
    uint16_t deviceRegister(uint8_t deviceAddress, uint8_t registerAddress) const;
    void setDeviceRegister(uint8_t deviceAddress, uint8_t registerAddress, uint16_t value);
    std::vector<RegisterFile::Write> deviceRegisterWrites(uint8_t deviceAddress) const;

    // Bytes of a memory, at addresses that wrap at 16 bits.
    void fillMemory(Memory memory, uint16_t address, std::span<const uint8_t> bytes);
    std::vector<uint8_t> memoryBytes(Memory memory, uint16_t address, std::size_t count) const;

protected:
    void request(unsigned int selector, std::vector<uint8_t>& frame) override;

    // For a whole-camera model's hooks: the registers of the device at a 7-bit address (0x23 is 0x21's);
    // guarded by the model's mutex.
    RegisterFile& deviceRegisterFile(uint8_t deviceAddress) { return device(deviceAddress); }

private:
    void sensorControlRequest(std::vector<uint8_t>& frame);
    void dmaRequest(std::vector<uint8_t>& frame);
    RegisterFile& device(uint8_t deviceAddress);
    const RegisterFile* findDevice(uint8_t deviceAddress) const;
    std::vector<uint8_t>& memory(Memory memory);

    // Guarded by the model's mutex.
    std::map<uint8_t, RegisterFile> m_devices;
    std::vector<uint8_t> m_firmware;
    std::vector<uint8_t> m_configuration;
};

} // namespace Kestravion::CameraModel
