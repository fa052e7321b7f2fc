// Chip access for cameras whose USB bridge is the VC0258.
#include "device-io/chips/VC0258Impl.h"

#include "foundation/messages/Format.h"
#include "foundation/serialisation/LittleEndian.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace Kestravion::IO {
namespace {

enum Selector : unsigned long
{
    SELECTOR_SENSOR_CONTROL = 16,
    SELECTOR_DMA = 24,
};

constexpr std::size_t sensorControlFrameSize = 9;
constexpr std::size_t dmaFrameSize = 36;
constexpr unsigned int dmaBlockSize = 32;

constexpr uint8_t dmaRead = 0x50;

// Bridge registers that set up the DMA and two-byte I2C transfers.
constexpr uint16_t dmaControlSizeRegister = 0x810F;
constexpr uint16_t byteOrderRegister = 0xB439;
constexpr uint16_t memorySelectRegister = 0x8112;

// The controller answers writes and reads at two I2C addresses.
constexpr uint16_t controllerWriteAddress = 0x21;
constexpr uint16_t controllerReadAddress = 0x23;
constexpr uint16_t dacAddress = 0x60;

constexpr uint32_t controllerFirmwareVersionRegister = 33;
constexpr uint32_t uFramesRegister = 18;
constexpr uint32_t adcDataRegister = 30;
constexpr uint32_t adcControlRegister = 29;
constexpr int uFramesStrobe = 9;

constexpr std::array<uint8_t, 4> dacRegisters{0x58, 0x5A, 0x5C, 0x5E};
constexpr unsigned long dacSettleMilliseconds = 50;
constexpr unsigned long controllerWriteDelayMilliseconds = 5;

// The meta commands that split their value over two controller registers.
constexpr std::array<MetaRegisters, 4> metaRegisters{{
        {1000, 11, 12},
        {1001, 13, 14},
        {1002, 15, 16},
        {1003, 20, 21},
}};
constexpr uint32_t modulationFrequencyMetaId = 1004;

// The two modulation frequencies the controller supports.
constexpr std::array<uint32_t, 2> modulationFrequencies{0x1E1E, 0x0A0A};

// Frame byte 0 of an I2C transfer: the 7-bit address and the read/write bit.
constexpr uint8_t i2cAddressByte(uint16_t deviceAddress, bool read)
{
    return static_cast<uint8_t>(deviceAddress * 2 + (read ? 0 : 1));
}

// A sensor-control frame with one register-address byte.
std::array<uint8_t, sensorControlFrameSize> sensorControlFrame(uint16_t deviceAddress, bool read,
                                                               uint8_t registerAddress,
                                                               unsigned int dataBytes, int byteOrder,
                                                               uint16_t value)
{
    std::array<uint8_t, sensorControlFrameSize> frame{};
    frame[0] = i2cAddressByte(deviceAddress, read);
    frame[1] = 1;
    frame[2] = static_cast<uint8_t>(dataBytes | (static_cast<unsigned int>(byteOrder) << 4));
    frame[3] = registerAddress;
    Utils::LittleEndian::store<uint16_t>(value, &frame[6]);
    return frame;
}

void checkI2cWidths(uint8_t addressBytes, uint8_t dataBytes)
{
    if (addressBytes != 1)
        throw Plugin::IOPluginException("addressBytes must be equal to 1");
    if (dataBytes != 1 && dataBytes != 2)
        throw Plugin::IOPluginException("dataBytes must be equal to 1 or 2");
}

} // namespace

VC0258Impl::VC0258Impl(std::unique_ptr<RegisterMap> registerMap)
    : VCBridge(std::move(registerMap),
               {sensorControlFrameSize, controllerFirmwareVersionRegister, uFramesRegister, uFramesStrobe})
{}

VC0258Impl::~VC0258Impl() = default;

void VC0258Impl::reset()
{
    m_register29Toggle = 1;
}

void VC0258Impl::setDMAControlSize()
{
    if (m_dmaControlSize == dmaFrameSize)
        return;
    setUSBBackendRegister(dmaControlSizeRegister, dmaFrameSize);
    m_dmaControlSize = dmaFrameSize;
}

void VC0258Impl::setLastByteOrder(int byteOrder)
{
    if (m_lastByteOrder == byteOrder)
        return;
    setUSBBackendRegister(byteOrderRegister, static_cast<uint8_t>(byteOrder));
    m_lastByteOrder = byteOrder;
}

void VC0258Impl::transferSensorControl(uint8_t* frame, bool read)
{
    setSensorControlSize();
    if (read)
        recv(extensionUnit, SELECTOR_SENSOR_CONTROL, sensorControlFrameSize, frame, false);
    else
        send(extensionUnit, SELECTOR_SENSOR_CONTROL, sensorControlFrameSize, frame);
}

void VC0258Impl::setI2CData1A1D(uint16_t deviceAddress, uint8_t registerAddress, uint8_t value)
{
    auto frame = sensorControlFrame(deviceAddress, false, registerAddress, 1, 0, value);
    transferSensorControl(frame.data(), false);
}

void VC0258Impl::getI2CData1A1D(uint16_t deviceAddress, uint8_t registerAddress, uint8_t* value)
{
    auto frame = sensorControlFrame(deviceAddress, true, registerAddress, 1, 0, 0);
    transferSensorControl(frame.data(), true);
    *value = frame[6];
}

void VC0258Impl::setI2CData1A2D(uint16_t deviceAddress, uint8_t registerAddress, uint16_t value,
                                int byteOrder)
{
    setLastByteOrder(byteOrder);
    auto frame = sensorControlFrame(deviceAddress, false, registerAddress, 2, byteOrder, value);
    transferSensorControl(frame.data(), false);
}

void VC0258Impl::getI2CData1A2D(uint16_t deviceAddress, uint8_t registerAddress, uint16_t* value,
                                int byteOrder)
{
    setLastByteOrder(byteOrder);
    auto frame = sensorControlFrame(deviceAddress, true, registerAddress, 2, byteOrder, 0);
    transferSensorControl(frame.data(), true);
    *value = Utils::LittleEndian::load<uint16_t>(&frame[6]);
}

void VC0258Impl::setI2c(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value, uint8_t addressBytes,
                        uint8_t dataBytes, bool byteOrder)
{
    checkI2cWidths(addressBytes, dataBytes);
    if (dataBytes == 1)
        setI2CData1A1D(deviceAddress, static_cast<uint8_t>(registerAddress), static_cast<uint8_t>(value));
    else
        setI2CData1A2D(deviceAddress, static_cast<uint8_t>(registerAddress), static_cast<uint16_t>(value),
                       byteOrder);
}

uint32_t VC0258Impl::getI2c(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes,
                            uint8_t dataBytes, bool byteOrder)
{
    checkI2cWidths(addressBytes, dataBytes);
    if (dataBytes == 1) {
        uint8_t value = 0;
        getI2CData1A1D(deviceAddress, static_cast<uint8_t>(registerAddress), &value);
        return value;
    }
    uint16_t value = 0;
    getI2CData1A2D(deviceAddress, static_cast<uint8_t>(registerAddress), &value, byteOrder);
    return value;
}

void VC0258Impl::setTOFControllerRegister(uint32_t address, uint32_t value)
{
    Utils::Threading::ThreadBase::sleep(controllerWriteDelayMilliseconds);
    if (address == adcControlRegister) {
        value |= m_register29Toggle;
        m_register29Toggle ^= 1;
    }
    setI2CData1A2D(controllerWriteAddress, static_cast<uint8_t>(address), static_cast<uint16_t>(value), 1);
}

uint16_t VC0258Impl::getTOFControllerRegister(uint32_t address)
{
    uint16_t value = 0;
    getI2CData1A2D(controllerReadAddress, static_cast<uint8_t>(address), &value, 0);
    return value;
}

void VC0258Impl::configureDAC(uint32_t value)
{
    const auto word = static_cast<uint16_t>(0x8000 | ((value & 0x7FF) << 1));
    for (const uint8_t dacRegister : dacRegisters) {
        Utils::Threading::ThreadBase::sleep(dacSettleMilliseconds);
        setI2CData1A2D(dacAddress, dacRegister, word, 1);
    }
}

void VC0258Impl::writeADCValue(uint8_t channel, uint8_t value)
{
    setTOFControllerRegister(adcDataRegister, value);
    setTOFControllerRegister(adcControlRegister, channel * 4u);
}

void VC0258Impl::setModFreq(uint32_t value)
{
    if (std::find(modulationFrequencies.begin(), modulationFrequencies.end(), value) ==
        modulationFrequencies.end())
        throw Plugin::ConfigurationPluginException(Utils::Format("invalid modfreq value %{:x}") % value);
    for (const auto& [address, registerValue] : modulationFrequencyWrites(value))
        setTOFControllerRegister(address, registerValue);
}

void VC0258Impl::processMeta(uint32_t id, uint32_t value)
{
    if (id == modulationFrequencyMetaId)
        return setModFreq(value);
    writeMetaRegisters(metaRegisters, id, value);
}

void VC0258Impl::setStrobe(int strobe)
{
    writeStrobe(registerMap().switchStrobe(strobe, true));
}

void VC0258Impl::resetStrobe(int strobe)
{
    writeStrobe(registerMap().switchStrobe(strobe, false));
}

void VC0258Impl::writeStrobe(RegisterMap::StrobeWrite write)
{
    setTOFControllerRegister(write.address, write.value);
}

void VC0258Impl::getDMAData(uint16_t address, uint8_t* buffer, unsigned int length)
{
    if (length == 0 || length > dmaBlockSize)
        throw Plugin::IOPluginException("invalid DMA length");
    setDMAControlSize();
    std::array<uint8_t, dmaFrameSize> frame{dmaRead};
    Utils::LittleEndian::store<uint16_t>(address, &frame[1]);
    frame[3] = static_cast<uint8_t>(length);
    recv(extensionUnit, SELECTOR_DMA, frame.size(), frame.data(), false);
    std::copy_n(&frame[4], length, buffer);
}

void VC0258Impl::readMemory(Memory memory, uint32_t start, uint8_t* buffer, uint32_t length)
{
    setUSBBackendRegister(memorySelectRegister, memory);
    for (uint32_t offset = 0; offset < length; offset += dmaBlockSize)
        getDMAData(static_cast<uint16_t>(start + offset), buffer + offset,
                   std::min(dmaBlockSize, length - offset));
}

void VC0258Impl::readFirmware(uint32_t start, uint8_t* buffer, uint32_t length)
{
    readMemory(FIRMWARE_MEMORY, start, buffer, length);
}

void VC0258Impl::readConfiguration(uint32_t start, uint8_t* buffer, uint32_t length)
{
    readMemory(CONFIGURATION_MEMORY, start, buffer, length);
}

void VC0258Impl::processUVCCommand(const UVCCommandRequest& command)
{
    switch (command.prefix) {
    case UVC_PREFIX_CONTROLLER_REGISTER:
        processControllerRegisterCommand(command.address, command.value);
        break;
    case UVC_PREFIX_DAC:
        configureDAC(command.value);
        break;
    case UVC_PREFIX_ADC:
        writeADCValue(static_cast<uint8_t>(command.address), static_cast<uint8_t>(command.value));
        break;
    case UVC_PREFIX_SET_STROBE_BITS:
    case UVC_PREFIX_RESET_STROBE_BITS:
        writeStrobe(registerMap().switchStrobeBits(command.address, static_cast<uint16_t>(command.value),
                                                   command.prefix == UVC_PREFIX_SET_STROBE_BITS));
        break;
    default:
        break;
    }
}

void VC0258Impl::setI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value,
                              uint8_t addressBytes, uint8_t dataBytes, bool byteOrder)
{
    underChipMutex(
            [&] { setI2c(deviceAddress, registerAddress, value, addressBytes, dataBytes, byteOrder); });
}

uint32_t VC0258Impl::getI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes,
                                  uint8_t dataBytes, bool byteOrder)
{
    return underChipMutex(
            [&] { return getI2c(deviceAddress, registerAddress, addressBytes, dataBytes, byteOrder); });
}

} // namespace Kestravion::IO
