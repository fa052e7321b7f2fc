// The lookup test plug-in: descriptors that cover the lookup rules (written as rows of data) and
// descriptors with contents for the queries of the descriptor store host.
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugin-framework/plugins/TestDescriptors.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/support/LifecycleRecord.h"
#include "rom/calibration/Configuration.h"

#include <initializer_list>

namespace Kestravion::Test::Descriptors {
namespace {

using Core::DepthNodeDescriptor;
using Core::NodeDescriptor;
using CameraMode = DepthConfiguration::CameraMode;

// Nothing refers to this object. As a namespace-scope object it is constructed when the library is
// loaded and destroyed when it is unloaded, so its lifetime follows that of the library and not
// that of any store.
const LibraryLifetime lifetime("LookupDescriptorStore");

// One descriptor reduced to the values that matter for lookup; lookupDescriptor fills in the rest
// from nodeFields.
struct LookupRow
{
    // Only TYPE_UNSUPPORTED is told apart. Rows of any other type become depth descriptors, so a
    // colour or audio row would need a new branch in lookupDescriptor.
    NodeDescriptor::Type type;
    // Vendor, product, revision and interface, in that order. The interface counts as part of the
    // key: granularityProduct has revision 1005 on interfaces 0 and 1 with different
    // granularities, 1000 and 100.
    HardwareIDs key;
    bool backwardCompatible;
    uint32_t revisionGranularity;
    // Tells descriptors with equal keys apart. Revision 1 of duplicateProduct comes first with
    // model 1 and again with model 2, so the model of the descriptor found shows which row won.
    int32_t model;
};

// In load order. The last two rows define keys again.
constexpr LookupRow lookupRows[] = {
        {NodeDescriptor::TYPE_DEPTH, {vendor, revisionSeriesProduct, 2015, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, revisionSeriesProduct, 2020, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, revisionSeriesProduct, 2022, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, revisionSeriesProduct, 2100, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, revisionSeriesProduct, 2101, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, revisionSeriesProduct, 2108, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_UNSUPPORTED,
         {vendor, revisionSeriesProduct, 0, 0},
         false,
         100,
         placeholderModel},
        {NodeDescriptor::TYPE_DEPTH, {vendor, notBackwardCompatibleProduct, 2100, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, notBackwardCompatibleProduct, 2101, 0}, false, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, granularityProduct, 1005, 0}, true, 1000, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, granularityProduct, 1005, 1}, true, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, laterOnlyProduct, 2100, 0}, true, 100, 1},
        {NodeDescriptor::TYPE_UNSUPPORTED, {vendor, placeholderProduct, 7, 0}, false, 100, placeholderModel},
        {NodeDescriptor::TYPE_DEPTH, {vendor, duplicateProduct, 1, 0}, false, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, duplicateProduct, 2, 0}, false, 100, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, zeroGranularityProduct, 300, 0}, true, 0, 1},
        {NodeDescriptor::TYPE_DEPTH, {vendor, duplicateProduct, 1, 0}, false, 100, 2},
        {NodeDescriptor::TYPE_UNSUPPORTED, {vendor, duplicateProduct, 2, 0}, false, 100, placeholderModel},
};

// The device counterpart of LookupRow. Its key has no interface, since it stands for the whole
// device and not one function of it.
struct DeviceRow
{
    Core::DeviceHardwareIDs key;
    uint64_t flags;
    // Differs between the two rows of duplicateProduct, 7 and then 23, as do their flags, 0 and
    // then 1. Either value shows which of the two a lookup returned.
    uint32_t capabilities;
    bool backwardCompatible;
    uint32_t revisionGranularity;
};

// In load order; the last row defines a key again.
constexpr DeviceRow deviceRows[] = {
        {{vendor, revisionSeriesProduct, 2100}, 1, 15, true, 100},
        {{vendor, revisionSeriesProduct, 2101}, 1, 7, true, 100},
        {{vendor, revisionSeriesProduct, 2108}, 0, 2, true, 100},
        {{vendor, notBackwardCompatibleProduct, 5}, 0, 2, false, 100},
        {{vendor, granularityProduct, 1005}, 0, 2, true, 1000},
        {{vendor, duplicateProduct, 5}, 0, 7, false, 100},
        {{vendor, duplicateProduct, 5}, 1, 23, false, 100},
};

// A request written as plain data, so that the command lists below read as tables; uvcCommands
// turns each row into a counted request.
struct Command
{
    IO::UVCPrefix prefix;
    unsigned int address;
    unsigned int value;
};

ImplementationID implementationID()
{
    return {productGUID, "KV7E57"};
}

// Makes new request objects on each call, so two lists built from equal rows share none.
DepthNodeDescriptor::CommandList uvcCommands(const Core::Plugin& plugin, std::initializer_list<Command> rows)
{
    DepthNodeDescriptor::CommandList commands;
    // Keeps the order of the rows and any repeated address, which the descriptor with two writes
    // to address 40 in one list depends on.
    for (const Command& row : rows)
        commands.push_back(plugin.makeCounted<IO::UVCCommandRequest>(row.prefix, row.address, row.value));
    return commands;
}

// The fields every descriptor of this store shares, for the function key.
NodeDescriptor::Fields nodeFields(const HardwareIDs& key, int32_t model)
{
    // The last two values are only starting points: lookupDescriptor replaces them from its row,
    // while the descriptors with contents keep them.
    return {.vendorId = key.vendorId,
            .productId = key.productId,
            .revision = key.revision,
            .interface = key.interface,
            .maxParentLevel = 1,
            .model = model,
            .implementationID = implementationID(),
            .nodeImplGUID = nodeGUID,
            .avDeviceImplGUID = deviceGUID,
            .backwardCompatible = false,
            .revisionGranularity = 100};
}

Utils::SmartPtr<NodeDescriptor> lookupDescriptor(const Core::Plugin& plugin, const LookupRow& row)
{
    // A copy of the shared fields, so the overrides below touch this descriptor alone.
    NodeDescriptor::Fields node = nodeFields(row.key, row.model);
    node.backwardCompatible = row.backwardCompatible;
    node.revisionGranularity = row.revisionGranularity;
    if (row.type == NodeDescriptor::TYPE_UNSUPPORTED)
        return plugin.makeCounted<Core::UnsupportedNodeDescriptor>(node);
    // Sets no more than the node fields and the confidence range, which every depth descriptor in
    // this store is given.
    return plugin.makeCounted<DepthNodeDescriptor>(
            DepthNodeDescriptor::Fields{.node = node, .confidenceThresholdRange = confidenceRange});
}

// Builds a configuration in which only frame rate, mode, section and phase delay vary; the format
// and the other arguments are fixed. Commands and calibration are left for the caller to add.
Utils::SmartPtr<DepthBaseConfiguration> depthConfiguration(const Core::Plugin& plugin, int framerate,
                                                           CameraMode mode, uint16_t sectionUID,
                                                           int16_t phaseDelayOffset)
{
    auto configuration = plugin.makeCounted<DepthConfiguration>(FRAME_FORMAT_QQVGA, framerate, mode, true,
                                                                Core::createFourCC(Core::FOURCC_PIQ),
                                                                sectionUID, phaseDelayOffset);
    // The section UID goes in twice, as a constructor argument and here as the single entry of the
    // calibration list, so both always agree.
    configuration->setCalibrationUIDs({sectionUID});
    return configuration;
}

// The descriptor with every optional part filled in. Its command lists reuse the same addresses
// with different values, so that a query's answer reveals which list, and which entry in it, the
// value came from.
Utils::SmartPtr<NodeDescriptor> fullDepthDescriptor(const Core::Plugin& plugin)
{
    // The sensor names have keys 10 and 12, which leaves 11 as a gap between two known sensors.
    auto descriptor = plugin.makeCounted<DepthNodeDescriptor>(DepthNodeDescriptor::Fields{
            .node = nodeFields(fullDepth, queryModel),
            .depthCapabilities = 0x5,
            .depthFlags = 0x1009,
            .romElements = DepthNodeDescriptor::ROMElementMap{{serialNumberElementId, serialNumberElement},
                                                              {registrationElementId, registrationElement}},
            .extrinsics = extrinsics,
            .confidenceThresholdRange = confidenceRange,
            .sensorNames = DepthNodeDescriptor::SensorNameMap{{10, "Temperature Sensor A"},
                                                              {12, "Temperature Sensor C"}},
            .driftCompensation = driftCompensation,
            .imuLedCount = 3,
            .firmwareFileName = "firmware.pse"});
    // The inner braces make a list with one entry. Until emplace is called, such a list is absent,
    // which is not the same as empty.
    descriptor->depthIntrinsics.emplace({depthIntrinsics});
    descriptor->colorIntrinsics.emplace({colorIntrinsics});
    descriptor->overheatingThresholds.emplace({overheatingThreshold});
    descriptor->processingFactor = 1.5e-05F;
    descriptor->processingPoints = {{0.0135F, 0.0F, 0.01124F}, {-0.0135F, 0.0F, 0.01124F}};

    // Controller register 40 begins with 100 here, is 200 in the first configuration and 300 then
    // 301 in the second. Register 41 goes from 1 here to 7 in the second configuration and 9 in
    // the common settings that follow. Register 1005 is set in this list alone.
    descriptor->preCommonSettings = uvcCommands(plugin, {{IO::UVC_PREFIX_CONTROLLER_REGISTER, 40, 100},
                                                         {IO::UVC_PREFIX_CONTROLLER_REGISTER, 41, 1},
                                                         {IO::UVC_PREFIX_RESET_STROBE_BITS, 13, 14},
                                                         {IO::UVC_PREFIX_CONTROLLER_REGISTER, 1005, 19200}});

    auto first = depthConfiguration(plugin, 25, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                                    firstSectionUID, firstPhaseDelayOffset);
    // Register 44 occurs in this configuration only, so finding it through the second one would
    // mean that the lists had been mixed.
    first->setCommands(uvcCommands(plugin, {{IO::UVC_PREFIX_CONTROLLER_REGISTER, 40, 200},
                                            {IO::UVC_PREFIX_CONTROLLER_REGISTER, 44, 44}}));
    auto second = depthConfiguration(plugin, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                                     secondSectionUID, secondPhaseDelayOffset);
    // Register 40 is written twice in a row. A search from the front meets 300 and one from the
    // back meets 301, so the order of these rows must not change.
    second->setCommands(uvcCommands(plugin, {{IO::UVC_PREFIX_CONTROLLER_REGISTER, 41, 7},
                                             {IO::UVC_PREFIX_CONTROLLER_REGISTER, 40, 300},
                                             {IO::UVC_PREFIX_CONTROLLER_REGISTER, 40, 301}}));
    // Only the second configuration is given a calibration, which leaves the first as the case
    // without one.
    ROM::Configuration calibration;
    calibration.cyclicErrorCorrection1({ROM::CYCLIC_ERROR_C2S2C4S4, {1.0F, 2.0F, 3.0F, 4.0F}});
    second->setCalibration(calibration);
    // The default configurations below hold these same two objects, not equal copies, so a default
    // can be matched to its entry in this list by address.
    descriptor->configurations.emplace({first, second});

    // Address 40 appears here under the bridge prefix with 999. A query for controller register 40
    // that compared addresses alone would wrongly pick it up.
    descriptor->postCommonSettings = uvcCommands(plugin, {{IO::UVC_PREFIX_CONTROLLER_REGISTER, 41, 9},
                                                          {IO::UVC_PREFIX_CONTROLLER_REGISTER, 42, 1},
                                                          {IO::UVC_PREFIX_BRIDGE_REGISTER, 40, 999}});
    // uvcCommands makes only UVC requests, so other kinds are appended afterwards. This one also
    // carries the number 40, with 998, and code that walks the list must tell the request types
    // apart before it reads an address.
    descriptor->postCommonSettings->push_back(
            plugin.makeCounted<IO::setI2CRegisterRequest>(39, 40, 998, 1, 2));
    // Names the same file as the descriptor's firmwareFileName; change both together.
    descriptor->postCommonSettings->push_back(plugin.makeCounted<IO::FwUploadRequest>("firmware.pse"));
    // Equal in value to the strobe row of the first common settings, but a separate request
    // object.
    descriptor->stopCommonSettings = uvcCommands(plugin, {{IO::UVC_PREFIX_RESET_STROBE_BITS, 13, 14}});

    // Profile 1 has no default.
    descriptor->defaultConfigurations.emplace(
            {Core::DefaultDepthConfiguration{Core::PROFILE_DISCOVERY, first},
             Core::DefaultDepthConfiguration{Core::PROFILE_STREAMING, second}});
    return descriptor;
}

// Leaves every optional list unset. Together with emptyDepthDescriptor it separates the two ways
// of having nothing: absent here, present with no entries there.
Utils::SmartPtr<NodeDescriptor> bareDepthDescriptor(const Core::Plugin& plugin)
{
    return plugin.makeCounted<DepthNodeDescriptor>(DepthNodeDescriptor::Fields{
            .node = nodeFields(bareDepth, queryModel), .confidenceThresholdRange = confidenceRange});
}

Utils::SmartPtr<NodeDescriptor> emptyDepthDescriptor(const Core::Plugin& plugin)
{
    auto descriptor = plugin.makeCounted<DepthNodeDescriptor>(
            DepthNodeDescriptor::Fields{.node = nodeFields(emptyDepth, queryModel),
                                        .romElements = DepthNodeDescriptor::ROMElementMap{},
                                        .confidenceThresholdRange = confidenceRange,
                                        .sensorNames = DepthNodeDescriptor::SensorNameMap{}});
    // Called without arguments, emplace creates an empty list. Each of these lines is needed,
    // since a list left out would be absent, as in bareDepthDescriptor.
    descriptor->depthIntrinsics.emplace();
    descriptor->colorIntrinsics.emplace();
    descriptor->overheatingThresholds.emplace();
    descriptor->preCommonSettings.emplace();
    descriptor->configurations.emplace();
    descriptor->postCommonSettings.emplace();
    descriptor->stopCommonSettings.emplace();
    descriptor->defaultConfigurations.emplace();
    return descriptor;
}

// Unlike the depth descriptor's, these lists are filled by push_back directly, with no emplace
// before it.
Utils::SmartPtr<NodeDescriptor> colorDescriptor(const Core::Plugin& plugin)
{
    auto descriptor = plugin.makeCounted<Core::ColorNodeDescriptor>(
            Core::ColorNodeDescriptor::Fields{.node = nodeFields(colorNode, queryModel),
                                              .colorFlags = colorFlags,
                                              .cameraControlsFlags = cameraControlsFlags,
                                              .defaultCameraControls = cameraControls});
    // Each pass makes its own configuration, so the three defaults are equal in value but distinct
    // objects. All three profiles get one, where the full depth descriptor covers only two.
    for (const Core::Profile profile :
         {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED, Core::PROFILE_STREAMING})
        descriptor->defaultConfigurations.push_back(
                {profile, plugin.makeCounted<ColorConfiguration>(
                                  FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2)});
    // Two configurations that differ in power line frequency alone, 50 Hz first. The 60 Hz one has
    // the same values as the defaults but is another object.
    for (const PowerLineFrequency frequency : {POWER_LINE_FREQUENCY_50HZ, POWER_LINE_FREQUENCY_60HZ})
        descriptor->configurations.push_back(plugin.makeCounted<ColorConfiguration>(
                FRAME_FORMAT_VGA, 30, frequency, COMPRESSION_TYPE_YUY2));
    return descriptor;
}

// The audio descriptor takes the node fields directly, without a Fields type of its own around
// them.
Utils::SmartPtr<NodeDescriptor> audioDescriptor(const Core::Plugin& plugin)
{
    auto descriptor = plugin.makeCounted<Core::AudioNodeDescriptor>(nodeFields(audioNode, queryModel));
    for (const Core::Profile profile :
         {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED, Core::PROFILE_STREAMING})
        descriptor->defaultConfigurations.push_back(
                {profile, plugin.makeCounted<AudioConfiguration>(2, 16, 44100)});
    // The sample rate is the only difference between the two. The defaults above use 44100, the
    // first of them.
    for (const int sampleRate : {44100, 48000})
        descriptor->configurations.push_back(plugin.makeCounted<AudioConfiguration>(2, 16, sampleRate));
    return descriptor;
}

// Hands out the descriptors built above. Construction, destruction and both queries each append a
// line to the lifecycle record, so the order in which a host loads, asks and releases can be read
// back from it.
class LookupDescriptorStore : public Core::DescriptorStoreInterface
{
public:
    LookupDescriptorStore()
        : DescriptorStoreInterface(storeGUID)
    {
        LifecycleRecord::append("construct LookupDescriptorStore");
    }

    ~LookupDescriptorStore() override { LifecycleRecord::append("destroy LookupDescriptorStore"); }

    // Adds to the caller's vector without clearing it, and builds new descriptors on every call.
    // One call appends 23: the 18 lookup rows and then the five with contents.
    void getNodeDescriptors(std::vector<Utils::SmartPtr<NodeDescriptor>>& descriptors) override
    {
        LifecycleRecord::append("getNodeDescriptors LookupDescriptorStore");
        // The table is walked from the top, because its last two rows repeat earlier keys and the
        // outcome of a lookup may depend on which came first. The helpers are free functions and
        // get *this for its makeCounted.
        for (const LookupRow& row : lookupRows)
            descriptors.push_back(lookupDescriptor(*this, row));
        descriptors.push_back(fullDepthDescriptor(*this));
        descriptors.push_back(bareDepthDescriptor(*this));
        descriptors.push_back(emptyDepthDescriptor(*this));
        descriptors.push_back(colorDescriptor(*this));
        descriptors.push_back(audioDescriptor(*this));
    }

    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>& descriptors) override
    {
        LifecycleRecord::append("getDeviceDescriptors LookupDescriptorStore");
        // Row order matters here as well: the two rows of duplicateProduct must arrive as written,
        // capabilities 7 before 23.
        for (const DeviceRow& row : deviceRows)
            descriptors.push_back(makeCounted<Core::DeviceDescriptor>(
                    Core::DeviceDescriptor::Fields{.hardwareIDs = row.key,
                                                   .deviceFlags = row.flags,
                                                   .deviceCapabilities = row.capabilities,
                                                   .backwardCompatible = row.backwardCompatible,
                                                   .revisionGranularity = row.revisionGranularity}));
    }
};

} // namespace
} // namespace Kestravion::Test::Descriptors

// Stands outside the namespaces, hence the full names. The GUID is the same constant that the
// constructor passes to its base, so the exported identity and the object's own agree.
KESTRAVION_PLUGIN(Kestravion::Test::Descriptors::LookupDescriptorStore,
                  Kestravion::Test::Descriptors::storeGUID, Kestravion::IMPL_TYPE_DESCRIPTOR_STORE)
