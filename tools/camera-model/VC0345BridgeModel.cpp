// The camera side of the VC0345 bridge's extension unit.
#include "camera-model/VC0345BridgeModel.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace Kestravion::CameraModel {
namespace {

// Serves the two controls the bridge adds to its base: a 64 KiB ROM and a file of 16-bit
// controller registers. The base looks up and sizes each frame, then hands it to request(), which
// dispatches on the selector; the handler edits the frame in place, and what it leaves there
// becomes the control's answer. A 16-bit controller read takes two requests, low byte first, tied
// together by m_lastRead. The public accessors lock; the request path takes no lock of its own.
enum Selector : unsigned int
{
    SELECTOR_BRIDGE_REGISTER = 4,
    SELECTOR_ROM = 5,
    SELECTOR_FIRMWARE_VERSION = 7,
    SELECTOR_CONTROLLER_REGISTER = 16,
};

constexpr uint16_t frameSize = 4;
constexpr std::array<VCBridgeModel::Control, 4> controls{{
        {SELECTOR_BRIDGE_REGISTER, frameSize, true},
        {SELECTOR_ROM, frameSize, true},
        {SELECTOR_FIRMWARE_VERSION, frameSize, false},
        {SELECTOR_CONTROLLER_REGISTER, frameSize, true},
}};

// Set in the register byte of a controller read, it asks for the high byte.
constexpr uint8_t highByteFlag = 0x80;

} // namespace

VC0345BridgeModel::VC0345BridgeModel()
    : VCBridgeModel(controls)
    , m_rom(romSize)
{}

VC0345BridgeModel::~VC0345BridgeModel() = default;

uint16_t VC0345BridgeModel::controllerRegister(uint8_t address) const
{
    const auto lock = guard();
    return static_cast<uint16_t>(m_controller.value(address));
}

void VC0345BridgeModel::setControllerRegister(uint8_t address, uint16_t value)
{
    const auto lock = guard();
    m_controller.set(address, value);
}

std::vector<RegisterFile::Write> VC0345BridgeModel::controllerRegisterWrites() const
{
    const auto lock = guard();
    return m_controller.writes();
}

void VC0345BridgeModel::fillROM(uint16_t address, std::span<const uint8_t> bytes)
{
    const auto lock = guard();
    // The sum is formed in std::size_t and then reduced, so the byte after 0xFFFF lands at 0. A
    // span longer than romSize overwrites its own first bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        m_rom[(address + i) % romSize] = bytes[i];
}

std::vector<uint8_t> VC0345BridgeModel::romBytes(uint16_t address, std::size_t count) const
{
    const auto lock = guard();
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = m_rom[(address + i) % romSize];
    return bytes;
}

void VC0345BridgeModel::request(unsigned int selector, std::vector<uint8_t>& frame)
{
    switch (selector) {
    case SELECTOR_ROM:
        romRequest(frame);
        break;
    case SELECTOR_CONTROLLER_REGISTER:
        controllerRequest(frame);
        break;
    // receive() handles selector 4 itself and refuses selector 7 as read only, so neither arrives
    // here.
    default:
        break;
    }
}

void VC0345BridgeModel::romRequest(std::vector<uint8_t>& frame)
{
    switch (frame[0]) {
    case 0xA1:
        // No modulo is needed: a 16-bit address cannot exceed 0xFFFF, the last index of m_rom.
        m_rom[address16(frame, 1)] = frame[3];
        break;
    case 0xA0:
        frame[3] = m_rom[address16(frame, 1)];
        break;
    default:
        throw BridgeModelError(EIO, "unknown ROM command");
    }
}

void VC0345BridgeModel::controllerRequest(std::vector<uint8_t>& frame)
{
    // Checked before the command byte, so a frame refused for its size touches neither the
    // registers nor m_lastRead.
    requireSensorControlSize(frame);
    switch (frame[0]) {
    case 0x41:
        // Low byte first: [0x41, 0x10, 0x34, 0x12] writes 0x1234 to register 0x10.
        m_controller.write(frame[1], static_cast<uint16_t>(frame[2] | frame[3] << 8));
        break;
    case 0x46: {
        const uint8_t address = frame[1] & ~highByteFlag;
        // A read of the high byte is the second half of one register read: only the first counts as a read,
        // and the high byte belongs to the value it read (which a hook may have given).
        if (frame[1] & highByteFlag) {
            // With 0x1234 in register 0x0A, [0x46, 0x0A] answers 0x34 and keeps the whole value,
            // then [0x46, 0x8A] answers 0x12 from it. With no low-byte read before it, or one of
            // another register, the current value is used.
            const uint32_t value = m_lastRead && m_lastRead->first == address ? m_lastRead->second
                                                                              : m_controller.value(address);
            frame[3] = static_cast<uint8_t>(value >> 8);
        } else {
            const uint32_t value = m_controller.read(address);
            m_lastRead = std::pair<uint8_t, uint32_t>(address, value);
            frame[3] = static_cast<uint8_t>(value);
        }
        break;
    }
    default:
        throw BridgeModelError(EIO, "unknown controller command");
    }
}

} // namespace Kestravion::CameraModel
