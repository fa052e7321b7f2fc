// The base of the VC0258 and VC0345 chip classes.
#include "device-io/chips/VCBridge.h"

#include "device-io/chips/BridgeMemory.h"

#include "foundation/messages/Format.h"
#include "foundation/serialisation/LittleEndian.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <array>
#include <cstddef>
#include <utility>

namespace Kestravion::IO {
namespace {

enum Selector : unsigned long
{
    SELECTOR_BRIDGE_REGISTER = 4,
    SELECTOR_FIRMWARE_VERSION = 7,
};

constexpr std::size_t firmwareVersionFrameSize = 4;

constexpr uint8_t bridgeRegisterWrite = 0x20;
constexpr uint8_t bridgeRegisterRead = 0x00;

constexpr uint16_t sensorControlSizeRegister = 0x8102;
constexpr uint32_t firstMetaId = 1000;

std::array<uint8_t, 4> addressFrame(uint8_t command, uint16_t address, uint8_t value)
{
    std::array<uint8_t, 4> frame{command};
    Utils::LittleEndian::store<uint16_t>(address, &frame[1]);
    frame[3] = value;
    return frame;
}

void checkMemoryRange(uint32_t start, uint32_t length)
{
    if (!isBridgeMemoryRange(start, length))
        throw Plugin::IOPluginException(
                Utils::Format("read of % bytes at 0x%{:x} is empty or runs past address 0xFFFF") % length %
                start);
}

} // namespace

VCBridge::VCBridge(std::unique_ptr<RegisterMap> registerMap, const ChipLayout& layout)
    : m_layout(layout)
    , m_registerMap(std::move(registerMap))
{}

VCBridge::~VCBridge() = default;

void VCBridge::setup()
{}

void VCBridge::sendAddressFrame(unsigned long selector, uint8_t command, uint16_t address, uint8_t value)
{
    auto frame = addressFrame(command, address, value);
    send(extensionUnit, selector, frame.size(), frame.data());
}

uint8_t VCBridge::recvAddressFrame(unsigned long selector, uint8_t command, uint16_t address)
{
    auto frame = addressFrame(command, address, 0);
    recv(extensionUnit, selector, frame.size(), frame.data(), false);
    return frame[3];
}

void VCBridge::setUSBBackendRegister(uint16_t address, uint8_t value)
{
    sendAddressFrame(SELECTOR_BRIDGE_REGISTER, bridgeRegisterWrite, address, value);
}

uint8_t VCBridge::getUSBBackendRegister(uint16_t address)
{
    return recvAddressFrame(SELECTOR_BRIDGE_REGISTER, bridgeRegisterRead, address);
}

uint32_t VCBridge::getUSBBackendFirmwareVersion()
{
    std::array<uint8_t, firmwareVersionFrameSize> frame{};
    recv(extensionUnit, SELECTOR_FIRMWARE_VERSION, frame.size(), frame.data(), true);
    return Utils::LittleEndian::load<uint32_t>(frame.data());
}

void VCBridge::setSensorControlSize()
{
    if (m_sensorControlSize == m_layout.sensorControlFrameSize)
        return;
    setUSBBackendRegister(sensorControlSizeRegister, m_layout.sensorControlFrameSize);
    m_sensorControlSize = m_layout.sensorControlFrameSize;
}

uint16_t VCBridge::getTOFControllerFirmwareVersion()
{
    return getTOFControllerRegister(m_layout.controllerFirmwareVersionRegister);
}

void VCBridge::setUFrames(uint32_t count)
{
    setTOFControllerRegister(m_layout.uFramesRegister, count);
    if (count % 2 != 0)
        resetStrobe(m_layout.uFramesStrobe);
    else
        setStrobe(m_layout.uFramesStrobe);
}

void VCBridge::writeMetaRegisters(std::span<const MetaRegisters> table, uint32_t id, uint32_t value)
{
    const MetaRegisters* meta = findMetaRegisters(table, id);
    if (!meta)
        throw Plugin::ConfigurationPluginException(Utils::Format("invalid meta value %{:x}") % id);
    setTOFControllerRegister(meta->lowRegister, value & 0xFFFF);
    setTOFControllerRegister(meta->highRegister, value >> 16);
}

void VCBridge::getUSBBackendFirmware(uint32_t start, uint8_t* buffer, uint32_t length)
{
    checkMemoryRange(start, length);
    readFirmware(start, buffer, length);
}

std::vector<uint8_t> VCBridge::getUSBBackendFirmware(uint32_t start, uint32_t length)
{
    // Checked before the buffer is allocated, so a refused length costs no memory.
    checkMemoryRange(start, length);
    std::vector<uint8_t> bytes(length);
    readFirmware(start, bytes.data(), length);
    return bytes;
}

void VCBridge::getUSBBackendConfiguration(uint32_t start, uint8_t* buffer, uint32_t length)
{
    checkMemoryRange(start, length);
    readConfiguration(start, buffer, length);
}

std::vector<uint8_t> VCBridge::getUSBBackendConfiguration(uint32_t start, uint32_t length)
{
    checkMemoryRange(start, length);
    std::vector<uint8_t> bytes(length);
    readConfiguration(start, bytes.data(), length);
    return bytes;
}

void VCBridge::processCommand(Utils::SmartPtr<xuRequest> command)
{
    // Only UVC commands carry a prefix, address and value; reading another record as one would send
    // whatever its fields happen to hold.
    const auto* uvc = dynamic_cast<const UVCCommandRequest*>(command.get());
    if (!uvc || uvc->type != XU_REQUEST_UVC_COMMAND)
        return;
    Utils::Threading::AutoLock lock(m_mutex);
    processUVCCommand(*uvc);
}

void VCBridge::processControllerRegisterCommand(uint32_t address, uint32_t value)
{
    if (address >= firstMetaId)
        processMeta(address, value);
    else if (address == m_layout.uFramesRegister)
        setUFrames(value);
    else
        setTOFControllerRegister(address, value);
}

void VCBridge::setTOFControllerRegisterLocked(uint32_t address, uint32_t value)
{
    underChipMutex([&] { setTOFControllerRegister(address, value); });
}

uint16_t VCBridge::getTOFControllerRegisterLocked(uint32_t address)
{
    return underChipMutex([&] { return getTOFControllerRegister(address); });
}

void VCBridge::setUSBBackendRegisterLocked(uint16_t address, uint8_t value)
{
    underChipMutex([&] { setUSBBackendRegister(address, value); });
}

uint8_t VCBridge::getUSBBackendRegisterLocked(uint16_t address)
{
    return underChipMutex([&] { return getUSBBackendRegister(address); });
}

void VCBridge::getUSBBackendFirmwareLocked(uint32_t start, uint8_t* buffer, uint32_t length)
{
    underChipMutex([&] { getUSBBackendFirmware(start, buffer, length); });
}

std::vector<uint8_t> VCBridge::getUSBBackendFirmwareLocked(uint32_t start, uint32_t length)
{
    return underChipMutex([&] { return getUSBBackendFirmware(start, length); });
}

void VCBridge::getUSBBackendConfigurationLocked(uint32_t start, uint8_t* buffer, uint32_t length)
{
    underChipMutex([&] { getUSBBackendConfiguration(start, buffer, length); });
}

std::vector<uint8_t> VCBridge::getUSBBackendConfigurationLocked(uint32_t start, uint32_t length)
{
    return underChipMutex([&] { return getUSBBackendConfiguration(start, length); });
}

uint32_t VCBridge::getUSBBackendFirmwareVersionLocked()
{
    return underChipMutex([&] { return getUSBBackendFirmwareVersion(); });
}

uint16_t VCBridge::getTOFControllerFirmwareVersionLocked()
{
    return underChipMutex([&] { return getTOFControllerFirmwareVersion(); });
}

void VCBridge::setStrobeLocked(int strobe)
{
    underChipMutex([&] { setStrobe(strobe); });
}

void VCBridge::resetStrobeLocked(int strobe)
{
    underChipMutex([&] { resetStrobe(strobe); });
}

} // namespace Kestravion::IO
