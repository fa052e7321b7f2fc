// Chip access for cameras whose USB bridge is the VC0345.
#include "device-io/VC0345Impl.h"

#include "foundation/Format.h"
#include "foundation/LittleEndian.h"
#include "foundation/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/UVCCommandRequest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace Kestravion::IO {
namespace {

constexpr unsigned int extensionUnit = 4;

enum Selector : unsigned long
{
    SELECTOR_BRIDGE_REGISTER = 4,
    SELECTOR_ROM = 5,
    SELECTOR_FIRMWARE_VERSION = 7,
    SELECTOR_CONTROLLER_REGISTER = 16,
};

constexpr std::size_t frameSize = 4;
using Frame = std::array<uint8_t, frameSize>;

constexpr uint8_t bridgeRegisterWrite = 0x20;
constexpr uint8_t bridgeRegisterRead = 0x00;
constexpr uint8_t romWrite = 0xA1;
constexpr uint8_t romRead = 0xA0;
constexpr uint8_t controllerWrite = 0x41;
constexpr uint8_t controllerRead = 0x46;
// Set in the register byte of a controller read, it asks for the high byte.
constexpr uint8_t controllerHighByte = 0x80;

constexpr uint16_t sensorControlSizeRegister = 0x8102;
constexpr uint32_t romSize = 0x10000;

constexpr uint32_t controllerFirmwareVersionRegister = 51;
constexpr uint32_t uFramesRegister = 39;
// The one controller register that takes the strobe codes of the register map.
constexpr uint32_t strobeRegister = 13;
constexpr int uFramesStrobe = 19;
constexpr uint32_t firstMetaId = 1000;
constexpr unsigned long commandDelayMilliseconds = 5;

// The meta commands, each splitting its value over two controller registers, low half first.
struct MetaRegisters
{
    uint32_t id;
    uint32_t lowRegister;
    uint32_t highRegister;
};
constexpr std::array<MetaRegisters, 7> metaRegisters{{
        {1000, 0, 18},
        {1001, 3, 19},
        {1002, 9, 40},
        {1003, 16, 20},
        {1004, 21, 22},
        {1005, 25, 26},
        {1006, 28, 29},
}};

// A frame of a command byte and a 16-bit address, with the data byte last.
Frame addressFrame(uint8_t command, uint16_t address, uint8_t value)
{
    Frame frame{command};
    Utils::LittleEndian::store<uint16_t>(address, &frame[1]);
    frame[3] = value;
    return frame;
}

void checkROMRange(uint32_t start, uint32_t length)
{
    if (start >= romSize || length > romSize - start)
        throw Plugin::IOPluginException(Utils::Format("read of % bytes at 0x%{:x} runs past address 0xFFFF") %
                                        length % start);
}

} // namespace

VC0345Impl::VC0345Impl(std::unique_ptr<RegisterMap> registerMap)
    : m_registerMap(std::move(registerMap))
{}

VC0345Impl::~VC0345Impl() = default;

void VC0345Impl::setup()
{}

void VC0345Impl::setUSBBackendRegister(uint16_t address, uint8_t value)
{
    Frame frame = addressFrame(bridgeRegisterWrite, address, value);
    send(extensionUnit, SELECTOR_BRIDGE_REGISTER, frame.size(), frame.data());
}

uint8_t VC0345Impl::getUSBBackendRegister(uint16_t address)
{
    Frame frame = addressFrame(bridgeRegisterRead, address, 0);
    recv(extensionUnit, SELECTOR_BRIDGE_REGISTER, frame.size(), frame.data(), false);
    return frame[3];
}

uint32_t VC0345Impl::getUSBBackendFirmwareVersion()
{
    Frame frame{};
    recv(extensionUnit, SELECTOR_FIRMWARE_VERSION, frame.size(), frame.data(), true);
    return Utils::LittleEndian::load<uint32_t>(frame.data());
}

void VC0345Impl::setROMData8(uint16_t address, uint8_t value)
{
    Frame frame = addressFrame(romWrite, address, value);
    send(extensionUnit, SELECTOR_ROM, frame.size(), frame.data());
}

uint8_t VC0345Impl::getROMData8(uint16_t address)
{
    Frame frame = addressFrame(romRead, address, 0);
    recv(extensionUnit, SELECTOR_ROM, frame.size(), frame.data(), false);
    return frame[3];
}

void VC0345Impl::setSensorControlSize()
{
    if (m_sensorControlSize == frameSize)
        return;
    setUSBBackendRegister(sensorControlSizeRegister, frameSize);
    m_sensorControlSize = frameSize;
}

void VC0345Impl::setTOFControllerRegister(uint32_t address, uint32_t value)
{
    setSensorControlSize();
    Frame frame{controllerWrite, static_cast<uint8_t>(address)};
    Utils::LittleEndian::store<uint16_t>(static_cast<uint16_t>(value), &frame[2]);
    send(extensionUnit, SELECTOR_CONTROLLER_REGISTER, frame.size(), frame.data());
}

uint8_t VC0345Impl::readControllerByte(uint8_t registerByte)
{
    Frame frame{controllerRead, registerByte};
    recv(extensionUnit, SELECTOR_CONTROLLER_REGISTER, frame.size(), frame.data(), false);
    return frame[3];
}

uint16_t VC0345Impl::getTOFControllerRegister(uint32_t address)
{
    setSensorControlSize();
    const auto registerByte = static_cast<uint8_t>(address);
    const uint8_t low = readControllerByte(registerByte);
    const uint8_t high = readControllerByte(registerByte | controllerHighByte);
    return static_cast<uint16_t>(high << 8 | low);
}

uint16_t VC0345Impl::getTOFControllerFirmwareVersion()
{
    return getTOFControllerRegister(controllerFirmwareVersionRegister);
}

void VC0345Impl::getUSBBackendFirmware(uint32_t start, uint8_t* buffer, uint32_t length)
{
    checkROMRange(start, length);
    for (uint32_t i = 0; i < length; ++i)
        buffer[i] = getROMData8(static_cast<uint16_t>(start + i));
}

std::vector<uint8_t> VC0345Impl::getUSBBackendFirmware(uint32_t start, uint32_t length)
{
    checkROMRange(start, length);
    std::vector<uint8_t> bytes(length);
    getUSBBackendFirmware(start, bytes.data(), length);
    return bytes;
}

void VC0345Impl::getUSBBackendConfiguration(uint32_t start, uint8_t* buffer, uint32_t length)
{
    getUSBBackendFirmware(start, buffer, length);
}

std::vector<uint8_t> VC0345Impl::getUSBBackendConfiguration(uint32_t start, uint32_t length)
{
    return getUSBBackendFirmware(start, length);
}

void VC0345Impl::setStrobe(int strobe)
{
    setTOFControllerRegister(strobeRegister, m_registerMap->getStrobeValue(strobe) + 1u);
}

void VC0345Impl::resetStrobe(int strobe)
{
    setTOFControllerRegister(strobeRegister, m_registerMap->getStrobeValue(strobe));
}

void VC0345Impl::setUFrames(uint32_t count)
{
    setTOFControllerRegister(uFramesRegister, count);
    if (count % 2 != 0)
        resetStrobe(uFramesStrobe);
    else
        setStrobe(uFramesStrobe);
}

void VC0345Impl::processMeta(uint32_t id, uint32_t value)
{
    const auto meta = std::find_if(metaRegisters.begin(), metaRegisters.end(),
                                   [id](const MetaRegisters& entry) { return entry.id == id; });
    if (meta == metaRegisters.end())
        throw Plugin::ConfigurationPluginException(Utils::Format("invalid meta value %{:x}") % id);
    setTOFControllerRegister(meta->lowRegister, value & 0xFFFF);
    setTOFControllerRegister(meta->highRegister, value >> 16);
}

void VC0345Impl::processCommand(Utils::SmartPtr<xuRequest> command)
{
    const auto* uvc = dynamic_cast<const UVCCommandRequest*>(command.get());
    if (!uvc || uvc->type != XU_REQUEST_UVC_COMMAND)
        return;
    Utils::Threading::AutoLock lock(m_mutex);
    Utils::Threading::ThreadBase::sleep(commandDelayMilliseconds);
    switch (uvc->prefix) {
    case UVC_PREFIX_CONTROLLER_REGISTER:
        if (uvc->address >= firstMetaId)
            processMeta(uvc->address, uvc->value);
        else if (uvc->address == uFramesRegister)
            setUFrames(uvc->value);
        else
            setTOFControllerRegister(uvc->address, uvc->value);
        break;
    case UVC_PREFIX_SET_STROBE_BITS:
        setTOFControllerRegister(uvc->address, uvc->value + 1);
        break;
    case UVC_PREFIX_RESET_STROBE_BITS:
        setTOFControllerRegister(uvc->address, uvc->value);
        break;
    default:
        break;
    }
}

void VC0345Impl::setTOFControllerRegisterLocked(uint32_t address, uint32_t value)
{
    Utils::Threading::AutoLock lock(m_mutex);
    setTOFControllerRegister(address, value);
}

uint16_t VC0345Impl::getTOFControllerRegisterLocked(uint32_t address)
{
    Utils::Threading::AutoLock lock(m_mutex);
    return getTOFControllerRegister(address);
}

void VC0345Impl::setUSBBackendRegisterLocked(uint16_t address, uint8_t value)
{
    Utils::Threading::AutoLock lock(m_mutex);
    setUSBBackendRegister(address, value);
}

uint8_t VC0345Impl::getUSBBackendRegisterLocked(uint16_t address)
{
    Utils::Threading::AutoLock lock(m_mutex);
    return getUSBBackendRegister(address);
}

void VC0345Impl::getUSBBackendFirmwareLocked(uint32_t start, uint8_t* buffer, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_mutex);
    getUSBBackendFirmware(start, buffer, length);
}

std::vector<uint8_t> VC0345Impl::getUSBBackendFirmwareLocked(uint32_t start, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_mutex);
    return getUSBBackendFirmware(start, length);
}

void VC0345Impl::getUSBBackendConfigurationLocked(uint32_t start, uint8_t* buffer, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_mutex);
    getUSBBackendConfiguration(start, buffer, length);
}

std::vector<uint8_t> VC0345Impl::getUSBBackendConfigurationLocked(uint32_t start, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_mutex);
    return getUSBBackendConfiguration(start, length);
}

uint32_t VC0345Impl::getUSBBackendFirmwareVersionLocked()
{
    Utils::Threading::AutoLock lock(m_mutex);
    return getUSBBackendFirmwareVersion();
}

uint16_t VC0345Impl::getTOFControllerFirmwareVersionLocked()
{
    Utils::Threading::AutoLock lock(m_mutex);
    return getTOFControllerFirmwareVersion();
}

} // namespace Kestravion::IO
