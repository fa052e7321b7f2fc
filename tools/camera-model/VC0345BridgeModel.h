// The camera side of the VC0345 bridge's extension unit: bridge registers, the ROM and the time-of-flight
// controller's registers.
#pragma once

#include "camera-model/BridgeModel.h"
#include "camera-model/RegisterFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace Kestravion::CameraModel {

// Extension unit 4 with four controls of 4 bytes, each holding its current bytes: a SET_CUR hands the bridge
// a request, which it carries out at once, leaving the answer in the control for the next GET_CUR.
//   selector 4, bridge registers: [0x20, address, value] writes, [0x00, address, 0] reads into byte 3;
//   selector 5, ROM bytes: [0xA1, address, value] writes, [0xA0, address, 0] reads into byte 3;
//   selector 7, the firmware version, read only;
//   selector 16, controller registers: [0x41, register, value] writes 16 bits; [0x46, register, 0, 0]
//     reads the low byte into byte 3, [0x46, register | 0x80, 0, 0] the high byte.
// The bridge takes a controller frame only while register 0x8102 holds its size (4). Refusals: an unknown
// control (ENOENT); a SET_CUR of the firmware version, a controller frame before the size is set or a
// malformed request (EIO).
//
// The model reads the frames on its own, without the chip class's constants, so that it checks their
// encoding rather than repeating it.
//
// Threads: as BridgeModel; every accessor takes the model's mutex.
class VC0345BridgeModel : public BridgeModel
{
public:
    static constexpr unsigned int unit = 4;
    static constexpr std::size_t romSize = 0x10000;

    VC0345BridgeModel();
    ~VC0345BridgeModel() override;

    // The bridge's own registers (8 bits each).
    uint8_t bridgeRegister(uint16_t address) const;
    void setBridgeRegister(uint16_t address, uint8_t value);
    std::vector<RegisterFile::Write> bridgeRegisterWrites() const;

    // The controller's 16-bit registers: any 8-bit address can be written, only 0 to 127 read back.
    uint16_t controllerRegister(uint8_t address) const;
    void setControllerRegister(uint8_t address, uint16_t value);
    std::vector<RegisterFile::Write> controllerRegisterWrites() const;

    void setFirmwareVersion(uint32_t version);

    // ROM bytes, at addresses that wrap at 16 bits.
    void fillROM(uint16_t address, std::span<const uint8_t> bytes);
    std::vector<uint8_t> romBytes(uint16_t address, std::size_t count) const;

protected:
    void receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> answer(unsigned int unit, unsigned int selector, std::size_t size) override;
    uint16_t length(unsigned int unit, unsigned int selector) const override;

private:
    void bridgeRegisterRequest(std::vector<uint8_t>& frame);
    void romRequest(std::vector<uint8_t>& frame);
    void controllerRequest(std::vector<uint8_t>& frame);

    // Guarded by the model's mutex.
    RegisterFile m_bridgeRegisters;
    RegisterFile m_controller;
    std::vector<uint8_t> m_rom;
    // The current bytes of each control, by selector.
    std::map<unsigned int, std::vector<uint8_t>> m_controls;
};

} // namespace Kestravion::CameraModel
