// The Molbrin depth node: lifecycle, ROM access, configurations, streaming and command execution.
#include "plugins/nodes/molbrin-depth/MolbrinImpl.h"
#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setSystemCalibrationRequest.h"
#include "plugins/common/fx2/FX2CommandSteps.h"
#include "plugins/common/fx2/FX2FirmwareUpload.h"
#include "plugins/common/fx2/FX2NodeSteps.h"
#include "plugins/common/rom-layout/ROMLayout.h"

namespace Kestravion::Plugin {
namespace {

// Runs a depth camera node on top of an FX2 channel, a ROM layout and a video device proxy.
// Initialization attaches and opens the device, loads the camera ROM into a ROMLayout and reads
// the FX2 version; the ROM-backed accessors then go through layout(). Starting a stream replays
// the descriptor's command lists, whose records come back through executeRequest and end as
// register writes, or as a calibration write that reopens the device. The node mutex covers that
// path, while the current configuration has a lock of its own and the frequency and selector are
// atomics, so they can be read during a start.
constexpr uint32_t romStart = 0x3000;
constexpr uint32_t romEnd = 0x4000;
constexpr uint32_t romChunk = 100;
constexpr uint16_t controllerTarget = 0x21;
constexpr uint16_t versionRegister = 0;
constexpr unsigned int windowCommand = 200;
constexpr unsigned int windowData = 201;
constexpr uint16_t uploadPin = 3;
constexpr int dvpFrameMode = 4;
constexpr int modeFrameCount = 3;

// ROMLayout calls this back with the pointer given to its initialize. That pointer must be a
// MolbrinImpl*, as openDevice passes it: a void* made from a base class pointer would not survive
// this static_cast.
std::unique_ptr<ROM::Object> createDefaultROMObject(void* node, ROM::ContainerSectionType type, uint16_t uid)
{
    return createFX2DefaultROMObject(*static_cast<MolbrinImpl*>(node)->getDescriptorStore(), type, uid,
                                     DefaultSystemCalibration::DepthOnly);
}

// Pairs each parameter set with the frame format derived from its own width and height. Order and
// duplicates are kept, and an empty input gives an empty result.
std::vector<CameraIntrinsics> intrinsicsOf(const std::vector<IntrinsicParametersInternal>& sets)
{
    std::vector<CameraIntrinsics> intrinsics;
    for (const IntrinsicParametersInternal& set : sets)
        intrinsics.push_back({FrameFormat_fromResolution(set.width, set.height), set});
    return intrinsics;
}

} // namespace

MolbrinImpl::MolbrinImpl()
    : FX2DepthNode(molbrinDepthGUID, {FirmwareSizeUnit::Words, {0x21, 0x27}, PLUGIN_EXCEPTION_INITIALIZATION})
{}

// Defaulted here and not in the header, where ROMLayout is only forward declared: the unique_ptr
// needs the complete type to delete it.
MolbrinImpl::~MolbrinImpl() = default;

// Gate for the ROM-backed calls: m_romLayout is null until openDevice has stored a layout, and a
// call before that gets an exception instead of a null dereference. Do not keep the reference
// across openDevice, which replaces the object.
ROMLayout& MolbrinImpl::layout() const
{
    if (!m_romLayout)
        throw InvalidOperationPluginException("no device: the node is not initialized");
    return *m_romLayout;
}

void MolbrinImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data)
{
    DepthNodeInterface::initialize(event, store, data);
    // Taken only after the base's initialize has returned, and held to the end because openDevice
    // requires it.
    const Utils::Threading::AutoLock lock(m_mutex);
    attachDevice();
    openDevice();
}

void MolbrinImpl::openDevice()
{
    try {
        device().open();
        // A new layout each time: the device is opened again after a system calibration write.
        auto romLayout = std::make_unique<ROMLayout>();
        // An unreadable layout is only a warning. The object is installed all the same, so
        // layout() works and the node still comes up.
        if (!romLayout->initialize(*this, romStart, romEnd, romChunk, false, createDefaultROMObject, this))
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Could not read rom layout");
        // Installed only once open and load are through: if either throws, the member keeps what
        // it held before.
        m_romLayout = std::move(romLayout);
        readFX2FirmwareVersion();
    } catch (const InitializationPluginException&) {
        // Must stand before the PluginException handler, which would otherwise catch this one too
        // and wrap it a second time.
        throw;
    } catch (const PluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
}

void MolbrinImpl::dispose()
{
    detachDevice();
}

void MolbrinImpl::getVersions(int& controllerVersion, int& backendVersion)
{
    // Two separate reads with no lock, so a caller can get one number from before a change and the
    // other from after it. getVersionInfo takes the mutex for that reason.
    controllerVersion = m_controllerVersion;
    backendVersion = m_fx2FirmwareVersion;
}

MolbrinImpl::VersionInfo MolbrinImpl::getVersionInfo()
{
    // startStreaming holds the same mutex while it reads the controller version, so number and
    // flag are not caught halfway through that update.
    const Utils::Threading::AutoLock lock(m_mutex);
    VersionInfo info;
    getVersions(info.controllerVersion, info.fx2FirmwareVersion);
    // The flags as they are: a version never read is not reported as valid.
    info.controllerVersionValid = m_controllerVersionValid;
    info.fx2FirmwareVersionValid = m_fx2FirmwareVersionValid;
    return info;
}

// --- Configurations --------------------------------------------------------------------------------------

void MolbrinImpl::completeConfiguration(const ConfigurationPtr& configuration)
{
    if (auto* depth = dynamic_cast<DepthConfiguration*>(configuration.get()))
        appendSystemState(*this, *depth);
    // Calibration is looked up by section UID for each kind of configuration; the system state
    // above goes to depth configurations alone. Without a layout this throws, and the query fails
    // with it.
    configuration->setCalibration(layout().getCalibration(configuration->getSectionUID()));
}

std::vector<MolbrinImpl::ConfigurationPtr> MolbrinImpl::getConfigurations()
{
    std::vector<ConfigurationPtr> configurations;
    store().getConfigurations(&configurations);
    for (const ConfigurationPtr& configuration : configurations)
        completeConfiguration(configuration);
    return configurations;
}

MolbrinImpl::ConfigurationPtr MolbrinImpl::getDefaultConfiguration()
{
    ConfigurationPtr configuration;
    store().getDefaultConfiguration(configuration);
    // With no default in the descriptor the pointer stays null and is returned as null.
    if (configuration)
        completeConfiguration(configuration);
    return configuration;
}

void MolbrinImpl::setConfiguration(ConfigurationPtr configuration)
{
    // A null or non-depth configuration fails the cast: it is still recorded below, but the
    // modulation frequency keeps its last value.
    if (const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get())) {
        // Without dealiasing the selector plays no part. With it, a configuration of 80 and 60 MHz
        // gives 80 for selector 1 and 60 for selector 0, the initial value; selector 5 changes
        // nothing.
        if (!depth->getDealiasing()) {
            m_modulationFrequency = hertzOf(depth->getModulationFrequency1());
        } else if (m_frequencySelector == 1) {
            m_modulationFrequency = hertzOf(depth->getModulationFrequency1());
        } else if (m_frequencySelector == 0 || m_frequencySelector == 2) {
            m_modulationFrequency = hertzOf(depth->getModulationFrequency2());
        }
    }
    const Utils::Threading::AutoLock lock(m_configurationLock);
    m_currentConfiguration = configuration;
}

void MolbrinImpl::setFrequencySelector(uint32_t selector)
{
    // Stored first, because setConfiguration reads the selector to choose the frequency.
    m_frequencySelector = selector;
    ConfigurationPtr current;
    {
        // The scope ends before setConfiguration is called: that method takes the same lock, and
        // holding it here would block the thread on itself.
        const Utils::Threading::AutoLock lock(m_configurationLock);
        current = m_currentConfiguration;
    }
    setConfiguration(current);
}

float MolbrinImpl::getRange()
{
    // Follows the last recorded frequency, which is 0.0 until a depth configuration has set one.
    return rangeOf(m_modulationFrequency);
}

int32_t MolbrinImpl::getDVPFrameMode()
{
    return dvpFrameMode;
}

int32_t MolbrinImpl::getModeFrameCount(ConfigurationPtr)
{
    return modeFrameCount;
}

void MolbrinImpl::storeCalibration(ConfigurationPtr configuration)
{
    ROM::Configuration calibration = configuration->getCalibration();
    layout().setCalibration(configuration->getSectionUID(), calibration);
    // The layout keeps the record it wrote, with the sources it set.
    configuration->setCalibration(layout().getCalibration(configuration->getSectionUID()));
}

// --- Streaming -------------------------------------------------------------------------------------------

void MolbrinImpl::startStreaming(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    // With automatic configuration disabled, or with no configuration, no list is replayed and the
    // controller version is not read; streaming is enabled all the same.
    if (!autoConfigurationDisabled() && configuration) {
        try {
            runCommandList(store().getPreCommonSettings());
            runCommandList(store().getSpecificSettings());
            runCommandList(store().getPostCommonSettings());
            // An I/O failure in this read is absorbed there and only clears the valid flag, so it
            // does not fail the start.
            readControllerVersion();
        } catch (const PluginException& failure) {
            device().disableStreaming(false);
            // The stop list has its own handler so that a second failure is logged and the caller
            // still gets the message of the first.
            try {
                runCommandList(store().getStopCommonSettings());
            } catch (const PluginException& ignored) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to stop device: %", ignored.message());
            }
            throw StreamingPluginException(failure.message());
        }
    }
    // Outside the try block: a failure to enable reaches the caller as it is, without the stop
    // list being replayed.
    device().enableStreaming(configuration);
}

void MolbrinImpl::readControllerVersion()
{
    uint8_t bytes[2] = {};
    try {
        m_fx2.readRegister(controllerTarget, versionRegister, bytes, 2);
        // High byte first: bytes 0x01 and 0x2C give 0x012C, which is 300. The number is stored
        // before the flag, so a reader that sees a first valid flag finds its number in place.
        m_controllerVersion = bytes[0] << 8 | bytes[1];
        m_controllerVersionValid = true;
    } catch (const IOPluginException&) {
        // The number of an earlier read stays in m_controllerVersion; only the flag tells that it
        // no longer counts.
        m_controllerVersionValid = false;
    }
}

void MolbrinImpl::stopStreaming(uint32_t)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    device().disableStreaming(false);
    // A start under this setting replayed no list, so there is nothing to undo on the board.
    if (autoConfigurationDisabled())
        return;
    try {
        runCommandList(store().getStopCommonSettings());
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to stop device: %", failure.message());
    }
}

// --- Command records -------------------------------------------------------------------------------------

void MolbrinImpl::executeRequest(const IO::xuRequest& request)
{
    // The type tag alone decides the static_cast, so a request must carry the tag of its real
    // class. A record that neither this switch nor the shared code handles raises an exception,
    // which during a start undoes the start.
    switch (request.type) {
    case IO::XU_REQUEST_UVC_COMMAND:
        return executeUVCCommand(static_cast<const IO::UVCCommandRequest&>(request));
    case IO::XU_REQUEST_INTRINSICS:
        return writeSystemCalibration(static_cast<const IO::setSystemCalibrationRequest&>(request));
    default:
        if (!executeSharedRecord(request))
            throw NotSupportedPluginException("operation not supported");
    }
}

void MolbrinImpl::executeUVCCommand(const IO::UVCCommandRequest& command)
{
    // The shared code goes first, and true means that the command is done.
    if (executeSharedUVCCommand(m_fx2, m_registerMap, command))
        return;
    // The other prefixes but the register window have no meaning on this board and send nothing.
    if (command.prefix == IO::UVC_PREFIX_LASER_DRIVER_REGISTER)
        writeIndirectRegister(command.address, static_cast<uint8_t>(command.value & 0xFF));
}

void MolbrinImpl::writeIndirectRegister(unsigned int address, uint8_t value)
{
    // The data register is filled before the command register names the address, so the value is
    // in place when the command arrives.
    writeControllerRegister(m_fx2, windowData, value);
    writeControllerRegister(m_fx2, windowCommand, 0);
    // The address takes bits 2 to 8 and bit 0 is set: address 0x12 gives 18 * 4 + 1 = 73. The mask
    // keeps seven bits, so 0x92 lands on 0x12 as well. The largest result, 127 * 4 + 1 = 509, does
    // not fit in a byte, hence the 16-bit cast.
    writeControllerRegister(m_fx2, windowCommand, static_cast<uint16_t>((address & 0x7F) * 4 + 1));
    writeControllerRegister(m_fx2, windowCommand, 0);
}

void MolbrinImpl::writeSystemCalibration(const IO::setSystemCalibrationRequest& request)
{
    // Every size is checked before anything is written.
    // What the request carries is the user's; the layout stores only records of a source of their own.
    const auto sourceOf = [](uint32_t present) {
        return present != 0 ? ROM::OBJECT_SOURCE_USER : ROM::OBJECT_SOURCE_IMPLEMENTATION;
    };
    ImageRegistrationCalibration calibration;
    calibration.depthIntrinsics = intrinsicsOf(request.depthIntrinsics);
    calibration.depthIntrinsicsSource = sourceOf(request.depthPresent);
    // When the flag is zero the member keeps its default value and is marked as not coming from
    // the user. The extrinsics follow the same pattern.
    if (request.colorPresent != 0)
        calibration.colorIntrinsics = intrinsicsOf(request.colorIntrinsics);
    calibration.colorIntrinsicsSource = sourceOf(request.colorPresent);
    if (request.extrinsicsPresent != 0)
        calibration.extrinsics = request.extrinsics;
    calibration.extrinsicsSource = sourceOf(request.extrinsicsPresent);
    layout().setSystemCalibration(calibration);
    // Closing and opening again makes openDevice build a fresh layout from the ROM just written.
    // It calls openDevice and not initialize, which would lock the mutex already held here. A
    // failure to reopen arrives as InitializationPluginException.
    device().close();
    openDevice();
}

void MolbrinImpl::uploadFirmwareImage(std::span<const uint8_t> image)
{
    m_fx2.setGpio(uploadPin, 0);
    m_fx2.setGpio(uploadPin, 1);
    // The unit must match the one given to the base in the constructor: an image of 1000 bytes is
    // announced as 500 words.
    uploadFirmware(m_fx2, image, FirmwareSizeUnit::Words);
}

// --- ROM-backed accessors --------------------------------------------------------------------------------

int32_t MolbrinImpl::getPrvNumber() const
{
    return layout().getPrvNumber();
}

void MolbrinImpl::setPrvNumber(uint16_t prvNumber)
{
    // layout() is called inside the try, so a missing device leaves through kv_throw just as a
    // failed write does. setProductionId works the same way.
    try {
        layout().setPrvNumber(prvNumber);
    } catch (const PluginException& failure) {
        kv_throw(failure);
    }
}

std::string MolbrinImpl::getProductionId() const
{
    return layout().getProductionId();
}

void MolbrinImpl::setProductionId(std::string productionId)
{
    try {
        layout().setProductionId(productionId);
    } catch (const PluginException& failure) {
        kv_throw(failure);
    }
}

ImageRegistrationCalibration MolbrinImpl::getImageRegistrationCalibration()
{
    return layout().getSystemCalibration();
}

ROM::SystemInfo MolbrinImpl::getSystemInfo() const
{
    return layout().getSystemInfo();
}

void MolbrinImpl::setSystemInfo(const ROM::SystemInfo& info)
{
    layout().writeSystemInfo(info, molbrinDepthGUID);
}

TemperatureCalibration MolbrinImpl::getTemperatureCalibration(ConfigurationPtr) const
{
    // A value-initialized record, whatever the configuration: callers get defaults and no
    // exception, and the device is not touched.
    return {};
}

TemperatureCompensation MolbrinImpl::getTemperatureCompensation(ConfigurationPtr)
{
    return {};
}

} // namespace Kestravion::Plugin
