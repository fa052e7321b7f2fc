// The generic builders that make node and device descriptor records of the rows of the descriptor tables.
#include "plugins/descriptor-store/DescriptorBuilders.h"

#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "rom/calibration/CalibrationRecords.h"
#include "rom/calibration/Configuration.h"

#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Plugin {
namespace {

using Core::DepthNodeDescriptor;

// Turns the constant table rows into counted descriptor records that own their data.
// buildNodeDescriptor picks the builder by the row's kind; the four node builders share nodeFields
// for the common part. A depth descriptor gets its fixed fields through its constructor and its
// lists afterwards, with attach and the map helpers keeping an absent list apart from an empty
// one. Colour and audio descriptors fill their lists through addConfigurations. The order and
// length of this array matter there: entry i is paired with the row's default i, and a row has
// exactly three.
constexpr Core::Profile profiles[] = {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED,
                                      Core::PROFILE_STREAMING};

// The descriptor constructor copies the maps into maps of its own made with this bucket hint.
constexpr std::size_t mapBucketHint = 10;

// The family name is a view into the table and is copied into a string here. The designators have
// to follow the declaration order of Fields, or the list does not compile.
Core::NodeDescriptor::Fields nodeFields(const NodeIdentity& node)
{
    return {.vendorId = node.vendorId,
            .productId = node.productId,
            .revision = node.revision,
            .interface = node.interface,
            .maxParentLevel = node.maxParentLevel,
            .model = node.model,
            .implementationID = {node.productGUID, std::string(node.implType)},
            .nodeImplGUID = node.nodeImplGUID,
            .avDeviceImplGUID = node.avDeviceImplGUID,
            .backwardCompatible = node.backwardCompatible,
            .revisionGranularity = node.revisionGranularity};
}

// An absent list gives nullopt, while one made from emptyRows passes the test, runs the loop zero
// times and gives an empty map. The descriptor can therefore still tell the two cases apart.
std::optional<DepthNodeDescriptor::ROMElementMap> romElementMap(const RowList<ROMElementRow>& rows)
{
    if (!rows.present())
        return std::nullopt;
    DepthNodeDescriptor::ROMElementMap map(mapBucketHint);
    for (const ROMElementRow& row : rows.rows())
        map.emplace(row.id, row.element);
    return map;
}

// Keeps absent and empty apart as romElementMap does. Each name is copied into a string, so the
// map does not point into the table.
std::optional<DepthNodeDescriptor::SensorNameMap> sensorNameMap(const RowList<SensorNameRow>& rows)
{
    if (!rows.present())
        return std::nullopt;
    DepthNodeDescriptor::SensorNameMap map(mapBucketHint);
    for (const SensorNameRow& row : rows.rows())
        map.emplace(row.id, std::string(row.name));
    return map;
}

// The list of a present row list, copied; an absent one stays absent.
template <typename Record>
void attach(std::optional<std::vector<Record>>& list, const RowList<Record>& rows)
{
    // For a present list without rows both iterators are equal, and emplace leaves the optional
    // engaged with an empty vector.
    if (rows.present())
        list.emplace(rows.rows().begin(), rows.rows().end());
}

// Visitor for one command row, with an overload for each alternative of CommandRow. std::visit
// needs one return type, so all three return the base request. A new alternative without an
// overload here does not compile.
struct CommandMaker
{
    const Core::Plugin& plugin;

    Utils::SmartPtr<IO::xuRequest> operator()(const UVCCommandRow& row) const
    {
        return plugin.makeCounted<IO::UVCCommandRequest>(row.prefix, row.address, row.value);
    }

    Utils::SmartPtr<IO::xuRequest> operator()(const I2CCommandRow& row) const
    {
        // All five arguments have the same integer type, so two swapped ones would still compile.
        // The order is that of the row: slave, register, value, then the two lengths in bytes.
        return plugin.makeCounted<IO::setI2CRegisterRequest>(row.slaveAddress, row.registerAddress, row.value,
                                                             row.addressLength, row.valueLength);
    }

    Utils::SmartPtr<IO::xuRequest> operator()(const FirmwareUploadRow& row) const
    {
        return plugin.makeCounted<IO::FwUploadRequest>(std::string(row.fileName));
    }
};

// New command records, so that no two lists share one.
DepthNodeDescriptor::CommandList commandList(const Core::Plugin& plugin, std::span<const CommandRow> rows)
{
    DepthNodeDescriptor::CommandList list;
    list.reserve(rows.size());
    // The list keeps the order of the rows, one record for each row.
    for (const CommandRow& row : rows)
        list.push_back(std::visit(CommandMaker{plugin}, row));
    return list;
}

// Commands need their own overload because the rows are not the records: each one has to be made
// through plugin. An absent list leaves the descriptor's optional untouched, and an empty one sets
// it to an empty list.
void attach(const Core::Plugin& plugin, std::optional<DepthNodeDescriptor::CommandList>& list,
            const RowList<CommandRow>& rows)
{
    if (rows.present())
        list = commandList(plugin, rows.rows());
}

// A correction that the row leaves out arrives with its algorithm set to NONE and an empty span,
// so it is still written to the record, with no coefficients.
ROM::Configuration calibration(const DepthConfigurationRow& row)
{
    const auto floats = [](std::span<const float> values) {
        return std::vector<float>(values.begin(), values.end());
    };
    ROM::Configuration record;
    // The result of the chain is dropped and record is returned, so the chain relies on each
    // setter changing record itself and handing it on.
    record.cyclicErrorCorrection1(
                  {row.cyclicErrorCorrection1.algorithm, floats(row.cyclicErrorCorrection1.coefficients)})
            .gradientDistortionCorrection1({row.gradientDistortionCorrection1.algorithm,
                                            floats(row.gradientDistortionCorrection1.coefficients)})
            .cyclicErrorCorrection2(
                    {row.cyclicErrorCorrection2.algorithm, floats(row.cyclicErrorCorrection2.coefficients)})
            .gradientDistortionCorrection2({row.gradientDistortionCorrection2.algorithm,
                                            floats(row.gradientDistortionCorrection2.coefficients)});
    return record;
}

// Makes a new object on every call. A caller that wants the same configuration in two places has
// to copy the returned pointer, as buildDepthNodeDescriptor does for its defaults.
Utils::SmartPtr<DepthBaseConfiguration> depthConfiguration(const Core::Plugin& plugin,
                                                           const DepthConfigurationRow& row)
{
    auto configuration = plugin.makeCounted<DepthConfiguration>(
            row.frameFormat, row.framerate, row.cameraMode, row.saturation, Core::createFourCC(row.fourCC),
            row.sectionUID, row.phaseDelayOffset);
    configuration->setDealiasing(row.dealiasing);
    configuration->setAutoswitch(row.autoswitch);
    configuration->setFrameAccumulationCount(row.frameAccumulationCount);
    configuration->setModulationFrequencies(row.modulationFrequency1, row.modulationFrequency2);
    configuration->setCalibrationUIDs({row.calibrationUIDs.begin(), row.calibrationUIDs.end()});
    configuration->setLensType(row.lensType);
    configuration->setSensorType(row.sensorType);
    configuration->setIlluminationType(row.illuminationType);
    // setDealiasing and setFrameAccumulationCount have generated a name; the table's replaces it.
    configuration->setName(std::string(row.name));
    configuration->setCalibration(calibration(row));
    // The row's commands are a plain span with no absent state, so a configuration without
    // commands gets an empty list.
    configuration->setCommands(commandList(plugin, row.commands));
    return configuration;
}

// Called for the defaults and for the listed rows alike, so a default with the same values as a
// listed configuration is still a separate object.
Utils::SmartPtr<ColorConfiguration> colorConfiguration(const Core::Plugin& plugin,
                                                       const ColorConfigurationRow& row)
{
    return plugin.makeCounted<ColorConfiguration>(row.frameFormat, row.framerate, row.powerLineFrequency,
                                                  row.compressionType);
}

Utils::SmartPtr<AudioConfiguration> audioConfiguration(const Core::Plugin& plugin,
                                                       const AudioConfigurationRow& row)
{
    return plugin.makeCounted<AudioConfiguration>(row.channels, row.bitsPerSample, row.sampleRate);
}

// Fills a colour or audio descriptor's two lists: first a new configuration per profile, then the listed
// ones.
template <typename Descriptor, typename Rows, typename Make>
void addConfigurations(Descriptor& descriptor, const Rows& rows, Make make)
{
    // Pairs by position: i = 2 gives PROFILE_STREAMING the row's third default. A row with four
    // listed configurations thus leads to seven calls of make, three here and four in the next
    // loop.
    for (std::size_t i = 0; i < std::size(profiles); ++i)
        descriptor.defaultConfigurations.push_back({profiles[i], make(rows.defaultConfigurations[i])});
    for (const auto& row : rows.configurations)
        descriptor.configurations.push_back(make(row));
}

} // namespace

Utils::SmartPtr<Core::NodeDescriptor> buildDepthNodeDescriptor(const Core::Plugin& plugin,
                                                               const DepthRow& row)
{
    auto descriptor = plugin.makeCounted<DepthNodeDescriptor>(
            DepthNodeDescriptor::Fields{.node = nodeFields(row.node),
                                        .depthCapabilities = row.depthCapabilities,
                                        .depthFlags = row.depthFlags,
                                        .romElements = romElementMap(row.romElements),
                                        .extrinsics = row.extrinsics,
                                        .confidenceThresholdRange = row.confidenceThresholdRange,
                                        .sensorNames = sensorNameMap(row.sensorNames),
                                        .driftCompensation = row.driftCompensation,
                                        .imuLedCount = row.imuLedCount,
                                        .firmwareFileName = std::string(row.firmwareFileName)});
    // Each attach changes its list only when the row has one; otherwise the list stays as the
    // constructor left it.
    attach(descriptor->depthIntrinsics, row.depthIntrinsics);
    attach(descriptor->colorIntrinsics, row.colorIntrinsics);
    attach(descriptor->overheatingThresholds, row.overheatingThresholds);
    descriptor->processingFactor = row.processingFactor;
    descriptor->processingPoints.assign(row.processingPoints.begin(), row.processingPoints.end());
    attach(plugin, descriptor->preCommonSettings, row.preCommonSettings);

    // Stays null until a marked row is met, which is also how the code below learns that there is
    // no default.
    Utils::SmartPtr<DepthBaseConfiguration> defaultConfiguration;
    if (row.configurations.present()) {
        // Engaged before the loop, so that a present list without rows still ends as an empty list
        // and not as an absent one.
        DepthNodeDescriptor::ConfigurationList& configurations = descriptor->configurations.emplace();
        for (const DepthConfigurationRow& configurationRow : row.configurations.rows()) {
            configurations.push_back(depthConfiguration(plugin, configurationRow));
            // Copies the counted pointer and not a reference to the vector's slot, which a later
            // push_back could move. If the second of three rows is marked, this holds the object
            // at index 1; were several marked, the last would win.
            if (configurationRow.isDefault)
                defaultConfiguration = configurations.back();
        }
    }

    attach(plugin, descriptor->postCommonSettings, row.postCommonSettings);
    attach(plugin, descriptor->stopCommonSettings, row.stopCommonSettings);
    // Without a marked row, or without any configurations, the list of defaults stays absent.
    if (defaultConfiguration) {
        std::vector<Core::DefaultDepthConfiguration>& defaults = descriptor->defaultConfigurations.emplace();
        // All three entries point to one object, which is also in the configuration list, so a
        // change made through one of them shows in all.
        for (const Core::Profile profile : profiles)
            defaults.push_back({profile, defaultConfiguration});
    }
    return descriptor;
}

Utils::SmartPtr<Core::NodeDescriptor> buildColorNodeDescriptor(const Core::Plugin& plugin,
                                                               const ColorRow& row)
{
    auto descriptor = plugin.makeCounted<Core::ColorNodeDescriptor>(
            Core::ColorNodeDescriptor::Fields{.node = nodeFields(row.node),
                                              .colorFlags = row.colorFlags,
                                              .cameraControlsFlags = row.cameraControlsFlags,
                                              .defaultCameraControls = row.defaultCameraControls});
    // The lambda holds plugin by reference, which is enough because make is called only while
    // addConfigurations runs.
    addConfigurations(*descriptor, row, [&plugin](const ColorConfigurationRow& entry) {
        return colorConfiguration(plugin, entry);
    });
    return descriptor;
}

Utils::SmartPtr<Core::NodeDescriptor> buildAudioNodeDescriptor(const Core::Plugin& plugin,
                                                               const AudioRow& row)
{
    auto descriptor = plugin.makeCounted<Core::AudioNodeDescriptor>(nodeFields(row.node));
    // The same template serves colour and audio because both row types name their lists
    // defaultConfigurations and configurations; renaming one in a single type breaks the build.
    addConfigurations(*descriptor, row, [&plugin](const AudioConfigurationRow& entry) {
        return audioConfiguration(plugin, entry);
    });
    return descriptor;
}

Utils::SmartPtr<Core::NodeDescriptor> buildUnsupportedNodeDescriptor(const Core::Plugin& plugin,
                                                                     const UnsupportedRow& row)
{
    return plugin.makeCounted<Core::UnsupportedNodeDescriptor>(nodeFields(row.node));
}

// The variant holds only a pointer, so passing it by value does not copy the row. That pointer
// must not be null, since the overloads dereference it without a test.
Utils::SmartPtr<Core::NodeDescriptor> buildNodeDescriptor(const Core::Plugin& plugin, NodeRow row)
{
    // The overload is chosen by pointer type: a const AudioRow* ends in buildAudioNodeDescriptor.
    // A further row kind in NodeRow needs an overload here before std::visit compiles.
    struct Build
    {
        const Core::Plugin& plugin;
        Utils::SmartPtr<Core::NodeDescriptor> operator()(const DepthRow* depth) const
        {
            return buildDepthNodeDescriptor(plugin, *depth);
        }
        Utils::SmartPtr<Core::NodeDescriptor> operator()(const ColorRow* color) const
        {
            return buildColorNodeDescriptor(plugin, *color);
        }
        Utils::SmartPtr<Core::NodeDescriptor> operator()(const AudioRow* audio) const
        {
            return buildAudioNodeDescriptor(plugin, *audio);
        }
        Utils::SmartPtr<Core::NodeDescriptor> operator()(const UnsupportedRow* unsupported) const
        {
            return buildUnsupportedNodeDescriptor(plugin, *unsupported);
        }
    };
    return std::visit(Build{plugin}, row);
}

// Device rows are already in the form the descriptor's constructor takes, so no conversion step is
// needed.
Utils::SmartPtr<Core::DeviceDescriptor> buildDeviceDescriptor(const Core::Plugin& plugin,
                                                              const Core::DeviceDescriptor::Fields& row)
{
    return plugin.makeCounted<Core::DeviceDescriptor>(row);
}

} // namespace Kestravion::Plugin
