// The OV0570 chip class: the unit-6 register, control-information and EEPROM protocols.
#include "device-io/chips/OV0570Impl.h"

#include "device-io/chips/BridgeMemory.h"
#include "device-io/chips/MetaCommands.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BigEndian.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"

#include <algorithm>

namespace Kestravion::IO {
namespace {

constexpr unsigned int xuUnit = 6;
constexpr unsigned long controlInformationSelector = 1;
constexpr unsigned long registerSelector = 2;
constexpr unsigned long eepromSelector = 3;

constexpr std::size_t eepromFrameSize = 33;
constexpr uint32_t eepromBlockSize = 32;
// The highest start address the EEPROM operations accept.
constexpr uint32_t lastEEPROMStart = 0xFFFE;

// Control information: the header with entry 0, then 4 bytes for each further entry.
constexpr std::size_t controlHeaderSize = 16;
constexpr std::size_t deviceEntrySize = 4;
// The reply size read when the device gives no length.
constexpr std::size_t defaultControlInformationSize = 64;
// UVC gives a control's length in 16 bits.
constexpr int maximumControlLength = 0xFFFF;

constexpr uint16_t tofControllerAddress = 0x21;
constexpr uint16_t rgbSensorAddress = 0x9711;

// Device-table indices occupy bits 3-0 of a register frame's first byte.
constexpr uint8_t maximumFrameIndex = 0x0F;
constexpr uint8_t readFlag = 0x80;

// Register pairs of the meta ids 1000 to 1006 (1005, the modulation frequency, has its own sequence).
constexpr MetaRegisters metaRegisters[] = {
        {1000, 11, 12}, {1001, 13, 14}, {1002, 15, 16}, {1003, 20, 21}, {1004, 48, 49}, {1006, 51, 74},
};
constexpr uint32_t modulationFrequencyMeta = 1005;
constexpr uint32_t firstMetaId = 1000;

// syncFPGA: the status pattern the loop waits for and the one it finally accepts.
constexpr uint16_t syncLoopMask = 0xB000;
constexpr uint16_t syncFinalMask = 0xF000;
constexpr uint16_t syncPattern = 0x2000;
constexpr int syncAttempts = 4;

constexpr int gpioAttempts = 10;
constexpr unsigned long gpioPollMs = 20;
constexpr uint16_t gpio3Bit = 0x0008;

// The range lies in the EEPROM and ends at most writable bytes past its start.
bool fitsEEPROM(uint32_t start, uint32_t length, uint32_t writable)
{
    return isBridgeMemoryRange(start, length) && length - 1 <= writable;
}

uint32_t addressMask(uint8_t addressWidth)
{
    switch (addressWidth) {
    case 0:
        return 0xFF;
    case 1:
        return 0xFFFF;
    case 2:
        return 0xFFFFFF;
    default:
        return 0xFFFFFFFF;
    }
}

OV0570DeviceID deviceFromDescriptor(uint8_t descriptor, uint16_t deviceAddress, uint8_t extra)
{
    OV0570DeviceID device;
    device.addressWidth = static_cast<uint8_t>(descriptor >> 6 & 3);
    device.dataWidth = static_cast<uint8_t>(descriptor >> 4 & 3);
    device.flag = (descriptor & 1) != 0;
    device.deviceAddress = deviceAddress;
    device.extra = extra;
    return device;
}

} // namespace

OV0570Impl::OV0570Impl() = default;

OV0570Impl::OV0570Impl(std::unique_ptr<RegisterMap> registerMap, const CommandRegisters& commandRegisters)
    : m_registerMap(std::move(registerMap))
    , m_commandRegisters(commandRegisters)
{}

OV0570Impl::~OV0570Impl() = default;

void OV0570Impl::setup()
{}

void OV0570Impl::reset()
{
    m_adcToggle = 1;
}

void OV0570Impl::processCommand(Utils::SmartPtr<xuRequest> command)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    if (!command)
        throw Plugin::ArgumentPluginException("empty command");
    if (dynamic_cast<const setSystemStateRequest*>(command.get()))
        return;
    const auto* uvc = dynamic_cast<const UVCCommandRequest*>(command.get());
    if (!uvc)
        throw Plugin::ArgumentPluginException(Utils::Format("command of type % is not a UVC command") %
                                              static_cast<int>(command->type));
    const uint32_t address = uvc->address;
    const uint32_t value = uvc->value;
    switch (uvc->prefix) {
    case UVC_PREFIX_BRIDGE_REGISTER:
        setUSBBackendRegister(address, value);
        break;
    case UVC_PREFIX_CONTROLLER_REGISTER:
        if (address < firstMetaId)
            setTOFControllerRegister(address, value);
        else
            processMeta(address, value);
        break;
    case UVC_PREFIX_ADC:
        writeADCValue(address, value);
        break;
    case UVC_PREFIX_SET_STROBE_BITS:
    case UVC_PREFIX_RESET_STROBE_BITS:
        writeStrobe(registerMap().switchStrobeBits(address, static_cast<unsigned short>(value),
                                                   uvc->prefix == UVC_PREFIX_SET_STROBE_BITS));
        break;
    case UVC_PREFIX_RESET_FPGA:
        resetFPGA();
        break;
    case UVC_PREFIX_SYNC_FPGA:
        syncFPGA();
        break;
    default:
        // Prefix 2 and those from 8 on mean nothing to this bridge.
        break;
    }
}

void OV0570Impl::setTOFControllerRegister(uint32_t address, uint32_t value)
{
    getControlInformation();
    setRegister(m_tofControllerIndex, address, value);
}

uint16_t OV0570Impl::getTOFControllerRegister(uint32_t address)
{
    getControlInformation();
    return getRegister(m_tofControllerIndex, address);
}

void OV0570Impl::setUSBBackendRegister(uint32_t address, uint32_t value)
{
    getControlInformation();
    setRegister(m_usbBackendIndex, address, value);
}

uint16_t OV0570Impl::getUSBBackendRegister(uint32_t address)
{
    getControlInformation();
    return getRegister(m_usbBackendIndex, address);
}

void OV0570Impl::setRGBSensorRegister(uint8_t registerAddress, uint8_t value)
{
    getControlInformation();
    setRegister(m_rgbSensorIndex, registerAddress, value);
}

uint16_t OV0570Impl::getRGBSensorRegister(uint8_t registerAddress)
{
    getControlInformation();
    return getRegister(m_rgbSensorIndex, registerAddress);
}

void OV0570Impl::setI2c(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value, uint8_t, uint8_t,
                        bool)
{
    getControlInformation();
    setRegister(lookupDeviceAddress(deviceAddress), registerAddress, value);
}

uint16_t OV0570Impl::getI2c(uint8_t deviceAddress, uint32_t registerAddress, uint8_t, uint8_t, bool)
{
    getControlInformation();
    return getRegister(lookupDeviceAddress(deviceAddress), registerAddress);
}

uint16_t OV0570Impl::getTOFControllerFirmwareVersion()
{
    return getTOFControllerRegister(commandRegisters().firmwareVersionRegister);
}

uint32_t OV0570Impl::getUSBBackendFirmwareVersion()
{
    getControlInformation();
    const auto& version = m_usbBackendFirmwareVersion;
    return Utils::BigEndian::load<uint32_t>(version.data());
}

void OV0570Impl::writeADCValue(uint32_t channel, uint32_t value)
{
    const CommandRegisters& registers = commandRegisters();
    setTOFControllerRegister(registers.adcDataRegister, value);
    const uint8_t toggle = m_adcToggle;
    m_adcToggle ^= 1;
    setTOFControllerRegister(registers.adcControlRegister, (channel << 2 | toggle) & 0xFFFF);
}

void OV0570Impl::setStrobe(int strobe)
{
    writeStrobe(registerMap().switchStrobe(strobe, true));
}

void OV0570Impl::resetStrobe(int strobe)
{
    writeStrobe(registerMap().switchStrobe(strobe, false));
}

void OV0570Impl::writeStrobe(RegisterMap::StrobeWrite write)
{
    setTOFControllerRegister(write.address, write.value);
}

uint16_t OV0570Impl::getStrobeCachedValue(int strobe)
{
    return registerMap().getStrobeCachedValue(strobe);
}

void OV0570Impl::setModFreq(uint32_t value)
{
    for (const auto& [address, registerValue] : modulationFrequencyWrites(value))
        setTOFControllerRegister(address, registerValue);
}

void OV0570Impl::processMeta(uint32_t id, uint32_t value)
{
    if (id == modulationFrequencyMeta)
        return setModFreq(value);
    const MetaRegisters* meta = findMetaRegisters(metaRegisters, id);
    if (!meta)
        throw Plugin::ArgumentPluginException(Utils::Format("meta command % is not supported") % id);
    setTOFControllerRegister(meta->lowRegister, value & 0xFFFF);
    setTOFControllerRegister(meta->highRegister, value >> 16);
}

void OV0570Impl::syncFPGA()
{
    const uint32_t statusRegister = commandRegisters().firmwareVersionRegister;
    uint16_t status = getTOFControllerRegister(statusRegister);
    for (int attempt = 0; attempt < syncAttempts && (status & syncLoopMask) != syncPattern; ++attempt) {
        getTOFControllerRegister(statusRegister);
        status = getTOFControllerRegister(statusRegister);
    }
    if ((status & syncFinalMask) != syncPattern)
        throw Plugin::IOPluginException("failed to sync with FPGA");
}

void OV0570Impl::resetFPGA()
{
    const uint32_t gpioRegister = commandRegisters().gpioStatusRegister;
    for (int attempt = 0; attempt < gpioAttempts; ++attempt) {
        Utils::Threading::ThreadBase::sleep(gpioPollMs);
        if (getUSBBackendRegister(gpioRegister) & gpio3Bit)
            return;
    }
    if (Utils::ScopedLogger logger; logger)
        logger->warning("Didn't get GPIO3 high! Missing HW tweak?");
}

void OV0570Impl::setUSBBackendFirmware(uint32_t start, const uint8_t* data, uint32_t length)
{
    getControlInformation();
    checkEEPROMStart(start);
    uint32_t first = 0;
    uint32_t writable = 0;
    setEEPROMWriteAddress(start, 0);
    getEEPROMWritableSize(first, writable);
    if (!fitsEEPROM(start, length, writable))
        throw Plugin::IOPluginException("length is out of range");
    setEEPROMWriteAddress(start, start + length - 1);
    setEEPROMState(EEPROM_WRITE_START);
    for (uint32_t offset = 0; offset < length; offset += eepromBlockSize)
        setEEPROMData(data + offset, std::min(eepromBlockSize, length - offset));
    setEEPROMState(EEPROM_WRITE_END);
}

void OV0570Impl::getUSBBackendFirmware(uint32_t start, uint8_t* buffer, uint32_t length)
{
    getControlInformation();
    checkEEPROMStart(start);
    uint32_t first = 0;
    uint32_t writable = 0;
    setEEPROMWriteAddress(0, 0);
    getEEPROMWritableSize(first, writable);
    if (!fitsEEPROM(start, length, writable))
        throw Plugin::IOPluginException(Utils::Format("length is out of range should be less than %") %
                                        writable);
    setEEPROMWriteAddress(start, start + length - 1);
    getEEPROMWritableSize(first, writable);
    setEEPROMState(EEPROM_READ_PREPARE);
    setEEPROMState(EEPROM_READ_START);
    for (uint32_t offset = 0; offset < length; offset += eepromBlockSize)
        getEEPROMData(buffer + offset, std::min(eepromBlockSize, length - offset));
    setEEPROMState(EEPROM_READ_END);
}

std::vector<uint8_t> OV0570Impl::getUSBBackendFirmware(uint32_t start, uint32_t length)
{
    checkEEPROMStart(start);
    // Checked before the buffer is allocated, so a refused length costs no memory.
    if (length > bridgeMemorySize)
        throw Plugin::IOPluginException("length is out of range");
    std::vector<uint8_t> bytes(length);
    getUSBBackendFirmware(start, bytes.data(), length);
    return bytes;
}

void OV0570Impl::setUSBBackendConfiguration(uint32_t start, const uint8_t* data, uint32_t length)
{
    setUSBBackendFirmware(start, data, length);
}

void OV0570Impl::getUSBBackendConfiguration(uint32_t start, uint8_t* buffer, uint32_t length)
{
    getUSBBackendFirmware(start, buffer, length);
}

std::vector<uint8_t> OV0570Impl::getUSBBackendConfiguration(uint32_t start, uint32_t length)
{
    return getUSBBackendFirmware(start, length);
}

void OV0570Impl::setStrobeLocked(int strobe)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    setStrobe(strobe);
}

void OV0570Impl::resetStrobeLocked(int strobe)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    resetStrobe(strobe);
}

void OV0570Impl::setTOFControllerRegisterLocked(uint32_t address, uint32_t value)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    setTOFControllerRegister(address, value);
}

uint16_t OV0570Impl::getTOFControllerRegisterLocked(uint32_t address)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getTOFControllerRegister(address);
}

uint16_t OV0570Impl::getTOFControllerFirmwareVersionLocked()
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getTOFControllerFirmwareVersion();
}

void OV0570Impl::setUSBBackendRegisterLocked(uint32_t address, uint32_t value)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    setUSBBackendRegister(address, value);
}

uint16_t OV0570Impl::getUSBBackendRegisterLocked(uint32_t address)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getUSBBackendRegister(address);
}

void OV0570Impl::setRGBSensorRegisterLocked(uint8_t registerAddress, uint8_t value)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    setRGBSensorRegister(registerAddress, value);
}

uint16_t OV0570Impl::getRGBSensorRegisterLocked(uint8_t registerAddress)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getRGBSensorRegister(registerAddress);
}

uint32_t OV0570Impl::getUSBBackendFirmwareVersionLocked()
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getUSBBackendFirmwareVersion();
}

void OV0570Impl::setI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint32_t value,
                              uint8_t addressBytes, uint8_t dataBytes, bool flag)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    setI2c(deviceAddress, registerAddress, value, addressBytes, dataBytes, flag);
}

uint16_t OV0570Impl::getI2cLocked(uint8_t deviceAddress, uint32_t registerAddress, uint8_t addressBytes,
                                  uint8_t dataBytes, bool flag)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getI2c(deviceAddress, registerAddress, addressBytes, dataBytes, flag);
}

void OV0570Impl::setUSBBackendConfigurationLocked(uint32_t start, const uint8_t* data, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    setUSBBackendConfiguration(start, data, length);
}

void OV0570Impl::getUSBBackendConfigurationLocked(uint32_t start, uint8_t* buffer, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    getUSBBackendConfiguration(start, buffer, length);
}

std::vector<uint8_t> OV0570Impl::getUSBBackendConfigurationLocked(uint32_t start, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getUSBBackendConfiguration(start, length);
}

void OV0570Impl::getUSBBackendFirmwareLocked(uint32_t start, uint8_t* buffer, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    getUSBBackendFirmware(start, buffer, length);
}

std::vector<uint8_t> OV0570Impl::getUSBBackendFirmwareLocked(uint32_t start, uint32_t length)
{
    Utils::Threading::AutoLock lock(m_chipMutex);
    return getUSBBackendFirmware(start, length);
}

void OV0570Impl::getControlInformation()
{
    if (m_controlInformationRead.load(std::memory_order_acquire))
        return;
    Utils::Threading::AutoLock lock(m_controlInformationMutex);
    if (m_controlInformationRead.load(std::memory_order_relaxed))
        return;
    parseControlInformation(readControlInformation());
    m_controlInformationRead.store(true, std::memory_order_release);
}

std::vector<uint8_t> OV0570Impl::readControlInformation()
{
    int length = 0;
    try {
        length = len(xuUnit, controlInformationSelector);
    } catch (const Plugin::PluginException&) {
        // Logged when it was built; without a length the reply gets the default size.
        length = 0;
    }
    if (length > maximumControlLength)
        throw Plugin::IOPluginException(Utils::Format("control information length % is out of range") %
                                        length);
    std::vector<uint8_t> reply(length > 0 ? static_cast<std::size_t>(length) : defaultControlInformationSize);
    if (length >= 0) {
        recv(xuUnit, controlInformationSelector, reply.size(), reply.data(), true);
        return reply;
    }

    // The back end cannot ask for the length: the driver accepts only the control's own size, so try the
    // usual sizes, larger ones first; the failure of the last one reaches the caller.
    constexpr std::size_t probeSizes[] = {36, 40, 44, 48, 52, 56, 60, 64, 32, 28, 24, 20};
    constexpr std::size_t lastProbeSize = 16;
    for (const std::size_t size : probeSizes) {
        reply.assign(size, 0);
        try {
            recv(xuUnit, controlInformationSelector, size, reply.data(), true);
            return reply;
        } catch (const Plugin::IOPluginException&) {
            // Not the control's size; the next one may be.
        }
    }
    reply.assign(lastProbeSize, 0);
    recv(xuUnit, controlInformationSelector, lastProbeSize, reply.data(), true);
    return reply;
}

void OV0570Impl::parseControlInformation(const std::vector<uint8_t>& reply)
{
    if (reply.size() < controlHeaderSize)
        throw Plugin::IOPluginException(Utils::Format("control information of % bytes is too short") %
                                        static_cast<int>(reply.size()));
    const std::size_t announced = reply[15];
    const std::size_t held = (reply.size() - controlHeaderSize) / deviceEntrySize;
    if (announced > held)
        throw Plugin::IOPluginException(Utils::Format("control information announces % devices but holds %") %
                                        static_cast<int>(announced) % static_cast<int>(held));

    // The header byte and the header's three 16-bit words mean nothing to these operations.
    std::copy(reply.begin() + 1, reply.begin() + 5, m_usbBackendFirmwareVersion.begin());

    std::vector<OV0570DeviceID> devices;
    devices.reserve(announced + 1);
    devices.push_back(
            deviceFromDescriptor(reply[12], static_cast<uint16_t>(reply[13] | reply[14] << 8), 0xFF));
    uint8_t tofController = 0;
    uint8_t rgbSensor = 0;
    for (std::size_t index = 1; index <= announced; ++index) {
        const uint8_t* entry = &reply[controlHeaderSize + deviceEntrySize * (index - 1)];
        devices.push_back(
                deviceFromDescriptor(entry[0], Utils::BigEndian::load<uint16_t>(entry + 1), entry[3]));
        if (devices.back().deviceAddress == tofControllerAddress)
            tofController = static_cast<uint8_t>(index);
        if (devices.back().deviceAddress == rgbSensorAddress)
            rgbSensor = static_cast<uint8_t>(index);
    }
    m_devices = std::move(devices);
    m_usbBackendIndex = 0;
    m_tofControllerIndex = tofController;
    m_rgbSensorIndex = rgbSensor;
}

uint8_t OV0570Impl::lookupDeviceAddress(uint8_t deviceAddress)
{
    for (std::size_t index = 1; index < m_devices.size(); ++index) {
        if (m_devices[index].deviceAddress == deviceAddress)
            return static_cast<uint8_t>(index);
    }
    throw Plugin::IOPluginException("deviceAddress not found");
}

void OV0570Impl::setRegister(uint8_t index, uint32_t address, uint32_t value)
{
    const OV0570DeviceID& device = m_devices.at(index);
    setRegister(index, device.addressWidth, device.dataWidth, address, value);
}

void OV0570Impl::setRegister(uint8_t index, uint8_t addressWidth, uint8_t dataWidth, uint32_t address,
                             uint32_t value)
{
    auto frame = registerFrame(index, addressWidth, dataWidth, address, value);
    send(xuUnit, registerSelector, frame.size(), frame.data());
}

uint16_t OV0570Impl::getRegister(uint8_t index, uint32_t address)
{
    const OV0570DeviceID& device = m_devices.at(index);
    auto frame = registerFrame(index, device.addressWidth, device.dataWidth, address, 0);
    frame[0] |= readFlag;
    recv(xuUnit, registerSelector, frame.size(), frame.data(), false);
    return static_cast<uint16_t>(frame[3] | frame[4] << 8);
}

std::array<uint8_t, 7> OV0570Impl::registerFrame(uint8_t index, uint8_t addressWidth, uint8_t dataWidth,
                                                 uint32_t address, uint32_t value) const
{
    if (index > maximumFrameIndex)
        throw Plugin::IOPluginException(Utils::Format("device % of the table cannot be addressed") %
                                        static_cast<int>(index));
    const bool wideData = dataWidth != 0;
    address &= addressMask(addressWidth);
    value &= wideData ? 0xFFFF : 0xFF;
    // The data width takes one bit: a code above 1 means two bytes like 1, and must not spill into the
    // address width's bits.
    return {static_cast<uint8_t>(index | (addressWidth & 3) << 5 | (wideData ? 1 : 0) << 4),
            static_cast<uint8_t>(address & 0xFF),
            static_cast<uint8_t>(address >> 8 & 0xFF),
            static_cast<uint8_t>(value & 0xFF),
            static_cast<uint8_t>(value >> 8 & 0xFF),
            static_cast<uint8_t>(address >> 16 & 0xFF),
            static_cast<uint8_t>(address >> 24 & 0xFF)};
}

void OV0570Impl::setEEPROMWriteAddress(uint32_t start, uint32_t end)
{
    std::array<uint8_t, eepromFrameSize> frame{};
    frame[0] = EEPROM_ADDRESS_RANGE;
    frame[1] = static_cast<uint8_t>(start & 0xFF);
    frame[2] = static_cast<uint8_t>(start >> 8 & 0xFF);
    frame[3] = static_cast<uint8_t>(end & 0xFF);
    frame[4] = static_cast<uint8_t>(end >> 8 & 0xFF);
    send(xuUnit, eepromSelector, frame.size(), frame.data());
}

void OV0570Impl::getEEPROMWritableSize(uint32_t& first, uint32_t& writable)
{
    std::array<uint8_t, eepromFrameSize> frame{};
    recv(xuUnit, eepromSelector, frame.size(), frame.data(), true);
    first = static_cast<uint32_t>(frame[0] | frame[1] << 8);
    writable = static_cast<uint32_t>(frame[2] | frame[3] << 8);
}

void OV0570Impl::setEEPROMState(EEPROMControlCodes code)
{
    std::array<uint8_t, eepromFrameSize> frame{};
    frame[0] = code;
    send(xuUnit, eepromSelector, frame.size(), frame.data());
}

void OV0570Impl::getEEPROMData(uint8_t* buffer, uint32_t count)
{
    std::array<uint8_t, eepromFrameSize> frame{};
    recv(xuUnit, eepromSelector, frame.size(), frame.data(), true);
    std::copy(frame.begin() + 1, frame.begin() + 1 + count, buffer);
}

void OV0570Impl::setEEPROMData(const uint8_t* buffer, uint32_t count)
{
    std::array<uint8_t, eepromFrameSize> frame{};
    frame[0] = EEPROM_WRITE_DATA;
    std::copy(buffer, buffer + count, frame.begin() + 1);
    send(xuUnit, eepromSelector, frame.size(), frame.data());
}

void OV0570Impl::checkEEPROMStart(uint32_t start) const
{
    if (start > lastEEPROMStart)
        throw Plugin::IOPluginException("startAddress must be less than 0xFFFF");
}

RegisterMap& OV0570Impl::registerMap()
{
    return requireRegisterMap(m_registerMap);
}

const OV0570Impl::CommandRegisters& OV0570Impl::commandRegisters() const
{
    if (!m_commandRegisters)
        throw Plugin::InvalidOperationPluginException("the chip object has no command registers");
    return *m_commandRegisters;
}

} // namespace Kestravion::IO
