// The camera side of the VC0345 bridge's extension unit.
#include "camera-model/VC0345BridgeModel.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace Kestravion::CameraModel {
namespace {

enum Selector : unsigned int
{
    SELECTOR_BRIDGE_REGISTER = 4,
    SELECTOR_ROM = 5,
    SELECTOR_FIRMWARE_VERSION = 7,
    SELECTOR_CONTROLLER_REGISTER = 16,
};

struct Control
{
    unsigned int selector;
    bool writable;
};
constexpr std::array<Control, 4> controls{{
        {SELECTOR_BRIDGE_REGISTER, true},
        {SELECTOR_ROM, true},
        {SELECTOR_FIRMWARE_VERSION, false},
        {SELECTOR_CONTROLLER_REGISTER, true},
}};
constexpr uint16_t frameSize = 4;

constexpr uint16_t sensorControlSizeRegister = 0x8102;
// Set in the register byte of a controller read, it asks for the high byte.
constexpr uint8_t highByteFlag = 0x80;

const Control* findControl(unsigned int unit, unsigned int selector)
{
    if (unit != VC0345BridgeModel::unit)
        return nullptr;
    const auto control = std::find_if(controls.begin(), controls.end(), [selector](const Control& entry) {
        return entry.selector == selector;
    });
    return control == controls.end() ? nullptr : &*control;
}

uint16_t address16(const std::vector<uint8_t>& frame)
{
    return static_cast<uint16_t>(frame[1] | frame[2] << 8);
}

} // namespace

VC0345BridgeModel::VC0345BridgeModel()
    : m_rom(romSize)
{
    for (const Control& control : controls)
        m_controls[control.selector].assign(frameSize, 0);
}

VC0345BridgeModel::~VC0345BridgeModel() = default;

uint8_t VC0345BridgeModel::bridgeRegister(uint16_t address) const
{
    const auto lock = guard();
    return static_cast<uint8_t>(m_bridgeRegisters.value(address));
}

void VC0345BridgeModel::setBridgeRegister(uint16_t address, uint8_t value)
{
    const auto lock = guard();
    m_bridgeRegisters.set(address, value);
}

std::vector<RegisterFile::Write> VC0345BridgeModel::bridgeRegisterWrites() const
{
    const auto lock = guard();
    return m_bridgeRegisters.writes();
}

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

void VC0345BridgeModel::setFirmwareVersion(uint32_t version)
{
    const auto lock = guard();
    auto& bytes = m_controls[SELECTOR_FIRMWARE_VERSION];
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(version >> (8 * i));
}

void VC0345BridgeModel::fillROM(uint16_t address, std::span<const uint8_t> bytes)
{
    const auto lock = guard();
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

void VC0345BridgeModel::receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    const Control* control = findControl(unit, selector);
    if (!control)
        throw BridgeModelError(ENOENT, "no such control");
    if (!control->writable)
        throw BridgeModelError(EIO, "control is read only");
    // A control shorter than its length is what the driver would have refused; the bridge sees the rest as 0.
    std::vector<uint8_t> frame(frameSize, 0);
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), frame.size()), frame.begin());
    switch (selector) {
    case SELECTOR_BRIDGE_REGISTER:
        bridgeRegisterRequest(frame);
        break;
    case SELECTOR_ROM:
        romRequest(frame);
        break;
    case SELECTOR_CONTROLLER_REGISTER:
        controllerRequest(frame);
        break;
    default:
        break;
    }
    m_controls[selector] = std::move(frame);
}

std::vector<uint8_t> VC0345BridgeModel::answer(unsigned int unit, unsigned int selector, std::size_t size)
{
    if (!findControl(unit, selector))
        throw BridgeModelError(ENOENT, "no such control");
    std::vector<uint8_t> bytes = m_controls[selector];
    bytes.resize(size, 0);
    return bytes;
}

uint16_t VC0345BridgeModel::length(unsigned int unit, unsigned int selector) const
{
    if (!findControl(unit, selector))
        throw BridgeModelError(ENOENT, "no such control");
    return frameSize;
}

void VC0345BridgeModel::bridgeRegisterRequest(std::vector<uint8_t>& frame)
{
    switch (frame[0]) {
    case 0x20:
        m_bridgeRegisters.write(address16(frame), frame[3]);
        break;
    case 0x00:
        frame[3] = static_cast<uint8_t>(m_bridgeRegisters.read(address16(frame)));
        break;
    default:
        throw BridgeModelError(EIO, "unknown bridge register command");
    }
}

void VC0345BridgeModel::romRequest(std::vector<uint8_t>& frame)
{
    switch (frame[0]) {
    case 0xA1:
        m_rom[address16(frame)] = frame[3];
        break;
    case 0xA0:
        frame[3] = m_rom[address16(frame)];
        break;
    default:
        throw BridgeModelError(EIO, "unknown ROM command");
    }
}

void VC0345BridgeModel::controllerRequest(std::vector<uint8_t>& frame)
{
    if (m_bridgeRegisters.value(sensorControlSizeRegister) != frame.size())
        throw BridgeModelError(EIO, "sensor-control size not set");
    switch (frame[0]) {
    case 0x41:
        m_controller.write(frame[1], static_cast<uint16_t>(frame[2] | frame[3] << 8));
        break;
    case 0x46: {
        const uint8_t address = frame[1] & ~highByteFlag;
        // A read of the high byte is the second half of one register read: only the first counts as a read.
        const uint32_t value =
                frame[1] & highByteFlag ? m_controller.value(address) : m_controller.read(address);
        frame[3] = static_cast<uint8_t>(frame[1] & highByteFlag ? value >> 8 : value);
        break;
    }
    default:
        throw BridgeModelError(EIO, "unknown controller command");
    }
}

} // namespace Kestravion::CameraModel
