// The base of the VC0258 and VC0345 bridge models: the controls, bridge registers and firmware version the
// two bridges share.
#pragma once

#include "camera-model/BridgeModel.h"
#include "camera-model/RegisterFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace Kestravion::CameraModel {

// Extension unit 4, each control holding its current bytes: a SET_CUR hands the bridge a request, which it
// carries out at once, leaving the answer in the control for the next GET_CUR. Both bridges have
//   selector 4 (4 bytes), bridge registers: [0x20, address, value] writes a register, [0x00, address, 0]
//     reads it into byte 3;
//   selector 7 (4 bytes), the firmware version, read only;
// and take a frame to the controller only while bridge register 0x8102 holds its size. Refusals: an unknown
// control (ENOENT); a SET_CUR of a read-only control or a malformed bridge register request (EIO). The
// subclass adds its own controls.
//
// Threads: as BridgeModel; every accessor takes the model's mutex.
class VCBridgeModel : public BridgeModel
{
public:
    static constexpr unsigned int unit = 4;

    // One control of unit 4; the bridge register and firmware version controls are among them.
    struct Control
    {
        unsigned int selector;
        uint16_t length;
        bool writable;
    };

    ~VCBridgeModel() override;

    // The bridge's own registers (8 bits each).
    uint8_t bridgeRegister(uint16_t address) const;
    void setBridgeRegister(uint16_t address, uint8_t value);
    std::vector<RegisterFile::Write> bridgeRegisterWrites() const;

    void setFirmwareVersion(uint32_t version);

protected:
    // controls is the subclass's table, which outlives the model.
    explicit VCBridgeModel(std::span<const Control> controls);

    void receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes) final;
    std::vector<uint8_t> answer(unsigned int unit, unsigned int selector, std::size_t size) final;
    uint16_t length(unsigned int unit, unsigned int selector) const final;

    // A request to one of the subclass's own writable controls; the frame has the control's length and
    // keeps what the request leaves in it as the answer.
    virtual void request(unsigned int selector, std::vector<uint8_t>& frame) = 0;

    // Refuses (EIO) a controller frame while register 0x8102 does not hold its size.
    void requireSensorControlSize(const std::vector<uint8_t>& frame) const;
    const RegisterFile& bridgeRegisters() const { return m_bridgeRegisters; }
    // For a whole-camera model's hooks; guarded by the model's mutex.
    RegisterFile& bridgeRegisterFile() { return m_bridgeRegisters; }
    // The little-endian 16 bits at offset.
    static uint16_t address16(const std::vector<uint8_t>& frame, std::size_t offset);

private:
    const Control* findControl(unsigned int unit, unsigned int selector) const;
    void bridgeRegisterRequest(std::vector<uint8_t>& frame);

    const std::span<const Control> m_controlTable;
    // Guarded by the model's mutex.
    RegisterFile m_bridgeRegisters;
    // The current bytes of each control, by selector.
    std::map<unsigned int, std::vector<uint8_t>> m_controls;
};

} // namespace Kestravion::CameraModel
