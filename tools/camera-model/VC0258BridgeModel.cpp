// The camera side of the VC0258 bridge's extension unit.
#include "camera-model/VC0258BridgeModel.h"

#include <algorithm>
#include <array>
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

constexpr std::array<VCBridgeModel::Control, 4> controls{{
        {SELECTOR_BRIDGE_REGISTER, 4, true},
        {SELECTOR_FIRMWARE_VERSION, 4, false},
        {SELECTOR_SENSOR_CONTROL, 9, true},
        {SELECTOR_DMA, 36, true},
}};

// The bridge register that lets the host's DMA frames through, and the memory select.
constexpr uint16_t dmaControlSizeRegister = 0x810F;
constexpr uint16_t memorySelectRegister = 0x8112;

constexpr unsigned int maximumDmaLength = 32;
constexpr std::size_t dmaDataOffset = 4;

// The controller's two I2C addresses name one register file.
uint8_t deviceKey(uint8_t deviceAddress)
{
    // Without this mapping, a value written at 0x21 would not be found by a read at 0x23.
    return deviceAddress == VC0258BridgeModel::controllerReadAddress
                   ? VC0258BridgeModel::controllerWriteAddress
                   : deviceAddress;
}

} // namespace

// Both memories start zero-filled and span the whole 16-bit address space, so an address taken
// modulo memorySize is always a valid index.
VC0258BridgeModel::VC0258BridgeModel()
    : VCBridgeModel(controls)
    , m_firmware(memorySize)
    , m_configuration(memorySize)
{}

VC0258BridgeModel::~VC0258BridgeModel() = default;

uint16_t VC0258BridgeModel::deviceRegister(uint8_t deviceAddress, uint8_t registerAddress) const
{
    const auto lock = guard();
    const RegisterFile* registers = findDevice(deviceAddress);
    // A device nobody has touched reads as 0 and is not created. value() leaves queued reads, read
    // counts and hooks alone, so a test's look does not disturb what the host will see.
    return registers ? static_cast<uint16_t>(registers->value(registerAddress)) : 0;
}

void VC0258BridgeModel::setDeviceRegister(uint8_t deviceAddress, uint8_t registerAddress, uint16_t value)
{
    const auto lock = guard();
    // Creates the device if need be; set() neither logs a write nor runs a write hook.
    device(deviceAddress).set(registerAddress, value);
}

std::vector<RegisterFile::Write> VC0258BridgeModel::deviceRegisterWrites(uint8_t deviceAddress) const
{
    const auto lock = guard();
    const RegisterFile* registers = findDevice(deviceAddress);
    // Copied while the lock is held, so the caller can go through the list after later writes.
    return registers ? registers->writes() : std::vector<RegisterFile::Write>{};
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

void VC0258BridgeModel::request(unsigned int selector, std::vector<uint8_t>& frame)
{
    switch (selector) {
    case SELECTOR_SENSOR_CONTROL:
        sensorControlRequest(frame);
        break;
    case SELECTOR_DMA:
        dmaRequest(frame);
        break;
    // Other selectors leave the frame as it came.
    default:
        break;
    }
}

void VC0258BridgeModel::sensorControlRequest(std::vector<uint8_t>& frame)
{
    requireSensorControlSize(frame);
    // The low four bits are the count, so 0x12 means two data bytes.
    const unsigned int dataBytes = frame[2] & 0x0F;
    if (frame[1] != 1 || (dataBytes != 1 && dataBytes != 2))
        throw BridgeModelError(EIO, "unsupported I2C transfer");
    // Looked up only after the checks, so a refused frame creates no device. The shift drops the
    // direction bit: 0x43 is a write to 0x21, 0x46 a read from 0x23.
    RegisterFile& registers = device(static_cast<uint8_t>(frame[0] >> 1));
    const uint8_t registerAddress = frame[3];
    const uint16_t mask = dataBytes == 1 ? 0x00FF : 0xFFFF;
    if (frame[0] & 1) {
        // The whole stored register is replaced, so a one-byte write of 0xABCD leaves 0x00CD.
        registers.write(registerAddress, address16(frame, 6) & mask);
        return;
    }
    // Masked after the read, so queued values and hook answers are trimmed too. 0x1234 fills bytes
    // 6 and 7 with 0x34 and 0x12; a one-byte read sets byte 7 to 0.
    const auto value = static_cast<uint16_t>(registers.read(registerAddress) & mask);
    frame[6] = static_cast<uint8_t>(value);
    frame[7] = static_cast<uint8_t>(value >> 8);
}

void VC0258BridgeModel::dmaRequest(std::vector<uint8_t>& frame)
{
    if (bridgeRegisters().value(dmaControlSizeRegister) != frame.size())
        throw BridgeModelError(EIO, "DMA control size not set");
    const unsigned int count = frame[3];
    // The upper bound also keeps the copy below inside the 36-byte frame: the last index is 4 + 31
    // = 35.
    if (frame[0] != 0x50 || count == 0 || count > maximumDmaLength)
        throw BridgeModelError(EIO, "unsupported DMA request");
    const uint32_t select = bridgeRegisters().value(memorySelectRegister);
    if (select > 1)
        throw BridgeModelError(EIO, "no such memory");
    const std::vector<uint8_t>& source = select == 0 ? m_firmware : m_configuration;
    const uint16_t address = address16(frame, 1);
    // Reading 32 bytes from 0xFFF0 takes 16 up to the end and 16 from address 0. Frame bytes past
    // the count keep what the request held.
    for (unsigned int i = 0; i < count; ++i)
        frame[dmaDataOffset + i] = source[(address + i) % memorySize];
}

RegisterFile& VC0258BridgeModel::device(uint8_t deviceAddress)
{
    // operator[] adds an empty register file at first use. A map's references stay valid as other
    // devices are added.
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
