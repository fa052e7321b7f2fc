// The OV0570 bridge model: device table, register frames and the EEPROM protocol of extension unit 6.
#include "camera-model/OV0570BridgeModel.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace Kestravion::CameraModel {
namespace {

// Plays the camera's end of the extension unit: SET_CUR frames enter through receive, GET_CUR
// replies leave through answer, and length gives the size of each control. Register and EEPROM
// reads take two steps, so state is kept between calls: a pending register read, and for the
// EEPROM a range, a cursor and a transfer state. Register frames go to one register file per
// device of the table, at the same index. The public accessors let a test prepare or inspect the
// same state under guard(). Refused requests end in an exception that carries the errno value.
constexpr std::size_t headerSize = 16;
constexpr std::size_t entrySize = 4;
constexpr std::size_t eepromBlock = 32;

enum EEPROMCode : uint8_t
{
    EEPROM_RANGE = 1,
    EEPROM_READ_PREPARE = 2,
    EEPROM_READ_START = 3,
    EEPROM_READ_END = 5,
    EEPROM_WRITE_START = 6,
    EEPROM_DATA = 7,
    EEPROM_WRITE_END = 9,
};

// Address width in bits 7-6, data width in bits 5-4, the flag in bit 0: widths 1 and 1 with the
// flag set give 0x51.
uint8_t descriptorByte(const OV0570BridgeModel::Device& device)
{
    return static_cast<uint8_t>((device.addressWidth & 3) << 6 | (device.dataWidth & 3) << 4 |
                                (device.flag ? 1 : 0));
}

uint32_t addressMask(unsigned int widthCode)
{
    // Code 1 gives 0xFFFF. Four bytes are handled apart because shifting a 32-bit value by 32 is
    // undefined.
    return widthCode >= 3 ? 0xFFFFFFFFu : (1u << (8 * (widthCode + 1))) - 1;
}

// Being noreturn, it can end a switch branch in functions that must return a value.
[[noreturn]] void refuse(int error, const std::string& why)
{
    throw BridgeModelError(error, why);
}

} // namespace

OV0570BridgeModel::OV0570BridgeModel()
    : OV0570BridgeModel(Header{}, {Device{1, 1, false, 0x0000, 0xFF}, Device{1, 1, true, 0x0021, 0x00},
                                   Device{0, 0, true, 0x9711, 0x01}})
{}

// m_registers takes its size from m_devices, which is declared, and so initialised, before it; the
// parameter has been moved from by then.
OV0570BridgeModel::OV0570BridgeModel(Header header, std::vector<Device> devices)
    : m_header(header)
    , m_devices(std::move(devices))
    , m_registers(m_devices.size())
    , m_eeprom(eepromSize, 0xFF)
{
    // The table needs device 0 for the header, and the count of further devices must fit one byte,
    // hence at most 256.
    if (m_devices.empty() || m_devices.size() > 256)
        throw std::invalid_argument("an OV0570 device table holds 1 to 256 devices");
}

OV0570BridgeModel::~OV0570BridgeModel() = default;

std::vector<uint8_t> OV0570BridgeModel::controlInformation() const
{
    const auto lock = guard();
    if (m_controlInformation)
        return *m_controlInformation;
    // Device 0 sits in the header, so three devices make 16 + 4 x 2 = 24 bytes. Bytes not assigned
    // below, such as byte 7, stay 0.
    std::vector<uint8_t> bytes(headerSize + entrySize * (m_devices.size() - 1), 0);
    bytes[0] = m_header.header;
    std::copy(m_header.firmwareVersion.begin(), m_header.firmwareVersion.end(), bytes.begin() + 1);
    const std::size_t wordOffsets[3] = {5, 8, 10};
    for (std::size_t word = 0; word < 3; ++word) {
        bytes[wordOffsets[word]] = static_cast<uint8_t>(m_header.words[word] & 0xFF);
        bytes[wordOffsets[word] + 1] = static_cast<uint8_t>(m_header.words[word] >> 8);
    }
    bytes[12] = descriptorByte(m_devices[0]);
    // Device 0's address goes low byte first, those of the further entries high byte first: 0x0021
    // in an entry is sent as 00 21.
    bytes[13] = static_cast<uint8_t>(m_devices[0].deviceAddress & 0xFF);
    bytes[14] = static_cast<uint8_t>(m_devices[0].deviceAddress >> 8);
    bytes[15] = static_cast<uint8_t>(m_devices.size() - 1);
    for (std::size_t index = 1; index < m_devices.size(); ++index) {
        uint8_t* entry = &bytes[headerSize + entrySize * (index - 1)];
        entry[0] = descriptorByte(m_devices[index]);
        entry[1] = static_cast<uint8_t>(m_devices[index].deviceAddress >> 8);
        entry[2] = static_cast<uint8_t>(m_devices[index].deviceAddress & 0xFF);
        entry[3] = m_devices[index].extra;
    }
    return bytes;
}

// The bytes are sent as given, without a check against the table, and GET_LEN follows their size
// unless a length is set apart. The device table that register frames use does not change.
void OV0570BridgeModel::setControlInformation(std::vector<uint8_t> bytes)
{
    const auto lock = guard();
    m_controlInformation = std::move(bytes);
}

// An empty optional goes back to the real size. Only the answer to GET_LEN changes, not the bytes
// sent.
void OV0570BridgeModel::reportControlInformationLength(std::optional<uint16_t> length)
{
    const auto lock = guard();
    m_reportedLength = length;
}

std::vector<RegisterFile::Write> OV0570BridgeModel::registerWrites(std::size_t device) const
{
    const auto lock = guard();
    return registers(device).writes();
}

uint32_t OV0570BridgeModel::registerValue(std::size_t device, uint32_t address) const
{
    const auto lock = guard();
    return registers(device).value(address);
}

void OV0570BridgeModel::setRegister(std::size_t device, uint32_t address, uint32_t value)
{
    const auto lock = guard();
    registers(device).set(address, value);
}

void OV0570BridgeModel::queueRegisterReads(std::size_t device, uint32_t address, std::vector<uint32_t> values)
{
    const auto lock = guard();
    registers(device).queueReads(address, std::move(values));
}

int OV0570BridgeModel::registerReads(std::size_t device, uint32_t address) const
{
    const auto lock = guard();
    return registers(device).reads(address);
}

std::vector<uint8_t> OV0570BridgeModel::eeprom(uint32_t start, std::size_t length) const
{
    const auto lock = guard();
    // Checked first, as the subtraction below would wrap for a start past the end.
    if (start >= eepromSize)
        return {};
    const std::size_t count = std::min<std::size_t>(length, eepromSize - start);
    return {m_eeprom.begin() + start, m_eeprom.begin() + start + count};
}

void OV0570BridgeModel::loadEEPROM(uint32_t start, const std::vector<uint8_t>& bytes)
{
    const auto lock = guard();
    // Comparing with the room left avoids an overflowing sum. Contents that do not fit throw
    // before a byte is copied; a start right at the end is accepted with no bytes.
    if (start > eepromSize || bytes.size() > eepromSize - start)
        throw std::out_of_range("EEPROM contents past its end");
    std::copy(bytes.begin(), bytes.end(), m_eeprom.begin() + start);
}

void OV0570BridgeModel::setLastWritableAddress(uint16_t address)
{
    const auto lock = guard();
    m_lastWritable = address;
}

void OV0570BridgeModel::receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    // The parameter hides the class constant of the same name, hence the qualified name here and
    // in the two methods below.
    if (unit != OV0570BridgeModel::unit)
        refuse(ENOENT, "no such extension unit");
    switch (selector) {
    case registerSelector:
        return receiveRegisterFrame(bytes);
    case eepromSelector:
        return receiveEEPROMFrame(bytes);
    case controlInformationSelector:
        refuse(EIO, "the control information is read only");
    default:
        refuse(ENOENT, "no such control");
    }
}

std::vector<uint8_t> OV0570BridgeModel::answer(unsigned int unit, unsigned int selector, std::size_t size)
{
    if (unit != OV0570BridgeModel::unit)
        refuse(ENOENT, "no such extension unit");
    std::vector<uint8_t> reply;
    switch (selector) {
    case controlInformationSelector:
        reply = controlInformation();
        break;
    case registerSelector:
        // A pending read is answered once: without a new request the next GET_CUR gets only zeros.
        // Apart from the value, the request is echoed, so the host can tell which register the
        // reply belongs to.
        if (m_pendingRead) {
            reply.assign(m_pendingRead->frame.begin(), m_pendingRead->frame.end());
            reply[3] = static_cast<uint8_t>(m_pendingRead->value & 0xFF);
            reply[4] = static_cast<uint8_t>(m_pendingRead->value >> 8 & 0xFF);
            m_pendingRead.reset();
        }
        break;
    case eepromSelector:
        reply = answerEEPROM(size);
        break;
    default:
        refuse(ENOENT, "no such control");
    }
    // The reply takes the size asked for: a longer one is cut, a shorter one filled with zeros.
    reply.resize(size, 0);
    return reply;
}

uint16_t OV0570BridgeModel::length(unsigned int unit, unsigned int selector) const
{
    if (unit != OV0570BridgeModel::unit)
        refuse(ENOENT, "no such extension unit");
    switch (selector) {
    case controlInformationSelector:
        return m_reportedLength ? *m_reportedLength : static_cast<uint16_t>(controlInformation().size());
    case registerSelector:
        return registerFrameSize;
    case eepromSelector:
        return eepromFrameSize;
    default:
        refuse(ENOENT, "no such control");
    }
}

// The widths come from the frame itself, not from the device table. Byte 0 = 0xB1 reads (bit 7)
// device 1 with a two-byte address (code 1) and wide data (bit 4). The four index bits reach
// devices 0 to 15 only.
void OV0570BridgeModel::receiveRegisterFrame(std::span<const uint8_t> bytes)
{
    if (bytes.size() != registerFrameSize)
        refuse(EIO, "a register frame has 7 bytes");
    const std::size_t index = bytes[0] & 0x0F;
    if (index >= m_devices.size())
        refuse(EIO, "no device at that index");
    const unsigned int addressWidth = bytes[0] >> 5 & 3;
    const bool wideData = (bytes[0] & 0x10) != 0;
    // Byte 6 is widened before its shift, as a promoted int would be shifted into its sign bit.
    // The mask then drops address bytes beyond the frame's width, whatever the host left in them.
    const uint32_t address =
            (bytes[1] | bytes[2] << 8 | bytes[5] << 16 | static_cast<uint32_t>(bytes[6]) << 24) &
            addressMask(addressWidth);
    RegisterFile& file = m_registers[index];
    if ((bytes[0] & 0x80) != 0) {
        PendingRead read;
        std::copy(bytes.begin(), bytes.end(), read.frame.begin());
        // The register is read at the request, not at the GET_CUR, so later changes do not show in
        // the reply. A second request replaces one not yet answered.
        read.value = file.read(address) & (wideData ? 0xFFFF : 0xFF);
        m_pendingRead = read;
        return;
    }
    const uint32_t value = (bytes[3] | bytes[4] << 8) & (wideData ? 0xFFFF : 0xFF);
    file.write(address, value);
}

// A read runs as range, prepare, start, GET_CURs, end; a write as range, start, data frames, end.
// A refusal throws before the state, the cursor or the memory changes, so the transfer can go on
// after it.
void OV0570BridgeModel::receiveEEPROMFrame(std::span<const uint8_t> bytes)
{
    if (bytes.size() != eepromFrameSize)
        refuse(EIO, "an EEPROM frame has 33 bytes");
    switch (bytes[0]) {
    case EEPROM_RANGE:
        // Both ends are inclusive. A new range also ends a transfer in progress, so it has to come
        // before the prepare or the write start.
        m_rangeStart = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
        m_rangeEnd = static_cast<uint16_t>(bytes[3] | bytes[4] << 8);
        m_cursor = m_rangeStart;
        m_eepromState = EEPROMState::Idle;
        return;
    case EEPROM_READ_PREPARE:
        m_eepromState = EEPROMState::ReadPrepared;
        return;
    case EEPROM_READ_START:
        if (m_eepromState != EEPROMState::ReadPrepared)
            refuse(EIO, "read start without preparation");
        m_eepromState = EEPROMState::Reading;
        m_cursor = m_rangeStart;
        return;
    case EEPROM_READ_END:
        m_eepromState = EEPROMState::Idle;
        return;
    case EEPROM_WRITE_START:
        m_eepromState = EEPROMState::Writing;
        // Starting again without a new range writes the same range from its beginning.
        m_cursor = m_rangeStart;
        return;
    case EEPROM_DATA: {
        if (m_eepromState != EEPROMState::Writing)
            refuse(EIO, "data outside a write");
        if (m_cursor > m_rangeEnd)
            refuse(EIO, "data past the range");
        // For the range 0x0100 to 0x0127 the first frame stores 32 bytes, the second the last 8,
        // and a third is refused with the cursor at 0x0128. Bytes of a frame beyond the count are
        // ignored.
        const std::size_t count = std::min<std::size_t>(eepromBlock, m_rangeEnd - m_cursor + 1);
        // Tests the block's last address: a block that only partly crosses the limit is refused
        // whole.
        if (m_cursor + count - 1 > m_lastWritable)
            refuse(EIO, "write past the writable area");
        std::copy(bytes.begin() + 1, bytes.begin() + 1 + count, m_eeprom.begin() + m_cursor);
        // The cursor is wider than 16 bits so that a range ending at 0xFFFF leaves it at 0x10000,
        // past the end, instead of wrapping to 0.
        m_cursor += count;
        return;
    }
    case EEPROM_WRITE_END:
        m_eepromState = EEPROMState::Idle;
        return;
    default:
        refuse(EIO, "unknown EEPROM code");
    }
}

std::vector<uint8_t> OV0570BridgeModel::answerEEPROM(std::size_t size)
{
    // At least a full frame, so the fixed offsets below fit however small the request is; answer
    // cuts the reply to size afterwards.
    std::vector<uint8_t> reply(std::max(size, eepromFrameSize), 0);
    if (m_eepromState == EEPROMState::Reading) {
        reply[0] = EEPROM_READ_START;
        // Each GET_CUR moves the cursor on. Once the range is used up, or if its end lies before
        // its start, the reply still carries the read code, followed by zeros.
        if (m_cursor <= m_rangeEnd) {
            const std::size_t count = std::min<std::size_t>(eepromBlock, m_rangeEnd - m_cursor + 1);
            std::copy(m_eeprom.begin() + m_cursor, m_eeprom.begin() + m_cursor + count, reply.begin() + 1);
            m_cursor += count;
        }
        return reply;
    }
    // The difference of the two addresses, not a byte count: start 0 with the last address 0xFFFF
    // gives 0xFFFF, which still fits two bytes. A start above the last writable address gives 0
    // instead of wrapping.
    const uint16_t writable = m_lastWritable >= m_rangeStart ? m_lastWritable - m_rangeStart : 0;
    reply[0] = static_cast<uint8_t>(m_rangeStart & 0xFF);
    reply[1] = static_cast<uint8_t>(m_rangeStart >> 8);
    reply[2] = static_cast<uint8_t>(writable & 0xFF);
    reply[3] = static_cast<uint8_t>(writable >> 8);
    return reply;
}

// An index outside the table is a mistake of the calling test here, so it throws out_of_range
// rather than the refusal a host's frame gets.
RegisterFile& OV0570BridgeModel::registers(std::size_t device)
{
    if (device >= m_registers.size())
        throw std::out_of_range("no device at that index");
    return m_registers[device];
}

const RegisterFile& OV0570BridgeModel::registers(std::size_t device) const
{
    if (device >= m_registers.size())
        throw std::out_of_range("no device at that index");
    return m_registers[device];
}

} // namespace Kestravion::CameraModel
