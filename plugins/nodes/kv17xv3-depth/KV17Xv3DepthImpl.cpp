// The depth node of the third-generation KV17X cameras: the KV170v2 node with its calibration in the tagged
// ROM, system-state commands, the fast configuration switch, auto exposure, two illumination drivers and the
// IMU LEDs.
#include "plugins/nodes/kv17xv3-depth/KV17Xv3DepthImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/OV0570Impl.h"
#include "device-io/chips/RegisterMaps.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"
#include "rom/records/Diagnostic.h"

#include <set>
#include <unordered_map>

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_INFO;
using Utils::ZQ_LOG_WARNING;

// Strobes of the KV170V3 register map.
constexpr int s_strobeImuLedUpdate = 4;
// The numbering differs from the KV170v2 map, where 17 is the illumination strobe. Each base
// method that sets strobes is therefore overridden in this class; calling a base version would
// switch the wrong function.
constexpr int s_strobeAutoExposure = 17;
constexpr int s_strobeDriver1 = 27;
constexpr int s_strobeDriver0 = 28;
constexpr int s_strobeVideoSync = 36;
constexpr int s_strobeFastSwitch = 47;

// TOF controller registers.
constexpr uint32_t s_registerDriverCommand = 205;
constexpr uint32_t s_registerDriverData = 206;
constexpr uint32_t s_registerSectionUid = 40;
constexpr uint32_t s_registerVideoSyncMode = 186;
constexpr uint32_t s_registerLedSelect = 241;
constexpr uint32_t s_registerLedColour = 242;
constexpr uint32_t s_registerLedExtra = 243;
constexpr uint32_t s_registerModulation = 74;
constexpr uint32_t s_registerDvpWidth = 33;
constexpr uint32_t s_registerDvpHeight = 35;

// Illumination driver register 7: the level (0 or 1).
constexpr uint8_t s_driverLevel = 7;

// Besides letting configureFPGA write the section id, this flag is a condition of the fast switch,
// which ends by writing that same register.
constexpr uint64_t s_flagSectionUid = 0x1000;
constexpr uint64_t s_flagNoDriverInitialisation = 0x2000;
constexpr uint64_t s_flagImuLedTable = 0x4000;
constexpr uint64_t s_capabilityAutoExposure = 0x20;

// A switch that writes this many registers costs more than a restart.
constexpr std::size_t s_maximumFastSwitchCommands = 23;

constexpr uint64_t s_serialNumberElement = 4;

// The sensors the temperature algorithms 2 and 4 name, in their order.
struct TemperatureSensor
{
    uint32_t id;
    const char* name;
};
// The order is part of the data: the calibration values and coefficients are matched to these
// entries by position, so the first value belongs to sensor 12 and the second to 11. Sorting the
// list by id would swap them.
const std::vector<TemperatureSensor> s_twoSensors{{12, "Temperature Sensor C"}, {11, "Temperature Sensor B"}};
const std::vector<TemperatureSensor> s_sixSensors{
        {10, "Temperature Sensor A"}, {11, "Temperature Sensor B"},    {12, "Temperature Sensor C"},
        {13, "Temperature Sensor D"}, {274, "Temperature Sensor 112"}, {66, "Temperature Sensor IMU"}};

// Null means that the algorithm has no fixed sensor list, which is not an error in itself.
const std::vector<TemperatureSensor>* sensorsOf(int algorithm)
{
    if (algorithm == ROM::TEMP_TWO_FACTORS)
        return &s_twoSensors;
    if (algorithm == ROM::TEMP_SMOOTHING_FACTORS)
        return &s_sixSensors;
    return nullptr;
}

// Whether the temperature specification holds: the calibration's algorithm and its value count agree.
bool algorithmMatchesValues(const ROM::Configuration& calibration)
{
    // The two-sensor algorithm needs exactly 2 values and the six-sensor one exactly 6. Values
    // without an algorithm are a mismatch, no algorithm with no values is fine, and the remaining
    // algorithms pass with any count.
    const int algorithm = calibration.m_temperatureCompensation1.algorithm;
    const std::size_t values = calibration.m_temperatureCalibration1.values.size();
    if (const std::vector<TemperatureSensor>* sensors = sensorsOf(algorithm))
        return values == sensors->size();
    return !(algorithm == ROM::TEMP_NONE && values > 0);
}

Core::DepthNodeInterface::CameraMode
cameraModeOf(const Core::DepthNodeInterface::ConfigurationPtr& configuration)
{
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    return depth ? depth->getCameraMode() : DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
}

// Null for every other kind of request, so the fast switch compares only controller register
// writes. The result points into the command and must not outlive it.
const IO::UVCCommandRequest* controllerRegisterCommand(const Utils::SmartPtr<IO::xuRequest>& command)
{
    const auto* uvc = dynamic_cast<const IO::UVCCommandRequest*>(command.get());
    return uvc && uvc->prefix == IO::UVC_PREFIX_CONTROLLER_REGISTER ? uvc : nullptr;
}

// The node's ROM object factory: defaults from the camera's descriptor.
std::unique_ptr<ROM::Object> createROMObjectFromDescriptor(void* context, ROM::ContainerSectionType type,
                                                           uint16_t uid)
{
    // The context must have been a KV17Xv3DepthImpl pointer when it became void*; a pointer to one
    // of its bases would make this cast undefined. The descriptor store must be set already, which
    // is why initializeNode runs before the layout is loaded.
    const Core::DescriptorStore& store = *static_cast<KV17Xv3DepthImpl*>(context)->getDescriptorStore();
    switch (type) {
    case ROM::ContainerSectionType::SystemInfo:
        return std::make_unique<ROM::SystemInfo>();
    case ROM::ContainerSectionType::SystemCalibration: {
        auto calibration = std::make_unique<ROM::SystemCalibration>();
        std::vector<ROM::IntrinsicsData> colour;
        for (const CameraIntrinsics& entry : store.getDefaultColorIntrinsicsArray())
            colour.emplace_back(ROM::IntrinsicsData::COLOR, entry);
        std::vector<ROM::IntrinsicsData> depth;
        for (const CameraIntrinsics& entry : store.getDefaultDepthIntrinsicsArray())
            depth.emplace_back(ROM::IntrinsicsData::DEPTH, entry);
        calibration->setColorIntrinsics(colour);
        calibration->setDepthIntrinsics(depth);
        calibration->setExtrinsics(ROM::ExtrinsicsData(store.getDefaultExtrinsics()));
        return calibration;
    }
    case ROM::ContainerSectionType::Configuration: {
        auto calibration = std::make_unique<ROM::Configuration>();
        store.getCalibration(uid, *calibration);
        return calibration;
    }
    case ROM::ContainerSectionType::Diagnostic:
        return std::make_unique<ROM::Diagnostic>();
    }
    // A section type without a descriptor default gets no object.
    return nullptr;
}

// The KV17Xv3's temperature bytes: sensors 10 and 11 in register 4, 12 and 13 in register 5.
std::optional<uint32_t> temperatureRegister(uint32_t sensorId)
{
    // Two sensors share one register. The other two of the six-sensor list, 274 and 66, have no
    // register in this mapping and give an empty result.
    if (sensorId == 10 || sensorId == 11)
        return 4;
    if (sensorId == 12 || sensorId == 13)
        return 5;
    return std::nullopt;
}

} // namespace

KV17Xv3DepthImpl::KV17Xv3DepthImpl()
    : KV170v2DepthImpl(kv17Xv3DepthGUID)
{}

KV17Xv3DepthImpl::~KV17Xv3DepthImpl() = default;

ROMLayout& KV17Xv3DepthImpl::taggedLayout() const
{
    // Throws until loadTaggedLayout has run once. A reload destroys the object behind the returned
    // reference, so fetch it anew for each use rather than keeping it.
    if (!m_taggedRomLayout)
        throw InvalidOperationPluginException("KV17Xv3DepthImpl: the ROM layout is not loaded");
    return *m_taggedRomLayout;
}

bool KV17Xv3DepthImpl::hasDepthFlag(uint64_t flag) const
{
    return (getDescriptorStore()->getDepthFlags() & flag) != 0;
}

void KV17Xv3DepthImpl::setStrobe(int strobe, bool on)
{
    if (on)
        chip().setStrobeLocked(strobe);
    else
        chip().resetStrobeLocked(strobe);
}

void KV17Xv3DepthImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store,
                                  DepthProcessorData* data)
{
    // The empty argument stands where the KV170v2 node passes its ROM layout factory: this node's
    // calibration comes from the tagged layout loaded below.
    initializeNode(event, store, data, std::make_unique<IO::KV170V3_register_map>(), {},
                   {0, 30, 29, 0x182845});
    IO::VideoDeviceProxy& device = proxy();
    try {
        // Loading the layout and the serial number reads from the camera, so the device is opened
        // just for these steps and closed again on success and on failure alike.
        device.open();
        loadTaggedLayout();
        readSerialNumber();
    } catch (const PluginException& failure) {
        device.close();
        kv_throw(failure);
    }
    device.close();
    getDepthProcessorData()->enableAutoExposure = m_autoExposure;
}

void KV17Xv3DepthImpl::loadTaggedLayout()
{
    auto layout = std::make_unique<ROMLayout>();
    // The layout is built apart from the member, so an exception here leaves the previous one in
    // use. A result of false is different: the new layout replaces the old one and only a warning
    // is logged.
    const bool initialised = layout->initialize(*this, s_romStart, s_romEnd, s_romChunk, false,
                                                createROMObjectFromDescriptor, this);
    m_taggedRomLayout = std::move(layout);
    if (!initialised)
        writeLog(ZQ_LOG_WARNING, "Could not read rom layout");
}

void KV17Xv3DepthImpl::readSerialNumber()
{
    Core::ROMElement element;
    try {
        // A camera whose descriptor names no serial number element is still usable: the failure is
        // only logged, and the serial number keeps its earlier value.
        element = getDescriptorStore()->getROMElement(s_serialNumberElement);
    } catch (const NotSupportedPluginException&) {
        writeLog(ZQ_LOG_WARNING, "Failed to get Serial Number");
        return;
    }
    // A USB string descriptor in 32-bit words whose bytes are stored in reverse order.
    std::vector<uint8_t> memory = chip().getUSBBackendFirmwareLocked(element.address, 4);
    // Cleared before the checks, so an answer that is too short or not a string descriptor leaves
    // an empty serial number rather than the old one.
    m_serialNumber.clear();
    if (memory.size() < 4)
        return;
    // Since each word is reversed, descriptor byte 0, the length, is memory[3], and byte 1, the
    // type, is memory[2]; type 3 is a string. One UTF-16 character makes the length 4, so anything
    // shorter holds no text.
    const uint32_t length = memory[3];
    if (length <= 3 || memory[2] != 3)
        return;
    // Rounded up to whole words, because the bytes are reversed within each word: length 10 reads
    // 12 bytes.
    const uint32_t bytes = (length + 3) / 4 * 4;
    memory = chip().getUSBBackendFirmwareLocked(element.address, bytes);
    // A short answer holds no whole descriptor.
    if (memory.size() < bytes)
        return;
    // Only the low byte of each UTF-16 unit is kept. Descriptor byte 2 sits at memory[1]; in later
    // words the two characters sit at offsets 3 and 1.
    m_serialNumber.push_back(static_cast<char>(memory[1]));
    uint32_t descriptorOffset = 4;
    for (uint32_t word = 1; word < bytes / 4; ++word) {
        m_serialNumber.push_back(static_cast<char>(memory[4 * word + 3]));
        // descriptorOffset is the descriptor position of the word's first character; the second
        // exists only if its position is still below length. Example with length 10: word 1 starts
        // at 4 and gives two characters, word 2 starts at 8 and gives one, since 10 is not below
        // 10. With the one from word 0 that makes four.
        if (descriptorOffset + 2 < length) {
            m_serialNumber.push_back(static_cast<char>(memory[4 * word + 1]));
            descriptorOffset += 4;
        } else {
            descriptorOffset += 2;
        }
    }
}

void KV17Xv3DepthImpl::reloadROMLayout(bool closeAfter)
{
    writeLog(ZQ_LOG_INFO, "KV17Xv3DepthImpl: reloading ROM layout");
    IO::VideoDeviceProxy& device = proxy();
    device.open();
    loadTaggedLayout();
    readSerialNumber();
    // With closeAfter false the device stays open, and closing it is up to the caller.
    if (closeAfter)
        device.close();
}

// Configurations.

void KV17Xv3DepthImpl::prepare(ConfigurationPtr& configuration)
{
    // Needs a loaded layout, otherwise taggedLayout throws. The temperature methods below later
    // take this calibration back out of the configuration.
    configuration->setCalibration(taggedLayout().getCalibration(configuration->getSectionUID()));
    const auto state = makeCounted<IO::setSystemStateRequest>();
    state->parameters[PARAMETER_TYPE_NATIVE_FRAME_FORMAT] = makeCounted<IO::setIntParameterRequest>(
            PARAMETER_TYPE_NATIVE_FRAME_FORMAT, configuration->getFrameFormat());
    state->parameters[PARAMETER_TYPE_FRAME_RATE] = makeCounted<IO::setFloatParameterRequest>(
            PARAMETER_TYPE_FRAME_RATE, static_cast<float>(configuration->getFramerate()));
    state->parameters[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
    state->parameters[PARAMETER_TYPE_CAMERA_MODE] =
            makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_CAMERA_MODE, cameraModeOf(configuration));
    // The state request goes behind the descriptor's own commands, on a copy of the list that is
    // then set back. A second call on the same configuration would append a second request, so
    // prepare each one once.
    DepthBaseConfiguration::CommandList commands = configuration->getCommands();
    commands.push_back(state);
    configuration->setCommands(commands);
}

Core::DepthNodeInterface::ConfigurationPtr KV17Xv3DepthImpl::getDefaultConfiguration()
{
    ConfigurationPtr configuration;
    getDescriptorStore()->getDefaultConfiguration(configuration);
    if (configuration)
        prepare(configuration);
    return configuration;
}

std::vector<Core::DepthNodeInterface::ConfigurationPtr> KV17Xv3DepthImpl::getConfigurations()
{
    std::vector<ConfigurationPtr> configurations;
    getDescriptorStore()->getConfigurations(&configurations);
    for (ConfigurationPtr& configuration : configurations)
        prepare(configuration);
    return configurations;
}

int16_t KV17Xv3DepthImpl::getPhaseDelay(ConfigurationPtr)
{
    return 0;
}

// Camera set-up.

void KV17Xv3DepthImpl::writeDriverPort(uint8_t address, uint8_t value)
{
    // The value must be in place before the command is issued. The command goes 0, address * 4 +
    // 1, 0, for example 0, 29, 0 for address 7; without the zeros, two writes to the same address
    // would leave the command register unchanged. The address is cut to 7 bits. No driver is
    // chosen here: that is done by the strobes set at the time of the call.
    chip().setTOFControllerRegisterLocked(s_registerDriverData, value);
    chip().setTOFControllerRegisterLocked(s_registerDriverCommand, 0);
    chip().setTOFControllerRegisterLocked(s_registerDriverCommand, (address & 0x7Fu) * 4 + 1);
    chip().setTOFControllerRegisterLocked(s_registerDriverCommand, 0);
}

void KV17Xv3DepthImpl::writeDriver(int driver, uint8_t address, uint8_t value)
{
    // The numbers run the other way round: driver 0 is strobe 28 and driver 1 is strobe 27. The
    // strobe is set only around the write, so the next write does not reach this driver as well.
    const int strobe = driver == 0 ? s_strobeDriver0 : s_strobeDriver1;
    setStrobe(strobe, true);
    writeDriverPort(address, value);
    setStrobe(strobe, false);
}

void KV17Xv3DepthImpl::initializeDriver(int driver, bool fullSequence)
{
    const int strobe = driver == 0 ? s_strobeDriver0 : s_strobeDriver1;
    setStrobe(strobe, true);
    // The level goes to 0 before anything else is changed. The full sequence ends by setting it to
    // 1, the short form leaves it at 0, so after configureFPGA's two calls the drivers differ
    // until writeIlluminationLevel gives both the same level.
    writeDriverPort(s_driverLevel, 0);
    if (fullSequence) {
        constexpr std::pair<uint8_t, uint8_t> sequence[] = {{6, 0x80},    {0x12, 0x00}, {0x13, 0xFF},
                                                            {0x16, 0x00}, {0x17, 0xE0}, {7, 0x01}};
        for (const auto& [address, value] : sequence)
            writeDriverPort(address, value);
    }
    setStrobe(strobe, false);
}

void KV17Xv3DepthImpl::writeIlluminationLevel()
{
    const uint8_t level = m_highIllumination ? 1 : 0;
    writeDriver(0, s_driverLevel, level);
    writeDriver(1, s_driverLevel, level);
}

void KV17Xv3DepthImpl::updateAutoExposureState()
{
    // Without the capability the strobe is left alone, so m_autoExposure may be true and have no
    // effect on the camera.
    if ((getDescriptorStore()->getDepthCapabilities() & s_capabilityAutoExposure) == 0) {
        writeLog(ZQ_LOG_INFO, "KV17Xv3DepthImpl::updateAutoExposureState: NOT SUPPORTED, IGNORING REQUEST");
        return;
    }
    if (m_autoExposure) {
        writeLog(ZQ_LOG_INFO, "KV17Xv3DepthImpl::updateAutoExposureState: ENABLING AUTO-EXPOSURE");
        setStrobe(s_strobeAutoExposure, true);
    } else {
        writeLog(ZQ_LOG_INFO, "KV17Xv3DepthImpl::updateAutoExposureState: DISABLING AUTO-EXPOSURE");
        setStrobe(s_strobeAutoExposure, false);
    }
}

void KV17Xv3DepthImpl::configureFPGA(ConfigurationPtr configuration)
{
    Core::DescriptorStore* store = getDescriptorStore();
    configureWithRetries([&] {
        chip().processCommands(store->getPreCommonSettings());
        if (const Core::DescriptorStore::CommandList* specific = store->getSpecificSettings()) {
            for (const Utils::SmartPtr<IO::xuRequest>& command : *specific) {
                // Laser driver writes have to go through the data and command registers of the
                // driver port, so the list is walked one by one instead of being handed to the
                // chip whole. Only the low byte of the value is used.
                const auto* uvc = dynamic_cast<const IO::UVCCommandRequest*>(command.get());
                if (uvc && uvc->prefix == IO::UVC_PREFIX_LASER_DRIVER_REGISTER)
                    writeDriverPort(static_cast<uint8_t>(uvc->address),
                                    static_cast<uint8_t>(uvc->value & 0xFF));
                else
                    chip().processCommand(command);
            }
        }
        updateAutoExposureState();
        if (!hasDepthFlag(s_flagNoDriverInitialisation)) {
            initializeDriver(0, true);
            initializeDriver(1, false);
        }
        // Has to follow the driver initialisation, which leaves its own levels behind. It also
        // runs when the initialisation is skipped, so a level chosen while the camera was stopped
        // takes effect here.
        writeIlluminationLevel();
        // With this flag the configuration must not be null, as its section id is read without a
        // check.
        if (hasDepthFlag(s_flagSectionUid))
            chip().setTOFControllerRegisterLocked(s_registerSectionUid, configuration->getSectionUID());
        chip().processCommands(store->getPostCommonSettings());
        readFirmwareVersions();
    });
}

bool KV17Xv3DepthImpl::tryFastConfigurationSwitch(ConfigurationPtr current, ConfigurationPtr next)
{
    // The null checks come first because the later conditions use both pointers. Every return of
    // false in this method comes before the first write, so the caller can fall back to a restart
    // with the camera still in its current configuration.
    if (!current || !next || getDepthProcessorData()->disableAutoConfiguration ||
        !hasDepthFlag(s_flagSectionUid) || current->getFrameFormat() != next->getFrameFormat() ||
        current->getFramerate() != next->getFramerate())
        return false;

    // The next list's last value of each register the current list writes, where it differs from the current
    // list's last value, in the order in which the current list last wrote them.
    const DepthBaseConfiguration::CommandList& currentCommands = current->getCommands();
    const DepthBaseConfiguration::CommandList& nextCommands = next->getCommands();
    // A later write to the same register overwrites the earlier entry, which leaves the last
    // value. The pointers are borrowed from the next configuration's list.
    std::unordered_map<uint32_t, const IO::UVCCommandRequest*> nextValues;
    for (const Utils::SmartPtr<IO::xuRequest>& command : nextCommands) {
        if (const IO::UVCCommandRequest* uvc = controllerRegisterCommand(command))
            nextValues[uvc->address] = uvc;
    }
    DepthBaseConfiguration::CommandList changes;
    std::set<uint32_t> seen;
    // Walking backwards, the first time an address turns up is its last write, and seen drops the
    // earlier ones. Inserting at the front restores the forward order. Example: current writes
    // 10=1, 11=5, 10=2 and next writes 10=3, 11=5; the only change is 10=3.
    for (auto command = currentCommands.rbegin(); command != currentCommands.rend(); ++command) {
        const IO::UVCCommandRequest* uvc = controllerRegisterCommand(*command);
        if (!uvc || !seen.insert(uvc->address).second)
            continue;
        const auto found = nextValues.find(uvc->address);
        if (found != nextValues.end() && found->second->value != uvc->value)
            changes.insert(changes.begin(), makeSmartPtr<IO::xuRequest>(found->second->clone()));
    }
    // 23 changes are still switched, 24 are refused. An empty list goes on too, since the section
    // id has to be written in any case.
    if (changes.size() > s_maximumFastSwitchCommands)
        return false;

    // The strobe encloses the register changes and the section id, so that they belong to one
    // update.
    setStrobe(s_strobeFastSwitch, true);
    try {
        chip().processCommands(&changes);
        chip().setTOFControllerRegisterLocked(s_registerSectionUid, next->getSectionUID());
    } catch (const PluginException& failure) {
        // A strobe left set would hold the controller in its update state for every later frame.
        try {
            // Has its own handler so that a failing reset is only logged and the caller still gets
            // the failure that broke off the switch.
            setStrobe(s_strobeFastSwitch, false);
        } catch (const PluginException& resetFailure) {
            writeLog(ZQ_LOG_WARNING, "fast configuration switch: resetting its strobe failed: %",
                     resetFailure.what());
        }
        kv_throw(failure);
    }
    setStrobe(s_strobeFastSwitch, false);
    return true;
}

void KV17Xv3DepthImpl::setIlluminationLevel(CameraMode, int32_t level)
{
    // The mode plays no part here, unlike in the KV170v2 node. The flag is kept while stopped and
    // written by configureFPGA at the next start.
    m_highIllumination = level >= 50;
    if (!m_streamingStarted)
        return;
    writeIlluminationLevel();
}

int32_t KV17Xv3DepthImpl::getModeFrameCount(ConfigurationPtr)
{
    // This node has no separate long-range count, so the result is never 3 as it can be in the
    // base class.
    return m_highIllumination ? 1 : 0;
}

void KV17Xv3DepthImpl::setEnableAutoExposure(bool enable)
{
    // Comes before the streaming check, so asking for the present state is accepted even while
    // streaming. A real change is only stored here and reaches the strobe through the next
    // configureFPGA.
    if (enable == m_autoExposure)
        return;
    if (m_streamingStarted)
        throw InvalidOperationPluginException("cannot change auto-exposure state while device is streaming");
    m_autoExposure = enable;
}

void KV17Xv3DepthImpl::setEnableVideoSync(ConfigurationPtr configuration, bool enable)
{
    changeVideoSync(configuration, enable, [this, enable](bool fastRate) {
        // The mode is written before the strobe switches sync on, so sync never starts with an old
        // mode: 2 for 50 or 60 fps, 1 otherwise. Switching off leaves the mode register as it is.
        if (enable)
            chip().setTOFControllerRegisterLocked(s_registerVideoSyncMode, fastRate ? 2 : 1);
        setStrobe(s_strobeVideoSync, enable);
    });
}

void KV17Xv3DepthImpl::setImuLedsColor(const std::vector<uint32_t>& colors)
{
    const auto byteOf = [](uint32_t colour, int index) { return (colour >> (8 * index)) & 0xFF; };
    if (!hasDepthFlag(s_flagImuLedTable)) {
        // Without the table each of two LEDs has one on/off bit per colour byte, and any non-zero
        // byte counts as on. Example: 0x0000FF and 0x010000 set bits 0 and 5, a mask of 0x21.
        // Missing entries are dark, further ones are ignored, and an empty list turns both LEDs
        // off.
        uint32_t mask = 0;
        for (int led = 0; led < 2; ++led) {
            const uint32_t colour = led < static_cast<int>(colors.size()) ? colors[led] : 0;
            for (int channel = 0; channel < 3; ++channel) {
                if (byteOf(colour, channel) != 0)
                    mask |= 1u << (3 * led + channel);
            }
        }
        chip().setTOFControllerRegisterLocked(s_registerLedSelect, 0x4C);
        chip().setTOFControllerRegisterLocked(s_registerLedColour, mask);
        chip().setTOFControllerRegisterLocked(s_registerLedExtra, 0x42);
        // The strobe is flipped against its cached value, so each call changes its level, whatever
        // state the last call left.
        setStrobe(s_strobeImuLedUpdate, chip().getStrobeCachedValue(s_strobeImuLedUpdate) == 0);
        return;
    }
    for (std::size_t led = 0; led < colors.size(); ++led) {
        const uint32_t colour = colors[led];
        // The LED's index goes into the bits from 8 up: LED 2 gives 0x250. An empty list writes
        // nothing on this path.
        chip().setTOFControllerRegisterLocked(s_registerLedSelect, static_cast<uint32_t>(led) * 256 + 0x50);
        // LED 2 takes its bytes shifted by one. For 0x332211 the other LEDs get 0x2211 and 0x33,
        // while LED 2 gets 0x3322 and 0, so its lowest byte is not sent.
        if (led != 2) {
            chip().setTOFControllerRegisterLocked(s_registerLedColour,
                                                  byteOf(colour, 1) * 256 + byteOf(colour, 0));
            chip().setTOFControllerRegisterLocked(s_registerLedExtra, byteOf(colour, 2));
        } else {
            chip().setTOFControllerRegisterLocked(s_registerLedColour,
                                                  byteOf(colour, 2) * 256 + byteOf(colour, 1));
            chip().setTOFControllerRegisterLocked(s_registerLedExtra, 0);
        }
        // Clearing before setting gives a rising edge for every LED, even if the strobe was
        // already set.
        setStrobe(s_strobeImuLedUpdate, false);
        setStrobe(s_strobeImuLedUpdate, true);
        // The pause separates one LED's update from the next; after the last LED there is nothing
        // to wait for.
        if (led + 1 < colors.size())
            Utils::Threading::ThreadBase::sleep(10);
    }
}

// ROM and identity.

void KV17Xv3DepthImpl::readROM(uint32_t address, uint8_t* buffer, uint32_t length)
{
    chip().getUSBBackendConfigurationLocked(address, buffer, length);
}

void KV17Xv3DepthImpl::writeROM(uint32_t address, const uint8_t* data, uint32_t length)
{
    chip().setUSBBackendConfigurationLocked(address, data, length);
}

void KV17Xv3DepthImpl::setDiagnosticData(DiagnosticData data)
{
    // The base class's versions of these ROM queries go through layout(), so they are overridden
    // to use the tagged layout. They throw InvalidOperationPluginException until it is loaded.
    taggedLayout().setDiagnosticData(data);
}

DiagnosticData KV17Xv3DepthImpl::getDiagnosticData() const
{
    return taggedLayout().getDiagnosticData();
}

int32_t KV17Xv3DepthImpl::getPrvNumber() const
{
    return taggedLayout().getPrvNumber();
}

ImageRegistrationCalibration KV17Xv3DepthImpl::getImageRegistrationCalibration()
{
    return taggedLayout().getSystemCalibration();
}

ROM::AccelerometerData KV17Xv3DepthImpl::getAccelerometerCalibration() const
{
    return taggedLayout().getAccelerometerCalibration();
}

std::string KV17Xv3DepthImpl::getSerialNumber() const
{
    return m_serialNumber;
}

ROM::SystemInfo KV17Xv3DepthImpl::getSystemInfo() const
{
    return taggedLayout().getSystemInfo();
}

void KV17Xv3DepthImpl::setSystemInfo(const ROM::SystemInfo& info)
{
    taggedLayout().writeSystemInfo(info, kv17Xv3DepthGUID);
}

// Range and frame mode.

float KV17Xv3DepthImpl::getRange()
{
    // Calculated from the value in the descriptor store, not read from the camera. The divider is
    // the low byte plus the 16 bits above it: 0x0A05 gives 5 + 10 = 15, a frequency of 80000000
    // and a range of about 1.87. A missing or zero value gives 0 before any division.
    unsigned int value = 0;
    getDescriptorStore()->getValue(s_registerModulation, value);
    const unsigned int divider = (value & 0xFF) + ((value >> 8) & 0xFFFF);
    if (divider == 0)
        return 0.0F;
    return 149896224.0F / (1200000000.0F / static_cast<float>(divider));
}

int32_t KV17Xv3DepthImpl::getDVPFrameMode()
{
    unsigned int width = 0;
    unsigned int height = 0;
    // The height is looked up only when the width is known. The stored width is twice the frame's,
    // so 1280 and 480 are looked up as 640 by 480. A resolution that matches no frame format is
    // reported as 0, not as an exception.
    if (getDescriptorStore()->getValue(s_registerDvpWidth, width))
        getDescriptorStore()->getValue(s_registerDvpHeight, height);
    try {
        return FrameFormat_fromResolution(static_cast<int>(width / 2), static_cast<int>(height));
    } catch (const ArgumentPluginException&) {
        return 0;
    }
}

// Temperatures.

void KV17Xv3DepthImpl::configurePeriodicOperations(PeriodicOperationList& operations)
{
    m_readings.setSensors(getDescriptorStore()->getSensorValueArray());
    // Unlike the base class, this polls the sensors that have an overheating threshold, not every
    // sensor in the list, and adds no accelerometer operations. All sensors are still registered
    // above, so readTemperatures covers them.
    for (const OverheatingThreshold& threshold : getDescriptorStore()->getOverheatingThresholds()) {
        operations.push_back(makeCounted<Core::TemperaturePeriodicOperation>(
                static_cast<uint32_t>(threshold.sensor), 3000000, false, true));
    }
}

void KV17Xv3DepthImpl::updateTemperatureSensor(uint32_t sensorId)
{
    // The mapping function is the only difference from the base class; the base's readTemperature
    // and readTemperatures get here through the virtual call.
    m_readings.updateTemperature(chip(), sensorId, temperatureRegister);
}

TemperatureCalibration KV17Xv3DepthImpl::getTemperatureCalibration(ConfigurationPtr configuration) const
{
    const ROM::Configuration calibration = configuration->getCalibration();
    TemperatureCalibration result;
    // This check is also what keeps the loop below in range: past it, an algorithm with a sensor
    // list has exactly as many values as sensors.
    if (!algorithmMatchesValues(calibration)) {
        writeLog(ZQ_LOG_WARNING, "calibration specification mismatch");
        return result;
    }
    const std::vector<TemperatureSensor>* sensors =
            sensorsOf(calibration.m_temperatureCompensation1.algorithm);
    // An algorithm without a sensor list is valid but has nothing to report by sensor, so the
    // empty result comes without a warning.
    if (!sensors)
        return result;
    std::unordered_map<uint32_t, std::string> names;
    for (const TemperatureSensor& sensor : *sensors)
        names.emplace(sensor.id, sensor.name);
    SensorValueArray values(names);
    for (std::size_t i = 0; i < sensors->size(); ++i)
        values.set((*sensors)[i].id, calibration.m_temperatureCalibration1.values[i]);
    result.setSensorValues(cameraModeOf(configuration), values);
    return result;
}

TemperatureCompensation KV17Xv3DepthImpl::getTemperatureCompensation(ConfigurationPtr configuration)
{
    const ROM::Configuration calibration = configuration->getCalibration();
    const int algorithm = calibration.m_temperatureCompensation1.algorithm;
    const std::vector<float>& coefficients = calibration.m_temperatureCompensation1.parameters;
    const std::vector<TemperatureSensor>* sensors = sensorsOf(algorithm);
    TemperatureCompensation::TemperatureCompensationData data;
    // Fewer coefficients than sensors would have the compensation read past them: no compensation either.
    if (!algorithmMatchesValues(calibration) || (sensors && coefficients.size() < sensors->size())) {
        writeLog(ZQ_LOG_WARNING, "compensation specification mismatch... no compensation applied");
    } else if (algorithm == ROM::TEMP_ONE_FACTOR || algorithm == ROM::TEMP_N_FACTORS) {
        // For these two algorithms only the id is passed on; the lists and counts keep their
        // defaults.
        data.algorithm = static_cast<ROM::TemperatureAlgorithmID>(algorithm);
    } else if (sensors) {
        data.algorithm = static_cast<ROM::TemperatureAlgorithmID>(algorithm);
        // The count is that of the sensors, even if the ROM holds more coefficients: with eight
        // for the six-sensor algorithm, all eight are copied but 6 is given as the count. Ids,
        // coefficients and calibration temperatures must stay in the same order, as they belong
        // together by position.
        data.parameterCount = static_cast<uint32_t>(sensors->size());
        data.parameters = coefficients;
        data.calibrationTemperatures = calibration.m_temperatureCalibration1.values;
        data.sensorIdCount = static_cast<uint32_t>(sensors->size());
        for (const TemperatureSensor& sensor : *sensors)
            data.sensorIds.push_back(static_cast<int>(sensor.id));
    }
    const CameraMode mode = cameraModeOf(configuration);
    TemperatureCompensation compensation;
    // The data are stored under the configuration's own mode, and the same mode is made current,
    // so the single entry is the one selected. After a mismatch that entry holds the default data.
    compensation.setTemperatureCompensationData({{mode, data}}, true);
    compensation.setCurrentMode(mode);
    return compensation;
}

} // namespace Kestravion::Plugin
