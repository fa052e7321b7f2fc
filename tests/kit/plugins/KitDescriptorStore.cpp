// The kit's descriptor-store plug-in: the node and device descriptors of every kit camera, built from the
// rows of kit/support/KitCameras.h by one generic builder per descriptor kind.
#include "kit/CameraKit.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"

#include <cstddef>
#include <vector>

namespace Kestravion::Test {
namespace {

using Core::DepthNodeDescriptor;
using Core::NodeDescriptor;

// Shared by the implementation ids of all node descriptors here; the text beside it, "KIT" or
// "unsupported", tells them apart.
constexpr GUID kitCameraProductGUID = parseGUID("7e570060-0000-4000-8000-0000000000ca");

struct SensorName
{
    uint32_t id;
    const char* name;
};

// depthDescriptor puts these rows into a map keyed by id. Emplacing keeps the first entry for a
// repeated id, so the ids must differ.
constexpr SensorName kitSensorNames[] = {{10, "Temperature Sensor A"}, {12, "Temperature Sensor C"}};

// The ROM elements every depth descriptor maps: 2 image registration, 4 serial number.
constexpr std::pair<uint64_t, Core::ROMElement> kitROMElements[] = {{2, {0x3000, 0x200}}, {4, {0x3200, 16}}};

// Appends the default of each profile, made from the profile's entry of rows.
template <typename Default, typename Rows, typename Make>
void addDefaults(std::vector<Default>& defaults, const Rows& rows, Make make)
{
    // The profile itself is the key into rows, so a table needs an entry for each of these three;
    // at() throws on a missing one. The entry can be of any type that make accepts: an index for
    // depth, a whole row for colour and audio.
    for (const Core::Profile profile :
         {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED, Core::PROFILE_STREAMING})
        defaults.push_back({profile, make(rows.at(profile))});
}

// Holds what the depth, colour and audio descriptors of a camera have in common. The interface
// number and the two GUIDs, for the node and for the device backend behind it, are what the caller
// varies; product, revision and model come from the camera's row.
NodeDescriptor::Fields nodeFields(const KitCamera& camera, uint32_t interface, GUID node, GUID backend)
{
    return {.vendorId = kitVendor,
            .productId = camera.productId,
            .revision = camera.revision,
            .interface = interface,
            .maxParentLevel = 1,
            .model = camera.model,
            .implementationID = {kitCameraProductGUID, "KIT"},
            .nodeImplGUID = node,
            .avDeviceImplGUID = backend,
            .backwardCompatible = true,
            .revisionGranularity = 100};
}

Utils::SmartPtr<IO::xuRequest> systemStateCommand(const Core::Plugin& plugin,
                                                  const KitDepthConfiguration& row)
{
    // The parameter type is written twice, as the key in the map and inside the request stored
    // there. The two must match, or a request would be filed under another parameter's type.
    const auto state = plugin.makeCounted<IO::setSystemStateRequest>();
    state->parameters[PARAMETER_TYPE_MODULATION_FREQUENCY] = plugin.makeCounted<IO::setFloatParameterRequest>(
            PARAMETER_TYPE_MODULATION_FREQUENCY, row.modulationFrequency);
    state->parameters[PARAMETER_TYPE_DEALIASING_ON] =
            plugin.makeCounted<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, row.dealiasing);
    state->parameters[PARAMETER_TYPE_DEALIASING_FREQUENCY] = plugin.makeCounted<IO::setFloatParameterRequest>(
            PARAMETER_TYPE_DEALIASING_FREQUENCY, row.dealiasingFrequency);
    return state;
}

Utils::SmartPtr<DepthBaseConfiguration>
depthConfiguration(const Core::Plugin& plugin, const KitCamera& camera, const KitDepthConfiguration& row)
{
    // The row's section UID is used three times, here, in the calibration UIDs and in the register
    // command below. Taking it from one row keeps the three in step.
    auto configuration = plugin.makeCounted<DepthConfiguration>(
            row.frameFormat, row.framerate, row.cameraMode, false, Core::createFourCC(row.fourCC),
            row.sectionUID, row.phaseDelayOffset);
    configuration->setDealiasing(row.dealiasing);
    // These are the same row values that systemStateCommand sends, so the configuration and its
    // command agree.
    configuration->setModulationFrequencies(row.modulationFrequency, row.dealiasingFrequency);
    configuration->setCalibrationUIDs({row.sectionUID});
    // For cameras with system state, that command goes in ahead of the register command; the other
    // cameras get the register command alone. The order in which they are pushed is the order in
    // the list.
    if (camera.systemState)
        configuration->getCommands().push_back(systemStateCommand(plugin, row));
    configuration->getCommands().push_back(plugin.makeCounted<IO::UVCCommandRequest>(
            IO::UVC_PREFIX_CONTROLLER_REGISTER, 0x40, row.sectionUID));
    return configuration;
}

Utils::SmartPtr<NodeDescriptor> depthDescriptor(const Core::Plugin& plugin, const KitCamera& camera)
{
    // One condition governs sensor names, drift compensation and overheating thresholds, so a
    // camera has all three or none. Without sensors the first two are nullopt and the thresholds
    // are not emplaced.
    const bool sensors = camera.sensors == KitSensors::TwoWithThresholds;
    DepthNodeDescriptor::SensorNameMap names;
    for (const SensorName& sensor : kitSensorNames)
        names.emplace(sensor.id, sensor.name);
    auto descriptor = plugin.makeCounted<DepthNodeDescriptor>(DepthNodeDescriptor::Fields{
            .node = nodeFields(camera, kitDepthInterface, kitDepthNodeGUID, scriptedVideoBackendGUID),
            .depthCapabilities = camera.depthCapabilities,
            .depthFlags = camera.depthFlags,
            .romElements =
                    DepthNodeDescriptor::ROMElementMap(std::begin(kitROMElements), std::end(kitROMElements)),
            .extrinsics = kitExtrinsics,
            .confidenceThresholdRange = camera.confidence,
            .sensorNames = sensors ? std::optional(names) : std::nullopt,
            .driftCompensation = sensors ? std::optional(kitDriftCompensation) : std::nullopt,
            .imuLedCount = camera.imuLedCount});
    // The intrinsics are optional members, so emplace creates the container from the range in
    // place; the processing points below are a plain container and use assign.
    descriptor->depthIntrinsics.emplace(kitDepthIntrinsics.begin(), kitDepthIntrinsics.end());
    descriptor->colorIntrinsics.emplace(kitColorIntrinsics.begin(), kitColorIntrinsics.end());
    if (sensors)
        descriptor->overheatingThresholds.emplace(kitOverheatingThresholds.begin(),
                                                  kitOverheatingThresholds.end());
    descriptor->processingPoints.assign(kitProcessingPoints.begin(), kitProcessingPoints.end());
    descriptor->processingFactor = kitProcessingFactor;

    // emplace creates the empty list and returns a reference to it. The default lookup below reads
    // through the same reference, so the list must be filled before the defaults are added.
    DepthNodeDescriptor::ConfigurationList& configurations = descriptor->configurations.emplace();
    // Row order matters: kitDefaultDepthConfiguration holds positions in this list. A row inserted
    // at the front would make a default of 0 mean the new row, and 1 the one that was first.
    for (const KitDepthConfiguration& row : kitDepthConfigurations)
        configurations.push_back(depthConfiguration(plugin, camera, row));
    // The defaults are the listed objects themselves.
    addDefaults(descriptor->defaultConfigurations.emplace(), kitDefaultDepthConfiguration,
                [&](std::size_t index) { return configurations.at(index); });
    return descriptor;
}

// Makes a new object at each call, for the listed configurations and the defaults alike.
Utils::SmartPtr<ColorConfiguration> colorConfiguration(const Core::Plugin& plugin,
                                                       const KitColorConfiguration& row)
{
    return plugin.makeCounted<ColorConfiguration>(row.frameFormat, row.framerate, row.powerLineFrequency,
                                                  row.compressionType);
}

Utils::SmartPtr<NodeDescriptor> colorDescriptor(const Core::Plugin& plugin, const KitCamera& camera)
{
    auto descriptor = plugin.makeCounted<Core::ColorNodeDescriptor>(Core::ColorNodeDescriptor::Fields{
            .node = nodeFields(camera, kitColorInterface, kitColorNodeGUID, scriptedVideoBackendGUID),
            .colorFlags = camera.colorFlags,
            .cameraControlsFlags = camera.cameraControlsFlags,
            .defaultCameraControls = kitDefaultCameraControls});
    for (const KitColorConfiguration& row : kitColorConfigurations)
        descriptor->configurations.push_back(colorConfiguration(plugin, row));
    // Unlike the depth defaults, these are built from rows of their own table. A default is thus a
    // separate object from the listed ones, even where the values are equal, and must be compared
    // by value.
    addDefaults(descriptor->defaultConfigurations, kitDefaultColorConfigurations,
                [&](const KitColorConfiguration& row) { return colorConfiguration(plugin, row); });
    return descriptor;
}

Utils::SmartPtr<AudioConfiguration> audioConfiguration(const Core::Plugin& plugin,
                                                       const KitAudioConfiguration& row)
{
    return plugin.makeCounted<AudioConfiguration>(row.channels, row.bitsPerSample, row.sampleRate);
}

Utils::SmartPtr<NodeDescriptor> audioDescriptor(const Core::Plugin& plugin, const KitCamera& camera)
{
    // Audio has no flags or controls of its own, so the common fields are passed directly. The
    // backend is the scripted audio one, where depth and colour use the scripted video one.
    auto descriptor = plugin.makeCounted<Core::AudioNodeDescriptor>(
            nodeFields(camera, kitAudioInterface, kitAudioNodeGUID, scriptedAudioBackendGUID));
    for (const KitAudioConfiguration& row : kitAudioConfigurations)
        descriptor->configurations.push_back(audioConfiguration(plugin, row));
    // Built from rows as for colour, so these defaults are also separate objects from the listed
    // configurations.
    addDefaults(descriptor->defaultConfigurations, kitDefaultAudioConfigurations,
                [&](const KitAudioConfiguration& row) { return audioConfiguration(plugin, row); });
    return descriptor;
}

// Keeps no descriptors: each call builds new ones from the constant tables and appends them to the
// caller's vector without clearing it. The builders get the plug-in itself because counted objects
// are made through its makeCounted.
class KitDescriptorStore : public Core::DescriptorStoreInterface
{
public:
    KitDescriptorStore()
        : DescriptorStoreInterface(kitDescriptorStoreGUID)
    {}

    void getNodeDescriptors(std::vector<Utils::SmartPtr<NodeDescriptor>>& descriptors) override
    {
        // Three descriptors per camera and the unsupported one at the end: two cameras, for
        // example, would give 3 * 2 + 1 = 7.
        for (const KitCamera& camera : kitCameras) {
            descriptors.push_back(depthDescriptor(*this, camera));
            descriptors.push_back(colorDescriptor(*this, camera));
            descriptors.push_back(audioDescriptor(*this, camera));
        }
        // Describes a product that is recognised but has no node: no interface, node GUID or
        // backend GUID is given.
        descriptors.push_back(
                makeCounted<Core::UnsupportedNodeDescriptor>(Core::UnsupportedNodeDescriptor::Fields{
                        .vendorId = kitVendor,
                        .productId = kitUnsupportedProduct,
                        .maxParentLevel = 1,
                        .model = 99,
                        .implementationID = {kitCameraProductGUID, "unsupported"},
                        .revisionGranularity = 100}));
    }

    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>& descriptors) override
    {
        // One descriptor for the whole device, not one per function, so the hardware ids come from
        // kitDevice and carry no choice of interface from here.
        for (const KitCamera& camera : kitCameras)
            descriptors.push_back(makeCounted<Core::DeviceDescriptor>(
                    Core::DeviceDescriptor::Fields{.hardwareIDs = kitDevice(camera),
                                                   .deviceFlags = camera.deviceFlags,
                                                   .deviceCapabilities = camera.deviceCapabilities,
                                                   .backwardCompatible = true,
                                                   .revisionGranularity = 100}));
    }
};

} // namespace
} // namespace Kestravion::Test

// Must name the same GUID as the constructor, which is the one the plug-in manager is expected to
// list for descriptor stores.
KESTRAVION_PLUGIN(Kestravion::Test::KitDescriptorStore, Kestravion::Test::kitDescriptorStoreGUID, 8)
