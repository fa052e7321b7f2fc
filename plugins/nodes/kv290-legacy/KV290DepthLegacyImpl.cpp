// The legacy KV290 depth node: lifecycle, ROM layouts, FPGA upload, streaming, command records and sensors.
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/QVGADRegisterTable.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/getGPIORequest.h"
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "plugin-framework/requests/setGPIORequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugin-framework/requests/sleepRequest.h"
#include "plugins/common/fx2/FX2CommandSteps.h"
#include "plugins/common/fx2/FX2FirmwareUpload.h"
#include "plugins/common/fx2/FX2NodeSteps.h"
#include "plugins/common/fx2/FX2SerialNumber.h"
#include "plugins/common/fx2/KV290SharedOperations.h"
#include "plugins/common/rom-layout/ROMLayout.h"
#include "plugins/nodes/kv290-legacy/KV290RomLayout.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyModeGenerator.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/Diagnostic.h"

#include <cstring>
#include <fstream>
#include <utility>

namespace Kestravion::Plugin {
namespace {

constexpr uint32_t romStart = 0x3000;
constexpr uint32_t romEnd = 0xC000;
constexpr uint32_t developmentRomEnd = 0x4000;
constexpr uint32_t romChunk = 10;
constexpr unsigned long long serialNumberElement = 4;
constexpr uint64_t powerSwitchFlag = 0x20000;
constexpr uint64_t accelerometerCapability = 0x2;
constexpr const char* builtInImage = "kv285_2_0_build41_EP4CE15M8.pse";
constexpr const char* uploadStartFailure =
        "start of firmware upload failed - received 0x%{:x} - expected 0x%{:x}";
constexpr float builtConfigurationsFrequency = 48000000.0F;
constexpr unsigned int controllerVersionRegister = 16;
constexpr unsigned int lowLatencyRegister = 7;
constexpr uint16_t lowLatencyOffBit = 0x200;
constexpr unsigned int streamEnableRegister = 6;
constexpr int streamEnableStrobe = 29;
constexpr unsigned int auxWriteData = 42;
constexpr unsigned int auxCommand = 43;
constexpr unsigned int auxReadData = 44;
constexpr unsigned int auxHandshakeRegister = 7;
constexpr int handshakeAttempts = 100;
constexpr unsigned int lastClearedRegister = 49;
constexpr unsigned int resetPllField = 11;
constexpr unsigned int softResetField = 1;
constexpr unsigned int accelerometerScaleRegister = 48;
constexpr unsigned int defaultAccelerometerScale = 60;
constexpr unsigned int qvgadSensor = 0;
constexpr unsigned int laserSensor = 10;
constexpr uint16_t resetPin = 1;
constexpr uint16_t powerPin = 2;
constexpr uint16_t uploadPin = 3;
constexpr uint16_t acknowledgePin = 7;
constexpr uint16_t streamPin = 9;
constexpr unsigned long powerOnDelay = 150;
constexpr unsigned long stopDelay = 150;
constexpr unsigned long handshakeDelay = 10;

bool developmentBoard(uint32_t vendorId, uint32_t productId)
{
    return (vendorId == 0x04B4 && (productId == 0x1003 || productId == 0x1004)) ||
           (vendorId == 0 && productId == 0x1003);
}

// The ROM objects of sections the tagged container lacks.
std::unique_ptr<ROM::Object> createLegacyROMObject(void* context, ROM::ContainerSectionType type, uint16_t)
{
    switch (type) {
    case ROM::ContainerSectionType::SystemInfo:
        return std::make_unique<ROM::SystemInfo>();
    case ROM::ContainerSectionType::SystemCalibration: {
        const auto* layout = static_cast<const ROMLayoutInterface*>(context);
        const ImageRegistrationCalibration fallback = getSystemCalibration_fallback(layout->getLensType());
        std::vector<ROM::IntrinsicsData> depth;
        for (const CameraIntrinsics& intrinsics : fallback.depthIntrinsics)
            depth.emplace_back(ROM::IntrinsicsData::DEPTH, intrinsics);
        auto calibration = std::make_unique<ROM::SystemCalibration>();
        calibration->setDepthIntrinsics(depth);
        return calibration;
    }
    case ROM::ContainerSectionType::Configuration:
        return std::make_unique<ROM::Configuration>();
    case ROM::ContainerSectionType::Diagnostic:
        return std::make_unique<ROM::Diagnostic>();
    default:
        return nullptr;
    }
}

// Reads the whole image, bounded before anything is allocated.
std::vector<uint8_t> readFirmwareImage(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file.is_open())
        throw InitializationPluginException(Utils::Format("Failed to open firmware file '%'") % path);
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maximumFirmwareImageSize)
        throw InitializationPluginException(Utils::Format("firmware file '%' is larger than % bytes") % path %
                                            maximumFirmwareImageSize);
    std::vector<uint8_t> image(static_cast<std::size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(image.data()), size);
    if (file.gcount() != size)
        throw InitializationPluginException(Utils::Format("Failed to read firmware file '%'") % path);
    return image;
}

} // namespace

KV290DepthLegacyImpl::KV290DepthLegacyImpl()
    : KV290NodeBase(kv290LegacyDepthGUID, {FirmwareSizeUnit::Bytes, {}, PLUGIN_EXCEPTION_INITIALIZATION})
{}

KV290DepthLegacyImpl::~KV290DepthLegacyImpl() = default;

IO::Register KV290DepthLegacyImpl::qvgadField(unsigned int id)
{
    if (id < 1 || id > IO::qvgadFieldCount)
        throw ArgumentPluginException(Utils::Format("unknown QVGA-D field %") % id);
    // The sensor's own lower-case names, where the shared map answers the REG_ forms.
    const IO::QVGADFieldRow& row = IO::qvgadFieldTable[id - 1];
    return IO::Register(row.name, row.value, row.address, row.lsb, row.msb);
}

// --- Lifecycle -------------------------------------------------------------------------------------------

void KV290DepthLegacyImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store,
                                      DepthProcessorData* data)
{
    DepthNodeInterface::initialize(event, store, data);
    const Utils::Threading::AutoLock lock(m_mutex);
    m_vendorId = event->hardwareIds.vendorId;
    m_productId = event->hardwareIds.productId;
    m_revision = event->hardwareIds.revision;
    m_interfaceNumber = event->hardwareIds.interface;
    attachDevice();
    try {
        initializeDevice();
    } catch (const PluginException& failure) {
        // Whatever step failed, the core's retry finds the board off and the device closed.
        tryPowerOff();
        tryCloseDevice();
        if (failure.type() == PLUGIN_EXCEPTION_INITIALIZATION)
            throw;
        kv_throw(failure);
    }
}

void KV290DepthLegacyImpl::initializeDevice()
{
    try {
        device().open();
        readFX2FirmwareVersion();
        std::optional<Core::ROMElement> serialElement;
        try {
            serialElement = store().getROMElement(serialNumberElement);
        } catch (const NotSupportedPluginException&) {
            // An optional element the descriptor does not map: readSerialNumber says so and reads nothing.
        }
        readSerialNumber(
                serialElement,
                [this](uint32_t address, uint8_t* buffer, uint32_t length) {
                    readROM(address, buffer, length);
                },
                m_fx2FirmwareVersion, m_serialNumber);
        setupROMLayout();
        prepareDevice({});
        try {
            m_controller.readVersion();
        } catch (const PluginException&) {
            tryPowerOff();
            throw;
        }
    } catch (const PluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
    // Steps 7 and 8 keep their own kinds; the caller powers off and closes on them too.
    buildConfigurations();
    try {
        setPower(false);
    } catch (const PluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
}

void KV290DepthLegacyImpl::setupROMLayout()
{
    m_romLayout.reset();
    auto tagged = std::make_unique<ROMLayout>();
    ROMLayout& generic = *tagged;
    m_romLayout = std::move(tagged);
    const uint32_t end = developmentBoard(m_vendorId, m_productId) ? developmentRomEnd : romEnd;
    if (generic.initialize(*this, romStart, end, romChunk, false, createLegacyROMObject, &generic))
        return;
    m_romLayout.reset();
    m_romLayout = std::make_unique<KV290RomLayout>(
            getDescriptorStore(),
            [this](uint32_t address, uint8_t* buffer, uint32_t length) { readROM(address, buffer, length); });
}

void KV290DepthLegacyImpl::buildConfigurations()
{
    const bool firstBuild = m_configurations.empty();
    m_configurations.clear();
    m_modulationFrequency = builtConfigurationsFrequency;
    KV290LegacyModeGenerator generator({*this, *m_romLayout, m_registerMap, store(), m_productId},
                                       {m_hasDefaultConfiguration, m_defaultSectionUid});
    generator.buildModeList(m_configurations);
    // Only the first build applies a mode: a rebuild keeps the configuration applied before.
    if (firstBuild && !m_configurations.empty())
        setConfiguration(m_configurations.front());
}

void KV290DepthLegacyImpl::dispose()
{
    {
        const Utils::Threading::AutoLock lock(m_mutex);
        m_configurations.clear();
    }
    detachDevice();
}

void KV290DepthLegacyImpl::getVersions(int& controllerVersion, int& backendVersion)
{
    controllerVersion = m_controller.version();
    backendVersion = m_fx2FirmwareVersion;
}

void KV290DepthLegacyImpl::reservedA()
{}

void KV290DepthLegacyImpl::reservedB()
{}

// --- FPGA image ------------------------------------------------------------------------------------------

std::string KV290DepthLegacyImpl::getFirmwarePath(const ConfigurationPtr& configuration) const
{
    const std::optional<std::string> directory = firmwareDirectory();
    if (!directory)
        throw InitializationPluginException("Cannot find root directory for KestravionSDK");
    const auto* descriptor = dynamic_cast<const Core::DepthNodeDescriptor*>(store().getNodeDescriptor());
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (descriptor && !descriptor->firmwareFileName.empty() && depth && depth->getDealiasing())
        return *directory + descriptor->firmwareFileName;
    return *directory + builtInImage;
}

void KV290DepthLegacyImpl::prepareDevice(const ConfigurationPtr& configuration)
{
    try {
        setPower(true);
    } catch (const PluginException& failure) {
        tryPowerOff();
        throw InitializationPluginException(failure.message());
    }
    const std::string path = getFirmwarePath(configuration);
    try {
        const std::vector<uint8_t> image = readFirmwareImage(path);
        m_fx2.setGpio(uploadPin, 0);
        m_fx2.setGpio(uploadPin, 1);
        uploadFirmware(m_fx2, image, FirmwareSizeUnit::Bytes, uploadStartFailure);
    } catch (const PluginException& failure) {
        tryPowerOff();
        throw InitializationPluginException(failure.message());
    }
}

// --- Board access ----------------------------------------------------------------------------------------

void KV290DepthLegacyImpl::writeGPIO(uint16_t pin, uint8_t level)
{
    m_fx2.setGpio(pin, level);
}

void KV290DepthLegacyImpl::setPower(bool on)
{
    if (!(store().getDepthFlags() & powerSwitchFlag))
        return;
    if (!on)
        return writeGPIO(powerPin, 0);
    writeGPIO(streamPin, 0);
    writeGPIO(powerPin, 1);
    Utils::Threading::ThreadBase::sleep(powerOnDelay);
}

void KV290DepthLegacyImpl::writeAuxRegister(unsigned int address, uint8_t value)
{
    m_controller.writeRegister(auxWriteData, value);
    m_auxPortToggle = !m_auxPortToggle;
    m_controller.writeRegister(auxCommand,
                               static_cast<uint16_t>((address & 0x7F) << 3 | (m_auxPortToggle ? 1 : 0)));
}

uint8_t KV290DepthLegacyImpl::readAuxRegister(unsigned int address)
{
    m_auxPortToggle = !m_auxPortToggle;
    m_controller.writeRegister(auxCommand,
                               static_cast<uint16_t>((m_auxPortToggle ? 1 : 0) | 2 | (address & 0x7F) << 3));
    return static_cast<uint8_t>(m_controller.readRegister(auxReadData) & 0xFF);
}

void KV290DepthLegacyImpl::setQVGADRegisterField(unsigned int id, uint32_t value)
{
    qvgadField(id);
    m_controller.setQvgadRegisterField(static_cast<IO::QVGAD_register_map::Commands>(id - 1), value);
}

uint32_t KV290DepthLegacyImpl::getQVGADRegisterField(unsigned int id)
{
    const IO::Register field = qvgadField(id);
    return field.extract(m_controller.readQvgadRegister(field.address));
}

void KV290DepthLegacyImpl::resetTOFController()
{
    writeGPIO(resetPin, 0);
    writeGPIO(resetPin, 1);
    for (unsigned int address = 0; address <= lastClearedRegister; ++address)
        m_controller.writeRegister(address, 0);
    m_controller.resetToggles();
    m_auxPortToggle = false;
    m_streaming = false;
}

void KV290DepthLegacyImpl::stopDevice()
{
    device().disableStreaming(false);
    // The toggles, the flag and the cache are reset on every way out: a stale cache would corrupt the next
    // field write, a node left "streaming" would refuse low-latency changes.
    struct ResetOnExit
    {
        KV290DepthLegacyImpl& node;
        ~ResetOnExit()
        {
            node.m_controller.resetChannels();
            node.m_auxPortToggle = false;
            node.m_streaming = false;
        }
    } reset{*this};
    try {
        writeGPIO(streamPin, 0);
        Utils::Threading::ThreadBase::sleep(stopDelay);
        writeAuxRegister(auxHandshakeRegister, 0);
        setQVGADRegisterField(resetPllField, 1);
        setQVGADRegisterField(softResetField, 1);
        m_controller.writeRegister(
                streamEnableRegister,
                static_cast<uint16_t>(m_controller.readRegister(streamEnableRegister) & ~1u));
        resetTOFController();
    } catch (const IOPluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Failed to stop device: %", failure.message());
        // The node's toggles go back to 0 below; without the FPGA reset the board's would not, and the next
        // command repeating its port's toggle would be ignored by the board.
        try {
            writeGPIO(resetPin, 0);
            writeGPIO(resetPin, 1);
        } catch (const PluginException& ignored) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to reset the TOF controller: %",
                            ignored.message());
        }
    }
}

// --- Configurations and streaming ------------------------------------------------------------------------

std::vector<KV290DepthLegacyImpl::ConfigurationPtr> KV290DepthLegacyImpl::getConfigurations()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_configurations;
}

KV290DepthLegacyImpl::ConfigurationPtr KV290DepthLegacyImpl::getDefaultConfiguration()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (m_configurations.empty() || !m_hasDefaultConfiguration)
        return {};
    for (const ConfigurationPtr& configuration : m_configurations)
        if (configuration->getSectionUID() == m_defaultSectionUid)
            return configuration;
    return m_configurations.front();
}

void KV290DepthLegacyImpl::setConfiguration(ConfigurationPtr configuration)
{
    if (!keepModulationFrequency(configuration.get()))
        throw ArgumentPluginException("setConfiguration needs a depth configuration");
    const Utils::Threading::AutoLock lock(m_currentLock);
    m_currentConfiguration = std::move(configuration);
}

KV290DepthLegacyImpl::ConfigurationPtr KV290DepthLegacyImpl::currentConfiguration() const
{
    const Utils::Threading::AutoLock lock(m_currentLock);
    return m_currentConfiguration;
}

KV290DepthLegacyImpl::ConfigurationPtr
KV290DepthLegacyImpl::getOnTheFlyConfiguration(uint8_t index, ConfigurationPtr current)
{
    const uint16_t wanted = current && current->getSectionUID() == 0x222 && index == 1 ? 0x221 : 0x220;
    for (const ConfigurationPtr& configuration : m_configurations)
        if (configuration->getSectionUID() == wanted)
            return configuration;
    return {};
}

int32_t KV290DepthLegacyImpl::getMaximumRawBytesPerPixel()
{
    return 8;
}

int32_t KV290DepthLegacyImpl::getDVPFrameMode()
{
    return 4;
}

void KV290DepthLegacyImpl::startStreaming(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    // Refused before the upload: the image would be sent for a start that cannot succeed.
    checkLowLatency(configuration);
    try {
        prepareDevice(configuration);
    } catch (const PluginException& failure) {
        throw StreamingPluginException(failure.message());
    }
    try {
        enableDeviceStreaming(configuration);
    } catch (const PluginException& failure) {
        tryStopDevice();
        tryPowerOff();
        throw StreamingPluginException(failure.message());
    }
    m_streaming = true;
}

void KV290DepthLegacyImpl::enableDeviceStreaming(const ConfigurationPtr& configuration)
{
    resetTOFController();
    m_auxPortToggle = (m_controller.readRegister(auxCommand) & 1) != 0;
    if (configuration)
        runCommandList(&configuration->getCommands());
    bool answered = false;
    for (int attempt = 0; attempt < handshakeAttempts && !answered; ++attempt) {
        writeAuxRegister(auxHandshakeRegister, 1);
        readAuxRegister(auxHandshakeRegister);
        answered = readAuxRegister(auxHandshakeRegister) != 0;
        if (!answered)
            Utils::Threading::ThreadBase::sleep(handshakeDelay);
    }
    if (!answered)
        throw StreamingPluginException("Failed to enable streaming");
    writeGPIO(streamPin, 1);
    if (!m_lowLatency)
        m_controller.writeRegister(
                lowLatencyRegister,
                static_cast<uint16_t>(m_controller.readRegister(lowLatencyRegister) | lowLatencyOffBit));
    m_controller.setStrobe(m_registerMap, streamEnableStrobe);
    device().enableStreaming(configuration);
}

void KV290DepthLegacyImpl::stopStreaming(uint32_t)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    tryStopDevice();
    tryPowerOff();
}

void KV290DepthLegacyImpl::tryStopDevice()
{
    try {
        stopDevice();
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to stop device: %", failure.message());
    }
}

void KV290DepthLegacyImpl::tryPowerOff()
{
    try {
        setPower(false);
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to power off: %", failure.message());
    }
}

void KV290DepthLegacyImpl::tryCloseDevice()
{
    try {
        device().close();
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to close the device: %", failure.message());
    }
}

// --- Command records -------------------------------------------------------------------------------------

void KV290DepthLegacyImpl::executeRequest(const IO::xuRequest& request)
{
    switch (request.type) {
    case IO::XU_REQUEST_SET_I2C_REGISTER:
        return executeSetI2CRegisterRequest(request);
    case IO::XU_REQUEST_GET_I2C_REGISTER:
        return executeGetI2CRegisterRequest(request);
    case IO::XU_REQUEST_SET_GPIO:
    case IO::XU_REQUEST_GET_GPIO:
        return executeGPIORequest(request);
    case IO::XU_REQUEST_SET_SYSTEM_STATE: {
        const auto& state = static_cast<const IO::setSystemStateRequest&>(request);
        const int rawOutputMode = getIntParameterValue(state, PARAMETER_TYPE_RAW_OUTPUT_MODE);
        const bool dealiasing = getBoolParameterValue(state, PARAMETER_TYPE_DEALIASING_ON);
        return device().setOutputFormat({rawOutputMode, static_cast<uint8_t>(dealiasing ? 1 : 0)});
    }
    case IO::XU_REQUEST_SLEEP:
        return Utils::Threading::ThreadBase::sleep(static_cast<const IO::sleepRequest&>(request).duration);
    default:
        throw NotSupportedPluginException("operation not supported");
    }
}

namespace {

// The real I2C target of a request, lengths checked first; the EEPROM always with 16-bit addresses.
I2CRegister realTarget(unsigned int slave, unsigned int registerAddress, unsigned int addressLength,
                       unsigned int valueLength)
{
    return {slave, registerAddress, slave == 0x51 ? 2u : addressLength, valueLength};
}

// Every real target's value travels most significant byte first.
std::vector<uint16_t> msbFirst(const I2CRegister& target)
{
    return {static_cast<uint16_t>((target.deviceAddress | (target.addressLength == 2 ? 0x100u : 0u)) &
                                  0xFFFF)};
}

void checkLengths(unsigned int addressLength, unsigned int valueLength, const char* verb)
{
    if (addressLength != 1 && addressLength != 2)
        throw IOPluginException(Utils::Format("cannot % i2c register with an address length of %") % verb %
                                addressLength);
    if (valueLength < 1 || valueLength > 4)
        throw IOPluginException(Utils::Format("cannot % i2c register with value length of %") % verb %
                                valueLength);
}

} // namespace

void KV290DepthLegacyImpl::executeSetI2CRegisterRequest(const IO::xuRequest& request)
{
    const auto& write = static_cast<const IO::setI2CRegisterRequest&>(request);
    checkLengths(write.addressLength, write.valueLength, "write");
    if (write.addressLength == 1 && write.slaveAddress == qvgadPseudoSlave) {
        if (write.registerAddress < qvgadFieldBase)
            return m_controller.writeQvgadRegister(write.registerAddress & 0xFF, write.value);
        return setQVGADRegisterField(write.registerAddress - qvgadFieldBase, write.value);
    }
    if (write.addressLength == 1 && write.slaveAddress == auxiliaryPseudoSlave)
        return writeAuxRegister(write.registerAddress, static_cast<uint8_t>(write.value & 0xFF));
    const I2CRegister target =
            realTarget(write.slaveAddress, write.registerAddress, write.addressLength, write.valueLength);
    setI2CRegister(m_fx2, target, write.value, msbFirst(target));
}

void KV290DepthLegacyImpl::executeGetI2CRegisterRequest(const IO::xuRequest& request)
{
    const auto& read = static_cast<const IO::getI2CRegisterRequest&>(request);
    checkLengths(read.addressLength, read.valueLength, "read");
    if (!read.destination)
        throw ArgumentPluginException("get-I2C request without a result buffer");
    if (read.addressLength == 1 && read.slaveAddress == qvgadPseudoSlave) {
        const uint32_t value = read.registerAddress < qvgadFieldBase
                                       ? m_controller.readQvgadRegister(read.registerAddress & 0xFF)
                                       : getQVGADRegisterField(read.registerAddress - qvgadFieldBase);
        // Only as many bytes as the request's buffer holds, least significant first.
        for (unsigned int i = 0; i < read.valueLength; ++i)
            read.destination[i] = static_cast<uint8_t>(value >> (8 * i));
        return;
    }
    if (read.addressLength == 1 && read.slaveAddress == auxiliaryPseudoSlave) {
        read.destination[0] = readAuxRegister(read.registerAddress);
        return;
    }
    const I2CRegister target =
            realTarget(read.slaveAddress, read.registerAddress, read.addressLength, read.valueLength);
    getI2CRegister(m_fx2, target, read.destination, msbFirst(target));
}

void KV290DepthLegacyImpl::executeGPIORequest(const IO::xuRequest& request)
{
    if (request.type == IO::XU_REQUEST_SET_GPIO) {
        const auto& pin = static_cast<const IO::setGPIORequest&>(request);
        if (pin.pin == acknowledgePin)
            throw ArgumentPluginException(Utils::Format("pin % is Read Only") % pin.pin);
        if (pin.pin != resetPin && pin.pin != powerPin && pin.pin != uploadPin && pin.pin != streamPin)
            throw ArgumentPluginException(Utils::Format("unsupported GPIO pin %") % pin.pin);
        return writeGPIO(static_cast<uint16_t>(pin.pin), pin.level);
    }
    const auto& pin = static_cast<const IO::getGPIORequest&>(request);
    if (pin.pin != resetPin && pin.pin != powerPin && pin.pin != uploadPin && pin.pin != acknowledgePin &&
        pin.pin != streamPin)
        throw ArgumentPluginException(Utils::Format("unsupported GPIO pin %") % pin.pin);
    const bool high = m_fx2.getGpio(static_cast<uint16_t>(pin.pin));
    if (pin.level)
        *pin.level = high;
}

// --- Sensors ---------------------------------------------------------------------------------------------

void KV290DepthLegacyImpl::configurePeriodicOperations(PeriodicOperationList& operations)
{
    const SensorValueArray sensors = store().getSensorValueArray();
    {
        const Utils::Threading::AutoLock lock(m_sensorLock);
        m_sensorValues = sensors;
    }
    // The older boards read one axis every second frame of the descriptor's accelerometer rate: N / 120 s,
    // N written to register 48 (60 without it, or for 0).
    unsigned int scale = 0;
    if (!store().getValue(accelerometerScaleRegister, scale) || scale == 0)
        scale = defaultAccelerometerScale;
    const auto period = 2 * static_cast<long long>(static_cast<float>(scale) * 1000000.0F / 120.0F);
    appendKV290PeriodicOperations(*this, sensors, store().getDepthCapabilities(), operations, period);
}

SensorValueArray KV290DepthLegacyImpl::readTemperature(Core::TemperaturePeriodicOperation* operation)
{
    if (operation)
        updateTemperatureSensor(operation->getRegAddress() & 0xFFFF);
    const Utils::Threading::AutoLock lock(m_sensorLock);
    return m_sensorValues;
}

void KV290DepthLegacyImpl::storeSensorValue(unsigned int sensorId, float value)
{
    const Utils::Threading::AutoLock lock(m_sensorLock);
    m_sensorValues.set(sensorId, value);
}

void KV290DepthLegacyImpl::updateTemperatureSensor(unsigned int sensorId)
{
    sensorId &= 0xFFFF;
    if (sensorId != qvgadSensor && sensorId != laserSensor)
        return;
    try {
        float value = 0.0F;
        if (sensorId == qvgadSensor) {
            // One sensor read is a sequence on the port that the node's own sequences must not interleave.
            const Utils::Threading::AutoLock lock(m_mutex);
            value = m_controller.readSensorTemperature();
        } else {
            value = m_controller.readLaserTemperature(false);
        }
        storeSensorValue(sensorId, value);
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        sensorId == qvgadSensor ? "unable to read QVGAD temperature sensor: %"
                                                : "unable to read laser temperature sensor: %",
                        failure.message());
    }
}

ROM::AccelerometerData
KV290DepthLegacyImpl::readAccelerometer(Core::AccelerometerPeriodicOperation* operation)
{
    const Core::DescriptorStore* descriptors = getDescriptorStore();
    if (!operation || !descriptors || !(descriptors->getDepthCapabilities() & accelerometerCapability))
        return m_accelerometer.published();
    return m_accelerometer.read(*descriptors, getDepthProcessorData(), operation->getRegAddress(),
                                [this](unsigned int address) { return m_controller.readRegister(address); });
}

ROM::AccelerometerData KV290DepthLegacyImpl::getAccelerometerCalibration() const
{
    return ROM::AccelerometerData(0.0F, 0.0F, 0.0F);
}

TemperatureCalibration KV290DepthLegacyImpl::getTemperatureCalibration(ConfigurationPtr configuration) const
{
    TemperatureCalibration result;
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (!depth)
        return result;
    const ROM::Configuration calibration = depth->getCalibration();
    if (calibration.m_temperatureCompensation1.algorithm != ROM::TEMP_ONE_FACTOR)
        return result;
    if (calibration.m_temperatureCalibration1.values.empty()) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "KV290: temperature calibration without values - ignoring");
        return result;
    }
    SensorValueArray values({{laserSensor, "Temperature Sensor A"}});
    values.set(laserSensor, calibration.m_temperatureCalibration1.values.front());
    result.setSensorValues(depth->getCameraMode(), values);
    return result;
}

TemperatureCompensation KV290DepthLegacyImpl::getTemperatureCompensation(ConfigurationPtr configuration)
{
    TemperatureCompensation result;
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (!depth)
        return result;
    const ROM::Configuration calibration = depth->getCalibration();
    TemperatureCompensation::TemperatureCompensationData record;
    const ROM::TemperatureAlgorithmID algorithm = calibration.m_temperatureCompensation1.algorithm;
    if (algorithm == ROM::TEMP_ONE_FACTOR && calibration.m_temperatureCalibration1.values.empty()) {
        // Nothing to compensate against: no compensation rather than a read past the empty list.
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "KV290: temperature calibration without values - ignoring");
    } else if (algorithm == ROM::TEMP_ONE_FACTOR) {
        record.algorithm = algorithm;
        record.parameterCount = 1;
        record.parameters = calibration.m_temperatureCompensation1.parameters;
        record.calibrationTemperatures = calibration.m_temperatureCalibration1.values;
        record.sensorIdCount = 1;
        record.sensorIds = {static_cast<int>(laserSensor)};
    } else if (algorithm == ROM::TEMP_TWO_FACTORS || algorithm == ROM::TEMP_N_FACTORS ||
               algorithm == ROM::TEMP_SMOOTHING_FACTORS) {
        record.algorithm = algorithm;
    }
    result.setTemperatureCompensationData({{depth->getCameraMode(), record}}, true);
    result.setCurrentMode(depth->getCameraMode());
    return result;
}

// --- ROM-backed accessors --------------------------------------------------------------------------------

int32_t KV290DepthLegacyImpl::getPrvNumber() const
{
    return m_romLayout ? m_romLayout->getPrvNumber() : 0;
}

void KV290DepthLegacyImpl::setPrvNumber(unsigned int prvNumber)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_romLayout)
        throw NotSupportedPluginException("not supported");
    try {
        m_romLayout->setPrvNumber(static_cast<uint16_t>(prvNumber));
    } catch (const PluginException& failure) {
        kv_throw(failure);
    }
}

std::string KV290DepthLegacyImpl::getProductionId() const
{
    return m_romLayout ? m_romLayout->getProductionId() : std::string();
}

void KV290DepthLegacyImpl::setProductionId(std::string productionId)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_romLayout)
        throw NotSupportedPluginException("not supported");
    try {
        m_romLayout->setProductionId(productionId);
    } catch (const PluginException& failure) {
        kv_throw(failure);
    }
}

ImageRegistrationCalibration KV290DepthLegacyImpl::getImageRegistrationCalibration()
{
    return m_romLayout ? m_romLayout->getSystemCalibration() : ImageRegistrationCalibration{};
}

ROM::SystemInfo KV290DepthLegacyImpl::getSystemInfo() const
{
    return m_romLayout ? m_romLayout->getSystemInfo() : ROM::SystemInfo{};
}

std::string KV290DepthLegacyImpl::getSerialNumber() const
{
    return m_serialNumber;
}

} // namespace Kestravion::Plugin
