// The camera side of the OV0570 bridge's extension unit: control information, device table, registers of
// each device and the 64 KiB EEPROM.
#pragma once

#include "camera-model/BridgeModel.h"
#include "camera-model/RegisterFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Kestravion::CameraModel {

// Everything travels on extension unit 6:
// - selector 1, control information (GET_CUR only): a 16-byte header with device 0, then 4 bytes for each
//   further device of the table;
// - selector 2, 7-byte register frames: byte 0 = device index (bits 3-0), address width code (bits 6-5),
//   data width (bit 4), read flag (bit 7); address bits 0-15 in bytes 1-2 and 16-31 in bytes 5-6; value in
//   bytes 3-4. A SET_CUR with the read flag clear writes the register; with the flag set it asks for the
//   register, which the next GET_CUR answers in bytes 3-4 of the echoed frame;
// - selector 3, 33-byte EEPROM frames: byte 0 a control code (1 range, 2 and 3 read start, 5 read end,
//   6 write start, 7 data, 9 write end). Data frames carry up to 32 bytes from byte 1, as many as the range
//   still holds. A GET_CUR while reading gives the next bytes of the range from byte 1; otherwise it answers
//   the query: bytes 0-1 the range start, bytes 2-3 the writable size from there (the last writable address
//   minus the start).
// Refusals: an unknown selector (ENOENT), a device index outside the table, a register frame of the wrong
// size, an EEPROM code out of place or a write outside the range or the writable area (EIO).
class OV0570BridgeModel : public BridgeModel
{
public:
    static constexpr unsigned int unit = 6;
    static constexpr unsigned int controlInformationSelector = 1;
    static constexpr unsigned int registerSelector = 2;
    static constexpr unsigned int eepromSelector = 3;
    static constexpr std::size_t registerFrameSize = 7;
    static constexpr std::size_t eepromFrameSize = 33;
    static constexpr std::size_t eepromSize = 0x10000;

    // One entry of the device table, as the control information describes it.
    struct Device
    {
        // 0 one byte of register address, 1 two, 2 three, 3 four.
        uint8_t addressWidth = 0;
        // 0 one byte of data, otherwise two.
        uint8_t dataWidth = 0;
        bool flag = false;
        uint16_t deviceAddress = 0;
        // Not sent for device 0.
        uint8_t extra = 0;
    };

    // The fields of the header that the host keeps without interpreting them.
    struct Header
    {
        uint8_t header = 0x01;
        std::array<uint8_t, 4> firmwareVersion{1, 2, 3, 4};
        std::array<uint16_t, 3> words{0x0570, 0x0100, 0x0200};
    };

    // A camera with the USB back end (device 0, 16-bit addresses and data), the TOF controller at 0x21
    // (16-bit addresses and data) and the RGB sensor at 0x9711 (8-bit addresses and data).
    OV0570BridgeModel();
    // devices[0] is the USB back end; the table must hold it.
    OV0570BridgeModel(Header header, std::vector<Device> devices);
    ~OV0570BridgeModel() override;

    // The control information as the camera sends it.
    std::vector<uint8_t> controlInformation() const;
    // Replaces the control information the camera sends (for replies that do not match the table).
    void setControlInformation(std::vector<uint8_t> bytes);
    // What GET_LEN answers for the control information instead of its size.
    void reportControlInformationLength(std::optional<uint16_t> length);

    // The registers of the device at index in the table.
    std::vector<RegisterFile::Write> registerWrites(std::size_t device) const;
    uint32_t registerValue(std::size_t device, uint32_t address) const;
    void setRegister(std::size_t device, uint32_t address, uint32_t value);
    void queueRegisterReads(std::size_t device, uint32_t address, std::vector<uint32_t> values);
    int registerReads(std::size_t device, uint32_t address) const;

    // The EEPROM's bytes; a range past its end is cut.
    std::vector<uint8_t> eeprom(uint32_t start, std::size_t length) const;
    void loadEEPROM(uint32_t start, const std::vector<uint8_t>& bytes);
    // The last address the host may write (0xFFFF by default); the query answers the size from the range
    // start to there.
    void setLastWritableAddress(uint16_t address);

protected:
    void receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> answer(unsigned int unit, unsigned int selector, std::size_t size) override;
    uint16_t length(unsigned int unit, unsigned int selector) const override;

private:
    enum class EEPROMState
    {
        Idle,
        ReadPrepared,
        Reading,
        Writing,
    };

    // A register read the host asked for and the next GET_CUR answers.
    struct PendingRead
    {
        std::array<uint8_t, registerFrameSize> frame{};
        uint32_t value = 0;
    };

    void receiveRegisterFrame(std::span<const uint8_t> bytes);
    void receiveEEPROMFrame(std::span<const uint8_t> bytes);
    std::vector<uint8_t> answerEEPROM(std::size_t size);
    RegisterFile& registers(std::size_t device);
    const RegisterFile& registers(std::size_t device) const;

    Header m_header;
    std::vector<Device> m_devices;
    std::vector<RegisterFile> m_registers;
    std::optional<std::vector<uint8_t>> m_controlInformation;
    std::optional<uint16_t> m_reportedLength;
    std::optional<PendingRead> m_pendingRead;

    std::vector<uint8_t> m_eeprom;
    uint16_t m_lastWritable = 0xFFFF;
    EEPROMState m_eepromState = EEPROMState::Idle;
    uint16_t m_rangeStart = 0;
    uint16_t m_rangeEnd = 0;
    // The next EEPROM address the range reads or writes; may run one past the range.
    uint32_t m_cursor = 0;
};

} // namespace Kestravion::CameraModel
