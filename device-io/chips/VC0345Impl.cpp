// Chip access for cameras whose USB bridge is the VC0345.
#include "device-io/chips/VC0345Impl.h"

#include "foundation/serialisation/LittleEndian.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <array>
#include <cstddef>
#include <utility>

namespace Kestravion::IO {
namespace {

enum Selector : unsigned long
{
    SELECTOR_ROM = 5,
    SELECTOR_CONTROLLER_REGISTER = 16,
};

constexpr std::size_t frameSize = 4;
using Frame = std::array<uint8_t, frameSize>;

constexpr uint8_t romWrite = 0xA1;
constexpr uint8_t romRead = 0xA0;
constexpr uint8_t controllerWrite = 0x41;
constexpr uint8_t controllerRead = 0x46;
// Set in the register byte of a controller read, it asks for the high byte.
constexpr uint8_t controllerHighByte = 0x80;

constexpr uint32_t controllerFirmwareVersionRegister = 51;
constexpr uint32_t uFramesRegister = 39;
// The one controller register that takes the strobe codes of the register map.
constexpr uint32_t strobeRegister = 13;
constexpr int uFramesStrobe = 19;
constexpr unsigned long commandDelayMilliseconds = 5;

// The meta commands, each splitting its value over two controller registers.
constexpr std::array<MetaRegisters, 7> metaRegisters{{
        {1000, 0, 18},
        {1001, 3, 19},
        {1002, 9, 40},
        {1003, 16, 20},
        {1004, 21, 22},
        {1005, 25, 26},
        {1006, 28, 29},
}};

} // namespace

VC0345Impl::VC0345Impl(std::unique_ptr<RegisterMap> registerMap)
    : VCBridge(std::move(registerMap),
               {frameSize, controllerFirmwareVersionRegister, uFramesRegister, uFramesStrobe})
{}

VC0345Impl::~VC0345Impl() = default;

void VC0345Impl::setROMData8(uint16_t address, uint8_t value)
{
    sendAddressFrame(SELECTOR_ROM, romWrite, address, value);
}

uint8_t VC0345Impl::getROMData8(uint16_t address)
{
    return recvAddressFrame(SELECTOR_ROM, romRead, address);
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

void VC0345Impl::readFirmware(uint32_t start, uint8_t* buffer, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i)
        buffer[i] = getROMData8(static_cast<uint16_t>(start + i));
}

void VC0345Impl::readConfiguration(uint32_t start, uint8_t* buffer, uint32_t length)
{
    readFirmware(start, buffer, length);
}

void VC0345Impl::setStrobe(int strobe)
{
    setTOFControllerRegister(strobeRegister, registerMap().getStrobeValue(strobe) + 1u);
}

void VC0345Impl::resetStrobe(int strobe)
{
    setTOFControllerRegister(strobeRegister, registerMap().getStrobeValue(strobe));
}

void VC0345Impl::processMeta(uint32_t id, uint32_t value)
{
    writeMetaRegisters(metaRegisters, id, value);
}

void VC0345Impl::processUVCCommand(const UVCCommandRequest& command)
{
    Utils::Threading::ThreadBase::sleep(commandDelayMilliseconds);
    switch (command.prefix) {
    case UVC_PREFIX_CONTROLLER_REGISTER:
        processControllerRegisterCommand(command.address, command.value);
        break;
    case UVC_PREFIX_SET_STROBE_BITS:
        setTOFControllerRegister(command.address, command.value + 1);
        break;
    case UVC_PREFIX_RESET_STROBE_BITS:
        setTOFControllerRegister(command.address, command.value);
        break;
    default:
        break;
    }
}

} // namespace Kestravion::IO
