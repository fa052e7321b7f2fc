// The camera side of the VC0258 bridge's extension unit.
#include "camera-model/VC0258BridgeModel.h"

#include <algorithm>
#include <cerrno>

namespace Kestravion::CameraModel {
namespace {

enum Selector : unsigned int
{
    SELECTOR_BRIDGE_REGISTER = 4,
    SELECTOR_FIRMWARE_VERSION = 7,
    SELECTOR_SENSOR_CONTROL = 16,
    SELECTOR_DMA = 24,
};

struct Control
{
    unsigned int selector;
    uint16_t length;
    bool writable;
};
constexpr std::array<Control, 4> controls{{
        {SELECTOR_BRIDGE_REGISTER, 4, true},
        {SELECTOR_FIRMWARE_VERSION, 4, false},
        {SELECTOR_SENSOR_CONTROL, 9, true},
        {SELECTOR_DMA, 36, true},
}};

// The bridge registers that let the host's frames through, and the memory select.
constexpr uint16_t sensorControlSizeRegister = 0x8102;
constexpr uint16_t dmaControlSizeRegister = 0x810F;
constexpr uint16_t memorySelectRegister = 0x8112;

constexpr unsigned int maximumDmaLength = 32;
constexpr std::size_t dmaDataOffset = 4;

const Control* findControl(unsigned int unit, unsigned int selector)
{
    if (unit != VC0258BridgeModel::unit)
        return nullptr;
    const auto control = std::find_if(controls.begin(), controls.end(), [selector](const Control& entry) {
        return entry.selector == selector;
    });
    return control == controls.end() ? nullptr : &*control;
}

uint16_t address16(const std::vector<uint8_t>& frame, std::size_t offset)
{
    return static_cast<uint16_t>(frame[offset] | frame[offset + 1] << 8);
}

// The controller's two I2C addresses name one register file.
uint8_t deviceKey(uint8_t deviceAddress)
{
    return deviceAddress == VC0258BridgeModel::controllerReadAddress
                   ? VC0258BridgeModel::controllerWriteAddress
                   : deviceAddress;
}

} // namespace

VC0258BridgeModel::VC0258BridgeModel()
    : m_firmware(memorySize)
    , m_configuration(memorySize)
{
    for (const Control& control : controls)
        m_controls[control.selector].assign(control.length, 0);
}

VC0258BridgeModel::~VC0258BridgeModel() = default;

uint8_t VC0258BridgeModel::bridgeRegister(uint16_t address) const
{
    const auto lock = guard();
    return static_cast<uint8_t>(m_bridgeRegisters.value(address));
}

void VC0258BridgeModel::setBridgeRegister(uint16_t address, uint8_t value)
{
    const auto lock = guard();
    m_bridgeRegisters.set(address, value);
}

std::vector<RegisterFile::Write> VC0258BridgeModel::bridgeRegisterWrites() const
{
    const auto lock = guard();
    return m_bridgeRegisters.writes();
}

uint16_t VC0258BridgeModel::deviceRegister(uint8_t deviceAddress, uint8_t registerAddress) const
{
    const auto lock = guard();
    const RegisterFile* registers = findDevice(deviceAddress);
    return registers ? static_cast<uint16_t>(registers->value(registerAddress)) : 0;
}

void VC0258BridgeModel::setDeviceRegister(uint8_t deviceAddress, uint8_t registerAddress, uint16_t value)
{
    const auto lock = guard();
    device(deviceAddress).set(registerAddress, value);
}

std::vector<RegisterFile::Write> VC0258BridgeModel::deviceRegisterWrites(uint8_t deviceAddress) const
{
    const auto lock = guard();
    const RegisterFile* registers = findDevice(deviceAddress);
    return registers ? registers->writes() : std::vector<RegisterFile::Write>{};
}

void VC0258BridgeModel::setFirmwareVersion(uint32_t version)
{
    const auto lock = guard();
    auto& bytes = m_controls[SELECTOR_FIRMWARE_VERSION];
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(version >> (8 * i));
}

void VC0258BridgeModel::fillMemory(Memory which, uint16_t address, std::span<const uint8_t> bytes)
{
    const auto lock = guard();
    std::vector<uint8_t>& target = memory(which);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        target[(address + i) % memorySize] = bytes[i];
}

std::vector<uint8_t> VC0258BridgeModel::memoryBytes(Memory which, uint16_t address, std::size_t count) const
{
    const auto lock = guard();
    const std::vector<uint8_t>& source = which == Memory::Firmware ? m_firmware : m_configuration;
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = source[(address + i) % memorySize];
    return bytes;
}

void VC0258BridgeModel::receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    const Control* control = findControl(unit, selector);
    if (!control)
        throw BridgeModelError(ENOENT, "no such control");
    if (!control->writable)
        throw BridgeModelError(EIO, "control is read only");
    // A control shorter than its length is what the driver would have refused; the bridge sees the rest as 0.
    std::vector<uint8_t> frame(control->length, 0);
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), frame.size()), frame.begin());
    switch (selector) {
    case SELECTOR_BRIDGE_REGISTER:
        bridgeRegisterRequest(frame);
        break;
    case SELECTOR_SENSOR_CONTROL:
        sensorControlRequest(frame);
        break;
    case SELECTOR_DMA:
        dmaRequest(frame);
        break;
    default:
        break;
    }
    m_controls[selector] = std::move(frame);
}

std::vector<uint8_t> VC0258BridgeModel::answer(unsigned int unit, unsigned int selector, std::size_t size)
{
    if (!findControl(unit, selector))
        throw BridgeModelError(ENOENT, "no such control");
    std::vector<uint8_t> bytes = m_controls[selector];
    bytes.resize(size, 0);
    return bytes;
}

uint16_t VC0258BridgeModel::length(unsigned int unit, unsigned int selector) const
{
    const Control* control = findControl(unit, selector);
    if (!control)
        throw BridgeModelError(ENOENT, "no such control");
    return control->length;
}

void VC0258BridgeModel::bridgeRegisterRequest(std::vector<uint8_t>& frame)
{
    const uint16_t address = address16(frame, 1);
    switch (frame[0]) {
    case 0x20:
        m_bridgeRegisters.write(address, frame[3]);
        break;
    case 0x00:
        frame[3] = static_cast<uint8_t>(m_bridgeRegisters.read(address));
        break;
    default:
        throw BridgeModelError(EIO, "unknown bridge register command");
    }
}

void VC0258BridgeModel::sensorControlRequest(std::vector<uint8_t>& frame)
{
    if (m_bridgeRegisters.value(sensorControlSizeRegister) != frame.size())
        throw BridgeModelError(EIO, "sensor-control size not set");
    const unsigned int dataBytes = frame[2] & 0x0F;
    if (frame[1] != 1 || (dataBytes != 1 && dataBytes != 2))
        throw BridgeModelError(EIO, "unsupported I2C transfer");
    RegisterFile& registers = device(static_cast<uint8_t>(frame[0] >> 1));
    const uint8_t registerAddress = frame[3];
    const uint16_t mask = dataBytes == 1 ? 0x00FF : 0xFFFF;
    if (frame[0] & 1) {
        registers.write(registerAddress, address16(frame, 6) & mask);
        return;
    }
    const auto value = static_cast<uint16_t>(registers.read(registerAddress) & mask);
    frame[6] = static_cast<uint8_t>(value);
    frame[7] = static_cast<uint8_t>(value >> 8);
}

void VC0258BridgeModel::dmaRequest(std::vector<uint8_t>& frame)
{
    if (m_bridgeRegisters.value(dmaControlSizeRegister) != frame.size())
        throw BridgeModelError(EIO, "DMA control size not set");
    const unsigned int count = frame[3];
    if (frame[0] != 0x50 || count == 0 || count > maximumDmaLength)
        throw BridgeModelError(EIO, "unsupported DMA request");
    const uint32_t select = m_bridgeRegisters.value(memorySelectRegister);
    if (select > 1)
        throw BridgeModelError(EIO, "no such memory");
    const std::vector<uint8_t>& source = select == 0 ? m_firmware : m_configuration;
    const uint16_t address = address16(frame, 1);
    for (unsigned int i = 0; i < count; ++i)
        frame[dmaDataOffset + i] = source[(address + i) % memorySize];
}

RegisterFile& VC0258BridgeModel::device(uint8_t deviceAddress)
{
    return m_devices[deviceKey(deviceAddress)];
}

const RegisterFile* VC0258BridgeModel::findDevice(uint8_t deviceAddress) const
{
    const auto registers = m_devices.find(deviceKey(deviceAddress));
    return registers == m_devices.end() ? nullptr : &registers->second;
}

std::vector<uint8_t>& VC0258BridgeModel::memory(Memory which)
{
    return which == Memory::Firmware ? m_firmware : m_configuration;
}

} // namespace Kestravion::CameraModel
