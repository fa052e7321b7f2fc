// The KV290 depth node: lifecycle, ROM access, configurations, streaming, command execution and sensors.
#include "plugins/nodes/kv290-depth/KV290DepthImpl.h"
#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugin-framework/requests/sleepRequest.h"
#include "plugins/common/fx2/FX2CommandSteps.h"
#include "plugins/common/fx2/FX2FirmwareUpload.h"
#include "plugins/common/fx2/FX2NodeSteps.h"
#include "plugins/common/fx2/FX2SerialNumber.h"
#include "plugins/common/fx2/KV290SharedOperations.h"
#include "plugins/common/rom-layout/ROMLayout.h"
#include "plugins/nodes/kv290-depth/KV290TemperatureModel.h"

#include <algorithm>
#include <sstream>

namespace Kestravion::Plugin {
namespace {

// The region is 0xC000 - 0x3000 = 0x9000, that is 36864 bytes, on a camera, and 0x4000 - 0x3000 =
// 4096 bytes on a development board.
constexpr uint32_t romStart = 0x3000;
constexpr uint32_t romEnd = 0xC000;
// The FX2 development boards' ROM ends after 4 KiB.
constexpr uint32_t developmentRomEnd = 0x4000;
constexpr uint32_t romChunk = 10;
constexpr unsigned long long serialNumberElement = 4;
// Strobe 8: bit 0x200 of controller register 7, set when low latency is off.
constexpr int lowLatencyOffStrobe = 8;
constexpr uint64_t accelerometerCapability = 0x2;
// These ids arrive as the register address of a temperature operation and also key the stored
// sensor values, so they must match the ids in the descriptor.
constexpr uint16_t qvgadSensor = 0;
constexpr uint16_t laserSensorDegrees = 10;
constexpr uint16_t laserSensorSixteenths = 274;
// Membership is all that counts here: getDefaultConfiguration follows the order of the
// configuration list, not of this array.
constexpr uint16_t defaultSectionUIDs[] = {0x0103, 0x0303, 0x0503, 0x0703, 0x0903};

// Decides which ROM end openDevice uses. The pair 0x04b4/0x1004 is a development board, but vendor
// 0 with 0x1004 is not, so that one gets the full region.
bool developmentBoard(int vendorId, int productId)
{
    return (vendorId == 0x04b4 && (productId == 0x1003 || productId == 0x1004)) ||
           (vendorId == 0 && productId == 0x1003);
}

// Callback for the ROM layout. The node comes back as the void pointer openDevice passed, so that
// argument must be exactly a KV290DepthImpl pointer; a pointer to a base class would make this
// cast undefined.
std::unique_ptr<ROM::Object> createDefaultROMObject(void* node, ROM::ContainerSectionType type, uint16_t uid)
{
    return createFX2DefaultROMObject(*static_cast<KV290DepthImpl*>(node)->getDescriptorStore(), type, uid,
                                     DefaultSystemCalibration::Complete);
}

// The configuration's line at INFO: its fields, then its calibration UIDs.
std::string configurationLine(const DepthConfiguration& configuration)
{
    std::ostringstream line;
    // Stream flags persist between insertions, so each hexadecimal value is followed by std::dec;
    // without it the frame rate and the numbers after it would print in base 16. No zero padding
    // is set: UID 0x0103 appears as 0x103.
    line << std::boolalpha << "[0x" << std::hex << configuration.getSectionUID() << std::dec << "] - "
         << configuration.getName() << ", " << static_cast<int>(configuration.getFrameFormat()) << ", "
         << configuration.getFramerate() << ", " << static_cast<int>(configuration.getCameraMode()) << ", "
         << configuration.getSaturation() << ", " << configuration.getModulationFrequency1() << ", "
         << configuration.getModulationFrequency2() << ", "
         << static_cast<unsigned int>(configuration.getFourCC().code) << ", " << configuration.getDealiasing()
         << ", " << configuration.getFrameAccumulationCount() << ", [";
    // Each UID brings its own comma, so two UIDs print as [0x103,0x303,].
    for (const uint16_t uid : configuration.getCalibrationUIDs())
        line << "0x" << std::hex << uid << std::dec << ",";
    line << "]";
    return line.str();
}

} // namespace

KV290DepthImpl::KV290DepthImpl()
    : KV290NodeBase(kv290DepthGUID, {FirmwareSizeUnit::Bytes, {0x21}, PLUGIN_EXCEPTION_CONFIGURATION})
{}

KV290DepthImpl::~KV290DepthImpl() = default;

void KV290DepthImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store,
                                DepthProcessorData* data)
{
    // The base part runs before the node mutex is taken, and outside the try below, so its
    // failures leave unchanged.
    DepthNodeInterface::initialize(event, store, data);
    const Utils::Threading::AutoLock lock(m_mutex);
    // The ids must be stored before openDevice, which picks the end of the ROM region from the
    // vendor and product ids.
    m_vendorId = event->hardwareIds.vendorId;
    m_productId = event->hardwareIds.productId;
    m_revision = event->hardwareIds.revision;
    m_interfaceNumber = event->hardwareIds.interface;
    attachDevice();
    // An InitializationPluginException passes through as it is. Other plug-in failures keep only
    // their message and change type, so callers have one kind to handle for a failed opening.
    try {
        openDevice();
    } catch (const InitializationPluginException&) {
        throw;
    } catch (const PluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
}

// The order matters: the device is opened before anything is read, and the firmware version is
// read before the serial number because readSerialNumber takes it as an argument.
void KV290DepthImpl::openDevice()
{
    device().open();
    readFX2FirmwareVersion();
    std::optional<Core::ROMElement> serialElement;
    // Only "not supported" is tolerated, leaving the optional empty; other failures of the
    // descriptor lookup end the initialization.
    try {
        serialElement = store().getROMElement(serialNumberElement);
    } catch (const NotSupportedPluginException&) {
        // An optional element the descriptor does not map: readSerialNumber says so and reads nothing.
    }
    readSerialNumber(
            serialElement,
            [this](uint32_t address, uint8_t* buffer, uint32_t length) { readROM(address, buffer, length); },
            m_fx2FirmwareVersion, m_serialNumber);
    // A new layout each time: initialize may run again after dispose.
    m_romLayout = std::make_unique<ROMLayout>();
    const uint32_t end = developmentBoard(m_vendorId, m_productId) ? developmentRomEnd : romEnd;
    // A false result is not fatal: the node stays open and m_romLayout stays set. layoutOf and
    // buildConfigurations test only for null, so they still forward calls to the layout.
    if (!m_romLayout->initialize(*this, romStart, end, romChunk, false, createDefaultROMObject, this))
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "ROM is not initialized");
}

void KV290DepthImpl::dispose()
{
    // Readers holding a snapshot keep their list; only later snapshots see the empty one.
    replaceConfigurations({});
    detachDevice();
}

void KV290DepthImpl::getVersions(int& controllerVersion, int& backendVersion)
{
    // Both numbers are values kept from earlier reads, so nothing is requested from the device.
    // The controller version is 0 until one has been read, and again after clearVersion.
    controllerVersion = m_controller.version();
    backendVersion = m_fx2FirmwareVersion;
}

// --- Configurations --------------------------------------------------------------------------------------

std::shared_ptr<const KV290DepthImpl::ConfigurationList> KV290DepthImpl::configurationSnapshot() const
{
    // The lock covers only the copy of the counted pointer; callers walk the list after it is
    // released. The null case exists only before the first replaceConfigurations.
    const Utils::Threading::AutoLock lock(m_listLock);
    if (!m_configurations)
        return std::make_shared<const ConfigurationList>();
    return m_configurations;
}

void KV290DepthImpl::replaceConfigurations(ConfigurationList configurations)
{
    // The new list is allocated and filled before the lock is taken, so readers wait only for the
    // pointer exchange.
    auto list = std::make_shared<const ConfigurationList>(std::move(configurations));
    const Utils::Threading::AutoLock lock(m_listLock);
    m_configurations = std::move(list);
}

// Each call rebuilds the list from the descriptor and the ROM, then returns a copy of the vector,
// which later rebuilds do not alter.
std::vector<KV290DepthImpl::ConfigurationPtr> KV290DepthImpl::getConfigurations()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    buildConfigurations();
    return *configurationSnapshot();
}

void KV290DepthImpl::buildConfigurations()
{
    // The old list goes first, so a failure further down leaves an empty list rather than
    // configurations from an earlier build.
    replaceConfigurations({});
    if (!m_romLayout)
        throw InvalidOperationPluginException("no device: the node is not initialized");
    const ROM::SystemInfo info = m_romLayout->getSystemInfo();
    std::vector<ConfigurationPtr> described;
    store().getConfigurations(&described);
    std::vector<ConfigurationPtr> kept;
    for (ConfigurationPtr& configuration : described) {
        auto* depth = dynamic_cast<DepthConfiguration*>(configuration.get());
        // All three types must equal the ROM's; one mismatch drops the configuration. Entries that
        // are not depth configurations are dropped as well, so the cast pointer is valid below.
        if (!depth || configuration->getLensType() != info.lensType ||
            configuration->getSensorType() != info.sensorType ||
            configuration->getIlluminationType() != info.illuminationType)
            continue;
        // A configuration without calibration UIDs keeps the descriptor's calibration.
        if (!configuration->getCalibrationUIDs().empty())
            configuration->setCalibration(
                    m_romLayout->getCalibration(configuration->getCalibrationUIDs().front()));
        // The appended record becomes part of the configuration's commands, so it is executed with
        // them when applyConfiguration runs the list.
        appendSystemState(*this, *depth);
        Utils::writeLog(Utils::ZQ_LOG_INFO, configurationLine(*depth));
        kept.push_back(configuration);
    }
    // The result is published in one step: a concurrent snapshot sees either the empty list or the
    // complete one, not a partial build.
    replaceConfigurations(std::move(kept));
}

KV290DepthImpl::ConfigurationPtr KV290DepthImpl::getDefaultConfiguration()
{
    // Works on the list as last built and does not build it: before the first getConfigurations,
    // or after dispose, the result is an empty pointer. With 0x0303 listed ahead of 0x0103, the
    // 0x0303 configuration is returned.
    const Utils::Threading::AutoLock lock(m_mutex);
    const std::shared_ptr<const ConfigurationList> listed = configurationSnapshot();
    for (const ConfigurationPtr& configuration : *listed) {
        if (std::find(std::begin(defaultSectionUIDs), std::end(defaultSectionUIDs),
                      configuration->getSectionUID()) != std::end(defaultSectionUIDs))
            return configuration;
    }
    return {};
}

KV290DepthImpl::ConfigurationPtr KV290DepthImpl::getOnTheFlyConfiguration(uint8_t index,
                                                                          ConfigurationPtr active)
{
    if (!active)
        return {};
    // The reference points into the active configuration, which the by-value parameter keeps alive
    // for the whole call.
    const std::vector<uint16_t>& uids = active->getCalibrationUIDs();
    const int framerate = active->getFramerate();
    // The index comes from the frame, from outside; a frame rate of 0 would be a division by 0.
    if (index >= uids.size() || framerate <= 0)
        return {};
    const std::shared_ptr<const ConfigurationList> snapshot = configurationSnapshot();
    // The first entry with the wanted UID decides the result; later entries with the same UID are
    // not considered.
    for (const ConfigurationPtr& listed : *snapshot) {
        if (listed->getSectionUID() != uids[index])
            continue;
        const auto* depth = dynamic_cast<const DepthConfiguration*>(listed.get());
        if (!depth)
            return {};
        // The listed configuration is shared with other holders of the list, so the changes below
        // go to a clone.
        Utils::SmartPtr<DepthConfiguration> clone(depth->clone(), listed.owner());
        // The base's setter leaves the name alone: the count's setter below names the clone once, with both
        // values in place.
        clone->DepthBaseConfiguration::setFramerate(framerate);
        // The rate must come from the listed configuration, since the clone already carries the
        // active one. Listed at 60 and active at 15 gives 60 / 15 = 4 frames; the division
        // truncates, so 45 over 30 gives 1.
        clone->setFrameAccumulationCount(listed->getFramerate() / framerate);
        return clone;
    }
    return {};
}

void KV290DepthImpl::setConfiguration(ConfigurationPtr configuration)
{
    // Nothing is sent to the camera here. startStreaming applies the configuration it is given,
    // not this stored one.
    m_currentConfiguration = configuration;
    keepModulationFrequency(configuration.get());
}

int32_t KV290DepthImpl::getMaximumRawBytesPerPixel()
{
    // Stays 0 when no configurations are listed, so getConfigurations has to run before the result
    // means anything.
    int32_t largest = 0;
    const std::shared_ptr<const ConfigurationList> listed = configurationSnapshot();
    for (const ConfigurationPtr& configuration : *listed)
        largest = std::max<int32_t>(largest, configuration->getFourCC().bytesPerPixel);
    return largest;
}

int32_t KV290DepthImpl::getDVPFrameMode()
{
    return largestFrameFormat(*configurationSnapshot());
}

// --- Streaming -------------------------------------------------------------------------------------------

void KV290DepthImpl::startStreaming(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    // Checked outside the try: a refusal keeps its own exception type and does not stop the
    // device, which has not been touched yet.
    checkLowLatency(configuration);
    try {
        // The version is read after the command lists because they may bring a new FPGA image. The
        // streaming flag is set last, so it becomes true only after each step has succeeded, and
        // an FPGA reset inside the lists cannot leave it false.
        applyConfiguration(configuration);
        readControllerVersion();
        m_streaming = true;
    } catch (const PluginException& failure) {
        // The inner handler keeps a second failure, from the clean-up, from replacing the first:
        // the caller gets the message of what broke the start.
        try {
            stopDevice();
        } catch (const PluginException& ignored) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to stop device: %", ignored.message());
        }
        throw StreamingPluginException(failure.message());
    }
}

void KV290DepthImpl::applyConfiguration(const ConfigurationPtr& configuration)
{
    // With auto-configuration disabled, or without a configuration, all register traffic is
    // skipped, but streaming is still enabled below.
    if (!autoConfigurationDisabled() && configuration) {
        // Must precede the lists: a laser-driver write in them then reads the version afresh
        // instead of choosing its registers by the previous image's version.
        m_controller.prepareConfiguration();
        runCommandList(store().getPreCommonSettings());
        runCommandList(&configuration->getCommands());
        // The strobe falls between the configuration's own commands and the post-common list. With
        // low latency on, nothing is written here.
        if (!m_lowLatency)
            m_controller.setStrobe(m_registerMap, lowLatencyOffStrobe);
        runCommandList(store().getPostCommonSettings());
    }
    // Streaming is enabled last, once the register lists have run, so frames are not requested
    // from a half-configured camera.
    device().enableStreaming(configuration);
}

void KV290DepthImpl::readControllerVersion()
{
    if (autoConfigurationDisabled()) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "Cannot read controller version when the disableAutoConfiguration property is set");
        m_controller.clearVersion();
        return;
    }
    // An I/O failure in this read only marks the version not valid, so it does not fail the start;
    // other failures propagate and do.
    m_controller.readVersion();
}

void KV290DepthImpl::stopStreaming(uint32_t)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    try {
        // stopDevice already absorbs the failures of disabling and the I/O failures of the stop
        // list; this handler takes the remaining plug-in failures.
        stopDevice();
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to stop device: %", failure.message());
    }
}

// Used both by stopStreaming and by a failed startStreaming, so it has to cope with a device that
// is only partly configured.
void KV290DepthImpl::stopDevice()
{
    // Has its own handler so that a failure to disable streaming does not prevent the stop list
    // from running.
    try {
        device().disableStreaming(false);
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to disable streaming: %", failure.message());
    }
    // The flags and the cache are cleared whatever the stop list raises: a node left "streaming" would
    // refuse low-latency changes, and a stale cache would corrupt the next field write.
    struct ClearOnExit
    {
        KV290DepthImpl& node;
        ~ClearOnExit()
        {
            // Runs when stopDevice is left, after the stop list. Commands in that list may still
            // use the sensor channel and need its current toggle and cache, so the reset cannot
            // come earlier.
            node.m_controller.resetChannels();
            node.m_streaming = false;
        }
    } clear{*this};
    // This return comes after the guard is declared, so the flag, toggles and cache are cleared on
    // this path too.
    if (autoConfigurationDisabled())
        return;
    // Only I/O failures end here. Others leave through the guard to the caller, which logs them as
    // a warning.
    try {
        runCommandList(store().getStopCommonSettings());
    } catch (const IOPluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Failed to stop device: %", failure.message());
    }
}

// --- Command records -------------------------------------------------------------------------------------

void KV290DepthImpl::executeRequest(const IO::xuRequest& request)
{
    // The type field selects the static_cast, which is unchecked: a record must carry the type
    // that matches its class.
    switch (request.type) {
    case IO::XU_REQUEST_UVC_COMMAND:
        return executeUVCCommand(static_cast<const IO::UVCCommandRequest&>(request));
    case IO::XU_REQUEST_SET_SYSTEM_STATE: {
        const auto& state = static_cast<const IO::setSystemStateRequest&>(request);
        const int rawOutputMode = getIntParameterValue(state, PARAMETER_TYPE_RAW_OUTPUT_MODE);
        const bool dealiasing = getBoolParameterValue(state, PARAMETER_TYPE_DEALIASING_ON);
        // Both values come from the one system-state record and go out in a single request, with
        // dealiasing sent as 1 or 0.
        return device().setOutputFormat({rawOutputMode, static_cast<uint8_t>(dealiasing ? 1 : 0)});
    }
    case IO::XU_REQUEST_SLEEP:
        // The sleep runs on the command thread with the node mutex held, so a long one delays
        // calls such as getConfigurations and stopStreaming. Temperature reads do not take that
        // mutex and carry on.
        return Utils::Threading::ThreadBase::sleep(static_cast<const IO::sleepRequest&>(request).duration);
    default:
        // Remaining types are offered to the handler shared with other nodes; its false result
        // means the type is unknown there as well.
        if (!executeSharedRecord(request))
            throw NotSupportedPluginException("operation not supported");
    }
}

void KV290DepthImpl::executeUVCCommand(const IO::UVCCommandRequest& command)
{
    // The shared handler goes first, and true means the command has been carried out. Only
    // prefixes it declines reach the switch below.
    if (executeSharedUVCCommand(m_fx2, m_registerMap, command)) {
        // After the reset, the controller expects the toggles to start from 0, so the node's
        // copies must follow or the next channel access would be out of step. A reset also ends
        // streaming as far as the node is concerned.
        if (command.prefix == IO::UVC_PREFIX_RESET_FPGA) {
            m_controller.resetToggles();
            m_streaming = false;
        }
        return;
    }
    switch (command.prefix) {
    case IO::UVC_PREFIX_LASER_DRIVER_REGISTER:
        // Driver registers take one byte, so the upper bits of the command's value are dropped:
        // 0x1A5 is written as 0xA5.
        return m_controller.writeLaserDriverRegister(command.address,
                                                     static_cast<uint8_t>(command.value & 0xFF));
    case IO::UVC_PREFIX_SENSOR_FIELD:
        // For this prefix the address holds the identifier of a sensor field, not a register
        // address; the controller then changes only that field's bits.
        return m_controller.setQvgadRegisterField(
                static_cast<IO::QVGAD_register_map::Commands>(command.address), command.value);
    default:
        throw NotSupportedPluginException("operation not supported");
    }
}

// --- Sensors ---------------------------------------------------------------------------------------------

void KV290DepthImpl::configurePeriodicOperations(PeriodicOperationList& operations)
{
    // The array is fetched before the lock, and the local copy is used again below, so neither
    // descriptor access nor building the operations happens under the sensor lock.
    const SensorValueArray sensors = store().getSensorValueArray();
    {
        const Utils::Threading::AutoLock lock(m_sensorLock);
        m_sensorValues = sensors;
    }
    appendKV290PeriodicOperations(*this, sensors, store().getDepthCapabilities(), operations);
}

SensorValueArray KV290DepthImpl::readTemperature(Core::TemperaturePeriodicOperation* operation)
{
    // Refreshes the one sensor named by the operation, yet the call returns the values of all
    // sensors. A null operation reads nothing and returns what is stored.
    if (operation)
        readSensorTemperature(static_cast<unsigned short>(operation->getRegAddress()));
    const Utils::Threading::AutoLock lock(m_sensorLock);
    return m_sensorValues;
}

void KV290DepthImpl::storeSensorValue(unsigned short sensorId, float value)
{
    // Taken only once the value is known, so a slow device read does not hold up other users of
    // the stored values.
    const Utils::Threading::AutoLock lock(m_sensorLock);
    m_sensorValues.set(sensorId, value);
}

void KV290DepthImpl::readSensorTemperature(unsigned short sensorId)
{
    // This check precedes the auto-configuration one, so an unknown id stores nothing, not even 0.
    if (sensorId != qvgadSensor && sensorId != laserSensorDegrees && sensorId != laserSensorSixteenths)
        return;
    if (autoConfigurationDisabled())
        return storeSensorValue(sensorId, 0.0F);
    // Read and store share the try: when the read throws, storeSensorValue is not reached, which
    // is what preserves the previous value.
    try {
        const float value = sensorId == qvgadSensor
                                    ? m_controller.readSensorTemperature()
                                    : m_controller.readLaserTemperature(sensorId == laserSensorSixteenths);
        storeSensorValue(sensorId, value);
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        sensorId == qvgadSensor ? "unable to read QVGAD temperature sensor: %"
                                                : "unable to read laser temperature sensor: %",
                        failure.message());
    }
}

ROM::AccelerometerData KV290DepthImpl::readAccelerometer(Core::AccelerometerPeriodicOperation* operation)
{
    const Core::DescriptorStore* descriptors = getDescriptorStore();
    // Without an operation, a descriptor or the capability bit, the last published axes are
    // returned and no register is read.
    if (!operation || !descriptors || !(descriptors->getDepthCapabilities() & accelerometerCapability))
        return m_accelerometer.published();
    // The accelerometer object keeps the state between calls; the lambda gives it register access
    // through this node's controller.
    return m_accelerometer.read(*descriptors, getDepthProcessorData(), operation->getRegAddress(),
                                [this](unsigned int address) { return m_controller.readRegister(address); });
}

ROM::AccelerometerData KV290DepthImpl::getAccelerometerCalibration() const
{
    // A fixed zero on each axis; neither the ROM nor the descriptor is consulted.
    return ROM::AccelerometerData(0.0F, 0.0F, 0.0F);
}

TemperatureCalibration KV290DepthImpl::getTemperatureCalibration(ConfigurationPtr configuration) const
{
    // Taken from the descriptor store, not from the ROM layout, so it does not need m_romLayout.
    return temperatureCalibrationOf(store(), configuration);
}

TemperatureCompensation KV290DepthImpl::getTemperatureCompensation(ConfigurationPtr configuration)
{
    return temperatureCompensationOf(store(), configuration);
}

// --- ROM-backed accessors --------------------------------------------------------------------------------

namespace {

// The null check shared by the accessors below, which makes a call before initialize a reported
// failure. The reference holds only until openDevice installs a new layout, so it should not be
// kept.
ROMLayout& layoutOf(const std::unique_ptr<ROMLayout>& layout)
{
    if (!layout)
        throw InvalidOperationPluginException("no device: the node is not initialized");
    return *layout;
}

} // namespace

void KV290DepthImpl::setDiagnosticData(DiagnosticData data)
{
    layoutOf(m_romLayout).setDiagnosticData(data);
}

DiagnosticData KV290DepthImpl::getDiagnosticData() const
{
    return layoutOf(m_romLayout).getDiagnosticData();
}

int32_t KV290DepthImpl::getPrvNumber() const
{
    return layoutOf(m_romLayout).getPrvNumber();
}

void KV290DepthImpl::setPrvNumber(unsigned short prvNumber)
{
    // layoutOf is called inside the try, so the "not initialized" failure takes the same route
    // through kv_throw as the layout's own failures.
    try {
        layoutOf(m_romLayout).setPrvNumber(prvNumber);
    } catch (const PluginException& failure) {
        kv_throw(failure);
    }
}

std::string KV290DepthImpl::getProductionId() const
{
    return layoutOf(m_romLayout).getProductionId();
}

void KV290DepthImpl::setProductionId(std::string productionId)
{
    try {
        layoutOf(m_romLayout).setProductionId(productionId);
    } catch (const PluginException& failure) {
        kv_throw(failure);
    }
}

ImageRegistrationCalibration KV290DepthImpl::getImageRegistrationCalibration()
{
    // The image registration data is the system calibration held by the ROM layout.
    return layoutOf(m_romLayout).getSystemCalibration();
}

ROM::SystemInfo KV290DepthImpl::getSystemInfo() const
{
    return layoutOf(m_romLayout).getSystemInfo();
}

void KV290DepthImpl::setSystemInfo(const ROM::SystemInfo& info)
{
    // The node's GUID goes along with the data, so the layout is told which node type the
    // information is for.
    layoutOf(m_romLayout).writeSystemInfo(info, kv290DepthGUID);
}

std::string KV290DepthImpl::getSerialNumber() const
{
    // Read once by openDevice; this returns a copy without device access, and an empty string
    // before the first initialize.
    return m_serialNumber;
}

} // namespace Kestravion::Plugin
