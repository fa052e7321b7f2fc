// The node steps shared by the FX2 depth nodes.
#include "plugins/common/fx2/FX2NodeSteps.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugins/common/fx2/FX2RegisterAccess.h"
#include "rom/calibration/Configuration.h"
#include "rom/calibration/ExtrinsicsData.h"
#include "rom/calibration/IntrinsicsData.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/Diagnostic.h"
#include "rom/records/SystemInfo.h"

#include <algorithm>
#include <optional>

namespace Kestravion::Plugin {
namespace {

// By the target layout of FX2RegisterAccess, 0x151 is the I2C device address 0x51 plus bit 8,
// which marks 16-bit register addresses.
constexpr uint16_t eepromTarget = 0x151;
constexpr unsigned long romBytePause = 5;
// Metres per second, halved because the light travels out and back: 299792458 / 2 = 149896229, to
// which 149896224 is the nearest single-precision value.
constexpr float halfSpeedOfLight = 149896224.0F;
// The bucket hint of the system-state map.
constexpr std::size_t systemStateBuckets = 10;

std::vector<ROM::IntrinsicsData> intrinsicsOf(const std::vector<CameraIntrinsics>& entries,
                                              ROM::IntrinsicsData::Type type)
{
    std::vector<ROM::IntrinsicsData> intrinsics;
    for (const CameraIntrinsics& entry : entries)
        intrinsics.emplace_back(type, entry);
    return intrinsics;
}

// The descriptor's value, or nothing when the descriptor does not define it.
template <typename Query>
auto described(Query query) -> std::optional<decltype(query())>
{
    // Only NotSupportedPluginException means "not defined"; any other exception of the query
    // passes through to the caller.
    try {
        return query();
    } catch (const NotSupportedPluginException&) {
        return std::nullopt;
    }
}

// The parameter record of the id in the command (the last one seen wins), after checking every entry.
const IO::setParameterRequest* parameterOf(const IO::setSystemStateRequest& state, ParameterType parameter)
{
    const IO::setParameterRequest* found = nullptr;
    for (const auto& [id, command] : state.parameters) {
        // An empty command pointer fails the same test as a record of another type and raises the
        // same exception.
        const IO::xuRequest* record = command.get();
        const bool parameterRecord = record && (record->type == IO::XU_REQUEST_SET_FLOAT_PARAMETER ||
                                                record->type == IO::XU_REQUEST_SET_BOOL_PARAMETER ||
                                                record->type == IO::XU_REQUEST_SET_INT_PARAMETER ||
                                                record->type == IO::XU_REQUEST_SET_REGION_OF_INTEREST);
        if (!parameterRecord)
            throw ArgumentPluginException(
                    "cannot retrieve parameter value - the configuration contains i2c operations");
        // The loop goes on after a match, so a record of another type later in the map still fails
        // the call. The cast relies on the type test above.
        if (id == parameter)
            found = static_cast<const IO::setParameterRequest*>(record);
    }
    if (!found)
        throw ArgumentPluginException("cannot retrieve parameter value");
    return found;
}

} // namespace

void readFX2ROM(FX2RegisterAccess& fx2, uint32_t address, uint8_t* buffer, uint32_t length)
{
    // The portion follows the firmware version stored in fx2, so that version must have been read
    // first. For 150 bytes and a portion of 63 the loop reads 63, 63 and 24 bytes at address,
    // address + 63 and address + 126; a length of 0 sends nothing.
    const auto portion = static_cast<uint32_t>(fx2.getMaxReadLength());
    for (uint32_t done = 0; done < length;) {
        const uint32_t count = std::min(portion, length - done);
        fx2.readRegisterLogged(eepromTarget, static_cast<uint16_t>(address + done), buffer + done,
                               static_cast<int>(count));
        done += count;
    }
}

void writeFX2ROM(FX2RegisterAccess& fx2, uint32_t address, const uint8_t* data, uint32_t length)
{
    // Nothing is rolled back: when byte i fails, bytes 0 to i - 1 stay written.
    for (uint32_t i = 0; i < length; ++i) {
        fx2.writeRegister(eepromTarget, static_cast<uint16_t>(address + i), data + i, 1);
        // An EEPROM is busy for some milliseconds while it stores a byte. The pause also follows
        // the last byte, so a request made right after this call comes no sooner.
        Utils::Threading::ThreadBase::sleep(romBytePause);
    }
}

std::unique_ptr<ROM::Object> createFX2DefaultROMObject(const Core::DescriptorStore& store,
                                                       ROM::ContainerSectionType type, uint16_t uid,
                                                       DefaultSystemCalibration systemCalibration)
{
    switch (type) {
    case ROM::ContainerSectionType::SystemInfo:
        return std::make_unique<ROM::SystemInfo>();
    case ROM::ContainerSectionType::SystemCalibration: {
        // What the descriptor does not define keeps the empty lists and the identity of a new calibration.
        auto calibration = std::make_unique<ROM::SystemCalibration>();
        // DepthOnly skips this block and the one for the extrinsics, so colour and extrinsics keep
        // both the values and the sources of a new object.
        if (systemCalibration == DefaultSystemCalibration::Complete) {
            if (const auto colour = described([&] { return store.getDefaultColorIntrinsicsArray(); }))
                calibration->setColorIntrinsics(intrinsicsOf(*colour, ROM::IntrinsicsData::COLOR));
            // The source is set even when the descriptor defines no colour intrinsics, so an empty
            // list is marked as the implementation's too. Depth and extrinsics below follow the
            // same rule.
            calibration->setColorIntrinsicsSource(ROM::OBJECT_SOURCE_IMPLEMENTATION);
        }
        if (const auto depth = described([&] { return store.getDefaultDepthIntrinsicsArray(); }))
            calibration->setDepthIntrinsics(intrinsicsOf(*depth, ROM::IntrinsicsData::DEPTH));
        calibration->setDepthIntrinsicsSource(ROM::OBJECT_SOURCE_IMPLEMENTATION);
        if (systemCalibration == DefaultSystemCalibration::Complete) {
            if (const auto extrinsics = described([&] { return store.getDefaultExtrinsics(); }))
                calibration->setExtrinsics(ROM::ExtrinsicsData(*extrinsics));
            calibration->setExtrinsicsSource(ROM::OBJECT_SOURCE_IMPLEMENTATION);
        }
        return calibration;
    }
    case ROM::ContainerSectionType::Configuration: {
        auto calibration = std::make_unique<ROM::Configuration>();
        // The store fills the object in place. This call does not go through described, so a
        // NotSupportedPluginException raised here leaves the function instead of giving an empty
        // object.
        store.getCalibration(uid, *calibration);
        return calibration;
    }
    case ROM::ContainerSectionType::Diagnostic:
        return std::make_unique<ROM::Diagnostic>();
    }
    return nullptr;
}

void appendSystemState(const Core::Plugin& plugin, DepthConfiguration& configuration)
{
    const auto state = plugin.makeCounted<IO::setSystemStateRequest>();
    state->parameters.rehash(systemStateBuckets);
    state->parameters[PARAMETER_TYPE_NATIVE_FRAME_FORMAT] = plugin.makeCounted<IO::setIntParameterRequest>(
            PARAMETER_TYPE_NATIVE_FRAME_FORMAT, configuration.getFrameFormat());
    // The frame rate is held as a float record, so getIntParameterValue throws for this id
    // although the command contains it.
    state->parameters[PARAMETER_TYPE_FRAME_RATE] = plugin.makeCounted<IO::setFloatParameterRequest>(
            PARAMETER_TYPE_FRAME_RATE, static_cast<float>(configuration.getFramerate()));
    state->parameters[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            plugin.makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
    state->parameters[PARAMETER_TYPE_CAMERA_MODE] = plugin.makeCounted<IO::setIntParameterRequest>(
            PARAMETER_TYPE_CAMERA_MODE, configuration.getCameraMode());
    state->parameters[PARAMETER_TYPE_DEALIASING_ON] = plugin.makeCounted<IO::setBoolParameterRequest>(
            PARAMETER_TYPE_DEALIASING_ON, configuration.getDealiasing());
    // The list is edited as a local object and set back at the end, so an exception while the
    // records are built leaves the configuration's list as it was. Earlier commands stay ahead of
    // the new one, and a second call appends a second command.
    DepthBaseConfiguration::CommandList commands = configuration.getCommands();
    commands.push_back(state);
    configuration.setCommands(commands);
}

int getIntParameterValue(const IO::setSystemStateRequest& state, ParameterType parameter)
{
    // parameterOf never returns null, so a null here means that the parameter is present but held
    // as another record type, as when the dealiasing flag is asked for as an int.
    const auto* record = dynamic_cast<const IO::setIntParameterRequest*>(parameterOf(state, parameter));
    if (!record)
        throw ArgumentPluginException("cannot retrieve parameter value");
    return record->value;
}

bool getBoolParameterValue(const IO::setSystemStateRequest& state, ParameterType parameter)
{
    const auto* record = dynamic_cast<const IO::setBoolParameterRequest*>(parameterOf(state, parameter));
    if (!record)
        throw ArgumentPluginException("cannot retrieve parameter value");
    return record->value;
}

float hertzOf(float megahertz)
{
    return megahertz * 1000000.0F;
}

float rangeOf(float modulationFrequency)
{
    // Expects hertz: 60 MHz becomes 60000000 through hertzOf and gives 149896224 / 60000000, about
    // 2.498 m. The zero test keeps the division from yielding infinity.
    return modulationFrequency == 0.0F ? 0.0F : halfSpeedOfLight / modulationFrequency;
}

int32_t largestFrameFormat(const std::vector<Utils::SmartPtr<DepthBaseConfiguration>>& configurations)
{
    int32_t format = 0;
    // Starting at -1 lets a first configuration of area 0 win, so its format is returned and not
    // the 0 meant for an empty list.
    long long largest = -1;
    for (const Utils::SmartPtr<DepthBaseConfiguration>& configuration : configurations) {
        int width = 0;
        int height = 0;
        FrameFormat_toResolution(configuration->getFrameFormat(), &width, &height);
        const long long area = static_cast<long long>(width) * height;
        if (area > largest) {
            largest = area;
            format = configuration->getFrameFormat();
        }
    }
    return format;
}

} // namespace Kestravion::Plugin
