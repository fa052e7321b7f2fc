// The camera side of the VC0345 bridge's extension unit: the ROM and the time-of-flight controller's
// registers.
#pragma once

#include "camera-model/RegisterFile.h"
#include "camera-model/VCBridgeModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Kestravion::CameraModel {

// Four controls of 4 bytes: besides the bridge registers (selector 4) and the firmware version (selector 7)
// of VCBridgeModel,
//   selector 5, ROM bytes: [0xA1, address, value] writes, [0xA0, address, 0] reads into byte 3;
//   selector 16, controller registers: [0x41, register, value] writes 16 bits; [0x46, register, 0, 0]
//     reads the low byte into byte 3, [0x46, register | 0x80, 0, 0] the high byte.
// The bridge takes a controller frame only while register 0x8102 holds its size (4). Refusals as
// VCBridgeModel's, and a controller frame before the size is set or a malformed request (EIO).
//
// The model reads the frames on its own, without the chip class's constants, so that it checks their
// encoding rather than repeating it.
//
// Threads: as BridgeModel; every accessor takes the model's mutex.
class VC0345BridgeModel : public VCBridgeModel
{
public:
    static constexpr std::size_t romSize = 0x10000;

    VC0345BridgeModel();
    ~VC0345BridgeModel() override;

    // The controller's 16-bit registers: any 8-bit address can be written, only 0 to 127 read back.
    uint16_t controllerRegister(uint8_t address) const;
    void setControllerRegister(uint8_t address, uint16_t value);
    std::vector<RegisterFile::Write> controllerRegisterWrites() const;

    // ROM bytes, at addresses that wrap at 16 bits.
    void fillROM(uint16_t address, std::span<const uint8_t> bytes);
    std::vector<uint8_t> romBytes(uint16_t address, std::size_t count) const;

protected:
    void request(unsigned int selector, std::vector<uint8_t>& frame) override;

    // For a whole-camera model's hooks; guarded by the model's mutex.
    RegisterFile& controllerRegisterFile() { return m_controller; }

private:
    void romRequest(std::vector<uint8_t>& frame);
    void controllerRequest(std::vector<uint8_t>& frame);

    // Guarded by the model's mutex.
    RegisterFile m_controller;
    std::vector<uint8_t> m_rom;
    // The register and value of the last low-byte read, which the high-byte read completes.
    std::optional<std::pair<uint8_t, uint32_t>> m_lastRead;
};

} // namespace Kestravion::CameraModel
