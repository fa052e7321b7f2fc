// The CDK node's stored configurations: the directory of the controller board memory loaded into the node's
// configurations, the default configurations, and storing, recalibrating, removing and protecting slots.
#include "plugins/cdk/node/TICDKNodeImpl.h"

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/Crc.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugins/cdk/node/CdkBoardBus.h"
#include "plugins/cdk/node/ConfigurationBlob.h"
#include "plugins/cdk/node/ConfigurationDirectory.h"

#include <algorithm>

namespace Kestravion::Plugin {

namespace {

// The same number as the slots of ConfigurationDirectory; the two have to agree.
constexpr std::size_t s_maximumConfigurations = 10;

// The id format is left out of the comparison. Two absent boards match only if their remaining
// fields agree as well.
bool sameBoard(const BoardVersion& a, const BoardVersion& b)
{
    return a.present == b.present && a.moduleType == b.moduleType && a.hwVersion == b.hwVersion &&
           a.idValue == b.idValue;
}

// Decides whether a stored calibration may be used: all five boards must match those the
// configuration was stored with. Firmware versions play no part, so a firmware update does not
// drop a calibration.
bool sameBoards(const HardwareVersionInternal& a, const HardwareVersionInternal& b)
{
    return sameBoard(a.board56, b.board56) && sameBoard(a.sensorBoard, b.sensorBoard) &&
           sameBoard(a.controllerBoard, b.controllerBoard) && sameBoard(a.board54, b.board54) &&
           sameBoard(a.board55, b.board55);
}

// Returns the first system state among the commands and skips null entries; null means there is
// none. The pointer is borrowed from the configuration's request and is not to be kept beyond it.
const IO::setSystemStateRequest* systemStateOf(const DepthBaseConfiguration& configuration)
{
    for (const Utils::SmartPtr<IO::xuRequest>& request : configuration.getCommands()) {
        if (request && request->type == IO::XU_REQUEST_SET_SYSTEM_STATE)
            return static_cast<const IO::setSystemStateRequest*>(request.get());
    }
    return nullptr;
}

// The blob's command entries from the parameter requests; other request kinds are not stored.
std::vector<ConfigurationCommand> commandsOf(const IO::SystemStateMap& state)
{
    std::vector<ConfigurationCommand> commands;
    for (const auto& [id, request] : state) {
        // A parameter can be present in the map without a request, and such an entry has nothing
        // to store.
        if (!request)
            continue;
        ConfigurationCommand command;
        command.id = static_cast<uint8_t>(static_cast<const IO::setParameterRequest&>(*request).parameter);
        switch (request->type) {
        case IO::XU_REQUEST_SET_FLOAT_PARAMETER:
            command.valueType = PARAMETER_VALUE_TYPE_FLOAT;
            command.floatValue = static_cast<const IO::setFloatParameterRequest&>(*request).value;
            break;
        case IO::XU_REQUEST_SET_INT_PARAMETER:
            command.valueType = PARAMETER_VALUE_TYPE_INT;
            command.intValue = static_cast<const IO::setIntParameterRequest&>(*request).value;
            break;
        case IO::XU_REQUEST_SET_BOOL_PARAMETER:
            command.valueType = PARAMETER_VALUE_TYPE_BOOL;
            command.boolValue = static_cast<const IO::setBoolParameterRequest&>(*request).value;
            break;
        case IO::XU_REQUEST_SET_REGION_OF_INTEREST: {
            command.valueType = PARAMETER_VALUE_TYPE_REGION_OF_INTEREST;
            const RegionOfInterestInternal& region =
                    static_cast<const IO::setRegionOfInterestRequest&>(*request).regionOfInterest;
            // The order x, y, width, height is the one loadStoredConfigurations uses to rebuild
            // the region. Each value is cut to 16 bits.
            command.region = {static_cast<uint16_t>(region.x), static_cast<uint16_t>(region.y),
                              static_cast<uint16_t>(region.width), static_cast<uint16_t>(region.height)};
            break;
        }
        default:
            // Inside the switch, continue acts on the loop, so an entry of another kind skips the
            // push_back below, while break leads to it.
            continue;
        }
        commands.push_back(command);
    }
    return commands;
}

// A configuration of the board's frames: it sends four bytes a pixel (I8IQ) in every mode, the layout the
// back end sizes its transfers by; the frame format, rate and name come from its state or its slot.
Utils::SmartPtr<DepthConfiguration> makeBoardConfiguration()
{
    return Utils::makeCounted<DepthConfiguration>(FRAME_FORMAT_UNKNOWN, 0,
                                                  DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false,
                                                  Core::createFourCC(Core::FOURCC_I8IQ), 0, 0);
}

} // namespace

// Stricter than its name: the USB firmware version must have been read and the sensor firmware
// loaded as well. checkCanStore relies on it before a blob records the identity of the boards.
bool TICDKNodeImpl::allBoardsPresent() const
{
    const HardwareVersionInternal& boards = m_hardwareVersion;
    return boards.controllerBoard.present && boards.sensorBoard.present && boards.board54.present &&
           boards.board55.present && boards.board56.present && boards.usbFirmwareVersionRead &&
           boards.tofFirmwareLoaded;
}

// Anything but 1 counts as format 2, matching how identifyBoards picks the data address. Slot
// framing and data address must follow the same rule, or the walk would start at the wrong
// register.
bool TICDKNodeImpl::controllerFormatTwo() const
{
    return m_hardwareVersion.controllerBoard.idFormat != 1;
}

// This destroys the SlotInfo objects, so no reference obtained from storedSlot may be used
// afterwards. The configurations themselves are left alone.
void TICDKNodeImpl::clearConfigurationTable()
{
    m_storedConfigurations.clear();
}

// Needs neither board nor interpreter, which makes it the last resort of both loadConfigurations
// and buildSensorDefaultConfiguration. The region covers the full 320 by 240 of the QVGA format
// and has to change along with it.
TICDKNodeImpl::ConfigurationPtr TICDKNodeImpl::buildFixedDefaultConfiguration()
{
    ConfigurationPtr configuration = makeBoardConfiguration();
    configuration->setFrameFormat(FRAME_FORMAT_QVGA);
    configuration->setFramerate(30);
    const auto state = makeCounted<IO::setSystemStateRequest>();
    state->parameters[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
    state->parameters[PARAMETER_TYPE_NATIVE_FRAME_FORMAT] =
            makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_NATIVE_FRAME_FORMAT, 4);
    state->parameters[PARAMETER_TYPE_REGION_OF_INTEREST] =
            makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{0, 0, 320, 240});
    configuration->getCommands().push_back(state);
    return configuration;
}

// Builds a default from what the sensor is currently set to. The state is first filled with one
// entry per parameter, each with the request type that fits it, and then handed to the interpreter
// together with a calibration read. Without an interpreter, or if either read fails, the fixed
// default is returned instead.
TICDKNodeImpl::ConfigurationPtr TICDKNodeImpl::buildSensorDefaultConfiguration()
{
    if (!m_interpreter)
        return buildFixedDefaultConfiguration();
    ConfigurationPtr configuration = makeBoardConfiguration();
    const auto state = makeCounted<IO::setSystemStateRequest>();
    const auto putFloat = [&](ParameterType parameter) {
        state->parameters[parameter] = makeCounted<IO::setFloatParameterRequest>(parameter, 0.0F);
    };
    const auto putInt = [&](ParameterType parameter, int32_t value) {
        state->parameters[parameter] = makeCounted<IO::setIntParameterRequest>(parameter, value);
    };
    // The zeros and false values are placeholders; the map is passed to the interpreter's read
    // before the configuration uses it. A further parameter needs an entry here with the matching
    // request type.
    putFloat(PARAMETER_TYPE_DEALIASING_FREQUENCY);
    state->parameters[PARAMETER_TYPE_DEALIASING_ON] =
            makeCounted<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, false);
    putFloat(PARAMETER_TYPE_FRAME_RATE);
    putInt(PARAMETER_TYPE_ILLUMINATION_MODE, 0);
    putFloat(PARAMETER_TYPE_INTEGRATION_TIME);
    putFloat(PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE);
    putFloat(PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE);
    putInt(PARAMETER_TYPE_MIXING_SIGNALS_MODE, 0);
    putFloat(PARAMETER_TYPE_MIXING_VOLTAGE);
    putFloat(PARAMETER_TYPE_MODULATION_FREQUENCY);
    putInt(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 0);
    putInt(PARAMETER_TYPE_RAW_OUTPUT_MODE, 0);
    state->parameters[PARAMETER_TYPE_REGION_OF_INTEREST] =
            makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{});
    putInt(PARAMETER_TYPE_NATIVE_FRAME_FORMAT, 4);
    try {
        m_interpreter->read(state->parameters);
        ROM::Configuration calibration;
        m_interpreter->readCalibration(&calibration);
        configuration->setCalibration(calibration);
    } catch (const PluginException&) {
        // The half-filled configuration is dropped as a whole, so values read before the failure
        // are not mixed with fixed ones.
        return buildFixedDefaultConfiguration();
    }
    // The state has to be attached before updateFromState, which is given only the configuration
    // and derives its settings from the state.
    configuration->getCommands().push_back(state);
    updateFromState(*configuration);
    return configuration;
}

// A directory that cannot be read costs the stored configurations but does not stop the node: the
// failure is logged and the default is still built. With a controller board but no sensor firmware
// the default stays null, so users of m_defaultConfiguration have to test it.
void TICDKNodeImpl::loadConfigurations()
{
    if (!m_hardwareVersion.controllerBoard.present) {
        m_defaultConfiguration = buildFixedDefaultConfiguration();
        return;
    }
    try {
        loadStoredConfigurations();
    } catch (const InitializationPluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to load configurations: %", failure.message());
    }
    m_defaultConfiguration =
            m_hardwareVersion.tofFirmwareLoaded ? buildSensorDefaultConfiguration() : ConfigurationPtr();
}

// Rebuilds the stored configurations and the slot bookkeeping from the controller board memory.
// The members are emptied first and the new contents gathered in locals, which move in only when
// every slot has been decoded. One blob that cannot be parsed therefore leaves the node with no
// stored configurations and m_slotsInUse at 0, not with a partial list.
void TICDKNodeImpl::loadStoredConfigurations()
{
    m_configurations.clear();
    clearConfigurationTable();
    m_freeConfigurationSlots.clear();
    m_slotsInUse = 0;
    const bool formatTwo = controllerFormatTwo();
    const unsigned blobStart = ConfigurationDirectory::blobOffset(formatTwo);
    std::vector<ConfigurationPtr> loaded;
    std::unordered_map<std::string, std::unique_ptr<SlotInfo>> stored;
    ConfigurationDirectoryContents directory;
    try {
        directory = ConfigurationDirectory::read(
                [&](unsigned registerAddress) KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
                    return readMemoryByte(CdkBoardBus::controllerMemory, registerAddress);
                },
                m_configurationDataAddress, formatTwo);
        if (directory.countAboveSlots)
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "configuration count % above the % used slots found - keeping those found",
                            directory.count, directory.slots.size());
        for (const ConfigurationSlot& slot : directory.slots) {
            // The blob parser does not know the parameters; the callback tells it the value type
            // that belongs to each parameter id.
            ConfigurationBlobContents contents = ConfigurationBlob::read(slot.blob, [](uint8_t id) {
                return static_cast<int>(
                        IO::ParameterInterpreter::getParameterValueType(static_cast<ParameterType>(id)));
            });
            const auto configuration = makeBoardConfiguration();
            const auto state = makeCounted<IO::setSystemStateRequest>();
            configuration->getCommands().push_back(state);
            for (const ConfigurationCommand& command : contents.commands) {
                const auto parameter = static_cast<ParameterType>(command.id);
                // The parameter is the map key, so if an id occurs twice in the blob the later
                // command replaces the earlier one.
                Utils::SmartPtr<IO::xuRequest>& request = state->parameters[parameter];
                switch (command.valueType) {
                case PARAMETER_VALUE_TYPE_FLOAT:
                    request = makeCounted<IO::setFloatParameterRequest>(parameter, command.floatValue);
                    break;
                case PARAMETER_VALUE_TYPE_INT:
                    request = makeCounted<IO::setIntParameterRequest>(parameter, command.intValue);
                    break;
                case PARAMETER_VALUE_TYPE_BOOL:
                    request = makeCounted<IO::setBoolParameterRequest>(parameter, command.boolValue);
                    break;
                default:
                    request = makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{
                            command.region[0], command.region[1], command.region[2], command.region[3]});
                    break;
                }
            }
            // Phase offsets belong to the boards they were measured with. If a board has changed
            // since, the configuration is still loaded, but the stored offsets are not applied to
            // it.
            if (sameBoards(contents.boards, m_hardwareVersion)) {
                ConfigurationBlob::readCalibration(slot.blob, contents);
                ROM::Configuration calibration;
                calibration.m_phaseOffset1 = ROM::PhaseOffset(contents.phaseOffset1);
                calibration.m_phaseOffset1Source = ROM::OBJECT_SOURCE_DEVICE;
                calibration.m_phaseOffset2 = ROM::PhaseOffset(contents.phaseOffset2);
                calibration.m_phaseOffset2Source = ROM::OBJECT_SOURCE_DEVICE;
                configuration->setCalibration(calibration);
            }
            // Set whether or not the boards match, so a user of the configuration can tell which
            // hardware its calibration was stored for.
            configuration->setCalibrationHardwareVersion(contents.boards);
            // A failed CRC is only a warning; the configuration is loaded and listed like the
            // others.
            if (!slot.crcMatches)
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "CRC check failed for configuration: %",
                                contents.name);
            updateFromState(*configuration);
            // The name is set after updateFromState, so the name from the slot is the one that
            // stands.
            configuration->setName(contents.name);
            loaded.push_back(configuration);
            auto info = std::make_unique<SlotInfo>();
            info->slotRegister = slot.slotRegister;
            // The offsets inside the blob become absolute registers. Behind a format-2 id, a slot
            // at register 21 has its blob at 24, so a commands offset of 60 gives register 84.
            // updateConfigurationCalibration later subtracts the blob start again to get back to
            // the offset.
            info->commandsRegister = slot.slotRegister + blobStart + contents.commandsOffset;
            info->calibrationRegister = slot.slotRegister + blobStart + contents.calibrationOffset;
            info->blob = slot.blob;
            info->blobLength = static_cast<unsigned>(slot.blob.size());
            stored[contents.name] = std::move(info);
        }
    } catch (const InitializationPluginException&) {
        throw;
    } catch (const IOPluginException& failure) {
        throw InitializationPluginException(failure.message());
    } catch (const ArgumentPluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
    // Nothing from here on belongs to the decoding, so the list, the table, the free slots and the
    // slot count always describe the same walk of the directory.
    m_configurations = std::move(loaded);
    m_storedConfigurations = std::move(stored);
    m_freeConfigurationSlots.assign(directory.freeSlots.begin(), directory.freeSlots.end());
    m_slotsInUse = static_cast<int>(directory.slotsInUse);
}

// The controller board is tested on its own first, to give the more specific message. The other
// boards are needed because their ids go into the blob, where the next load compares them.
void TICDKNodeImpl::checkCanStore() const
{
    if (!m_hardwareVersion.controllerBoard.present)
        throw InvalidOperationPluginException("cannot store configuration - no controller board found");
    if (!allBoardsPresent())
        throw InvalidOperationPluginException(
                "cannot store configuration because some of the boards are missing");
}

// The reference points into the table and is valid until that entry is erased or replaced. Callers
// hold m_mutex for as long as they use it.
TICDKNodeImpl::SlotInfo& TICDKNodeImpl::storedSlot(const std::string& name)
{
    const auto found = m_storedConfigurations.find(name);
    if (found == m_storedConfigurations.end())
        throw ArgumentPluginException(Utils::Format("the configuration % is not stored") % name);
    return *found->second;
}

// The flags come from the memory on each call, not from the loaded table, so the read-only checks
// see what is stored at that moment.
uint8_t TICDKNodeImpl::readSlotFlags(const SlotInfo& slot)
{
    return readMemoryByte(CdkBoardBus::controllerMemory, slot.slotRegister);
}

// The callers run this inside withWriteProtectionOff, and so must any new one; it does not touch
// the protection itself.
void TICDKNodeImpl::writeControllerByte(unsigned registerAddress, uint8_t value)
{
    writeRegisterBytes(CdkBoardBus::controllerMemory, registerAddress, &value, 1);
}

void TICDKNodeImpl::writeControllerBytes(unsigned firstRegister, const std::vector<uint8_t>& bytes)
{
    writeRegisterBytes(CdkBoardBus::controllerMemory, firstRegister, bytes.data(), bytes.size());
}

// Stores a configuration under its name, over the slot that already has that name or in a new one.
// It works in three stages: checks and slot choice, building the blob, then the writes. The
// members are updated last, so an exception from any stage leaves the node's own bookkeeping as it
// was.
void TICDKNodeImpl::storeConfiguration(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    checkCanStore();
    if (!configuration)
        throw ArgumentPluginException("no configuration to store");
    const std::string name = configuration->getName();
    const IO::setSystemStateRequest* state = systemStateOf(*configuration);
    if (!state)
        throw InvalidOperationPluginException("Failed to update configuration");
    const bool formatTwo = controllerFormatTwo();
    const unsigned countRegister = m_configurationDataAddress;
    const auto count = static_cast<uint8_t>(m_storedConfigurations.size());
    const auto existing = m_storedConfigurations.find(name);
    const bool replace = existing != m_storedConfigurations.end();
    SlotInfo slot;
    bool fromFreeList = false;
    if (replace) {
        // Checked only for a replacement; a new name can't run into a read-only slot, since it
        // takes a free or untouched one.
        if (readSlotFlags(*existing->second) & ConfigurationDirectory::s_readOnly)
            throw InvalidOperationPluginException(Utils::Format("the configuration % is read only") % name);
        slot.slotRegister = existing->second->slotRegister;
    } else {
        if (m_storedConfigurations.size() >= s_maximumConfigurations)
            throw IOPluginException("maximum number of configurations reached");
        fromFreeList = !m_freeConfigurationSlots.empty();
        // Freed slots are reused first, in the order of the list. Otherwise the slot at index
        // m_slotsInUse is the first untouched one, as that number covers used and freed slots
        // alike. With the count at register 20 and three slots in use, the new slot starts at 20 +
        // 1 + 3 * 156 = 489.
        slot.slotRegister = fromFreeList ? m_freeConfigurationSlots.front()
                                         : ConfigurationDirectory::slotRegister(
                                                   countRegister, static_cast<unsigned>(m_slotsInUse));
    }
    // The blob is built before anything is written, so one that does not fit never frees the slot it would
    // replace.
    ConfigurationBlobContents contents;
    // The present boards are recorded, which is what ties the phase offsets to them at the next
    // load.
    contents.boards = m_hardwareVersion;
    contents.name = name;
    contents.commands = commandsOf(state->parameters);
    const ROM::Configuration calibration = configuration->getCalibration();
    contents.phaseOffset1 = calibration.m_phaseOffset1.value;
    contents.phaseOffset2 = calibration.m_phaseOffset2.value;
    const std::vector<uint8_t> blob =
            ConfigurationBlob::build(contents, ConfigurationDirectory::blobRoom(formatTwo));
    const unsigned blobStart = slot.slotRegister + ConfigurationDirectory::blobOffset(formatTwo);
    // The offsets are taken from contents only after build has laid out the blob, so these lines
    // can't move above it.
    slot.commandsRegister = blobStart + contents.commandsOffset;
    slot.calibrationRegister = blobStart + contents.calibrationOffset;
    slot.blob = blob;
    slot.blobLength = static_cast<unsigned>(blob.size());

    // The slot is marked free while its contents change, and the count does not include it until
    // the end. If the writing stops in between, the next walk skips the slot or ends before it
    // instead of decoding half a blob. For a replacement a count of 3 goes to 2 and back to 3; for
    // a new slot it stays at 3 and then becomes 4.
    withWriteProtectionOff([&]() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
        if (replace)
            writeControllerByte(countRegister, static_cast<uint8_t>(count - 1));
        writeControllerByte(slot.slotRegister, ConfigurationDirectory::s_free);
        writeControllerBytes(blobStart, blob);
        if (formatTwo) {
            const auto length = static_cast<uint16_t>(blob.size());
            writeControllerBytes(slot.slotRegister + 1,
                                 {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)});
            const uint16_t crc = Utils::Crc16::compute(blob.data(), length, 0);
            writeControllerBytes(blobStart + length,
                                 {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)});
        }
        // Clearing the flags makes the slot used and writable. It has to follow the blob, length
        // and CRC, since from here on a walk will decode them.
        writeControllerByte(slot.slotRegister, 0);
        writeControllerByte(countRegister, replace ? count : static_cast<uint8_t>(count + 1));
    });
    // A failed write does not get here, so the slot chosen for a new name stays first in line for
    // the next attempt. A replacement keeps its slot and changes neither number.
    if (!replace) {
        if (fromFreeList)
            m_freeConfigurationSlots.pop_front();
        else
            ++m_slotsInUse;
    }
    m_storedConfigurations[name] = std::make_unique<SlotInfo>(std::move(slot));
    if (configuration->getType() == CONFIGURATION_TYPE_DEPTH)
        m_configurations.push_back(configuration);
}

// Rewrites only the header, the phase offsets and the CRC of a stored slot; the name and the
// commands stay as they are. The changes are made in a copy of the blob, which replaces the kept
// one once the memory has been written.
void TICDKNodeImpl::updateConfigurationCalibration(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    checkCanStore();
    if (!configuration)
        throw ArgumentPluginException("no configuration to update");
    const std::string name = configuration->getName();
    SlotInfo& slot = storedSlot(name);
    if (readSlotFlags(slot) & ConfigurationDirectory::s_readOnly)
        throw InvalidOperationPluginException(Utils::Format("the configuration % is read only") % name);
    std::vector<uint8_t> blob = slot.blob;
    // The new offsets belong to the boards now present, so the header has to name them. With the
    // old header the next load would compare against the wrong boards.
    ConfigurationBlob::writeHeader(m_hardwareVersion, blob.data());
    const unsigned blobStart = slot.slotRegister + ConfigurationDirectory::blobOffset(controllerFormatTwo());
    const std::size_t calibrationOffset = slot.calibrationRegister - blobStart;
    // The first test keeps the unsigned subtraction from wrapping. At least the two bytes of the
    // first phase offset must be there.
    if (calibrationOffset > blob.size() || blob.size() - calibrationOffset < 2)
        throw IOPluginException("failed to marshal calibration");
    const ROM::Configuration calibration = configuration->getCalibration();
    std::vector<uint8_t> offsets;
    // Low byte first, in two's complement: -2 is 0xFFFE and is stored as FE FF.
    const auto put16 = [&](int16_t value) {
        offsets.push_back(static_cast<uint8_t>(value));
        offsets.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    };
    put16(calibration.m_phaseOffset1.value);
    // The second offset is written only where the blob has room for it; with just two calibration
    // bytes it would run past the end of the blob.
    if (blob.size() - calibrationOffset >= 4)
        put16(calibration.m_phaseOffset2.value);
    std::copy(offsets.begin(), offsets.end(), blob.begin() + static_cast<std::ptrdiff_t>(calibrationOffset));
    const auto count = static_cast<uint8_t>(m_storedConfigurations.size());
    // The same order as in storeConfiguration: count down, slot free, contents, slot used, count
    // back. The count is at least 1 here, because storedSlot has found an entry, so the
    // subtraction does not wrap.
    withWriteProtectionOff([&]() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
        writeControllerByte(m_configurationDataAddress, static_cast<uint8_t>(count - 1));
        writeControllerByte(slot.slotRegister, ConfigurationDirectory::s_free);
        writeControllerBytes(
                blobStart,
                std::vector<uint8_t>(blob.begin(), blob.begin() + ConfigurationBlob::s_headerLength));
        writeControllerBytes(slot.calibrationRegister, offsets);
        if (controllerFormatTwo()) {
            // The CRC covers the whole blob, so it is computed over the patched copy although only
            // parts of it were written.
            const uint16_t crc = Utils::Crc16::compute(blob.data(), static_cast<unsigned>(blob.size()), 0);
            writeControllerBytes(blobStart + static_cast<unsigned>(blob.size()),
                                 {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)});
        }
        writeControllerByte(slot.slotRegister, 0);
        writeControllerByte(m_configurationDataAddress, count);
    });
    slot.blob = std::move(blob);
}

// Frees the slot without erasing its blob. Unlike storing, this needs only the controller board,
// so configurations can be removed while another board is missing.
void TICDKNodeImpl::removeConfiguration(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_hardwareVersion.controllerBoard.present)
        throw InvalidOperationPluginException("cannot remove configuration - no controller board found");
    if (!configuration)
        throw ArgumentPluginException("no configuration to remove");
    const std::string name = configuration->getName();
    SlotInfo& slot = storedSlot(name);
    const uint8_t flags = readSlotFlags(slot);
    if (flags & ConfigurationDirectory::s_readOnly)
        throw InvalidOperationPluginException(Utils::Format("the configuration % is read only") % name);
    const auto count = static_cast<uint8_t>(m_storedConfigurations.size());
    withWriteProtectionOff([&]() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
        // The flag goes first on purpose. If the writing stops between the two lines, the count is
        // one too high, and ConfigurationDirectory::read then keeps the used slots it finds. In
        // the other order the count would be too low and the walk would end before the last used
        // slot.
        writeControllerByte(slot.slotRegister, flags | ConfigurationDirectory::s_free);
        writeControllerByte(m_configurationDataAddress, static_cast<uint8_t>(count - 1));
    });
    // The register must be taken before the erase, which destroys the SlotInfo that slot refers
    // to. m_slotsInUse is not lowered, because it also covers the slots on the free list.
    m_freeConfigurationSlots.push_back(slot.slotRegister);
    m_storedConfigurations.erase(name);
    // Matching is by name, not by pointer, so the caller may pass any configuration object with
    // that name.
    std::erase_if(m_configurations,
                  [&](const ConfigurationPtr& stored) { return stored && stored->getName() == name; });
}

void TICDKNodeImpl::setConfigurationReadOnly(const std::string& name, bool readOnly)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    SlotInfo& slot = storedSlot(name);
    const uint8_t flags = readSlotFlags(slot);
    // If the bit already has the wanted value nothing is written, and the write protection is not
    // lifted either.
    if (((flags & ConfigurationDirectory::s_readOnly) != 0) == readOnly)
        return;
    // Only the read-only bit changes: flags of 0 become 2 when protecting, and 2 becomes 0 when
    // releasing. This is a single byte outside the blob, so neither the count nor the CRC has to
    // be rewritten.
    const auto updated = static_cast<uint8_t>(readOnly ? flags | ConfigurationDirectory::s_readOnly
                                                       : flags & ~ConfigurationDirectory::s_readOnly);
    withWriteProtectionOff(
            [&]() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS { writeControllerByte(slot.slotRegister, updated); });
}

} // namespace Kestravion::Plugin
