// The descriptor store host: the shared tables, the instance's copies and the queries on them.
#include "plugin-framework/descriptors/DescriptorStore.h"

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <algorithm>
#include <utility>

namespace Kestravion::Core {

namespace {

template <typename Table, typename Key>
auto findKey(Table& table, const Key& ids)
{
    return std::find_if(table.begin(), table.end(),
                        [&ids](const auto& descriptor) { return descriptor->hardwareIDs == ids; });
}

void warnDuplicate(const HardwareIDs& ids)
{
    Utils::writeLog(Utils::ZQ_LOG_WARNING,
                    "NodeDescriptor for {0x%{:x},0x%{:x},%,%} is already defined - overwriting it",
                    ids.vendorId, ids.productId, ids.revision, ids.interface);
}

void warnDuplicate(const DeviceHardwareIDs& ids)
{
    Utils::writeLog(Utils::ZQ_LOG_WARNING,
                    "DeviceDescriptor for {0x%{:x},0x%{:x},%} is already defined - overwriting it",
                    ids.vendorId, ids.productId, ids.revision);
}

// Adds the descriptors one plug-in returned to a table in load order; a key already present is replaced in
// its place.
template <typename Table>
void addDescriptors(Table& table, Table& found)
{
    for (auto& descriptor : found) {
        if (!descriptor)
            continue;
        const auto existing = findKey(table, descriptor->hardwareIDs);
        if (existing == table.end()) {
            table.push_back(std::move(descriptor));
        } else {
            warnDuplicate(descriptor->hardwareIDs);
            *existing = std::move(descriptor);
        }
    }
}

// A new reference-counted copy of descriptor as the class T, or none when it is not one.
template <typename T>
Utils::SmartPtr<NodeDescriptor> copyAs(const NodeDescriptor& descriptor)
{
    const T* typed = dynamic_cast<const T*>(&descriptor);
    return typed ? Utils::SmartPtr<NodeDescriptor>(Utils::makeCounted<T>(*typed))
                 : Utils::SmartPtr<NodeDescriptor>();
}

// A clone of the configuration held with the same plug-in library; empty for an empty one.
template <typename T>
Utils::SmartPtr<T> cloneOf(const Utils::SmartPtr<T>& configuration)
{
    if (!configuration)
        return {};
    return Utils::SmartPtr<T>(configuration->clone(), configuration.owner());
}

template <typename Entry, typename T>
void setDefault(const std::vector<Entry>& defaults, Profile profile, Utils::SmartPtr<T>& configuration)
{
    const auto entry = std::find_if(defaults.begin(), defaults.end(), [profile](const Entry& candidate) {
        return candidate.profile == profile;
    });
    if (entry != defaults.end())
        configuration = cloneOf(entry->configuration);
}

template <typename T>
void appendClones(const std::vector<Utils::SmartPtr<T>>& listed,
                  std::vector<Utils::SmartPtr<T>>* configurations)
{
    for (const Utils::SmartPtr<T>& configuration : listed)
        configurations->push_back(cloneOf(configuration));
}

// The first listed configuration equal to configuration, or null.
const DepthBaseConfiguration* findEqual(const DepthNodeDescriptor& descriptor,
                                        const Utils::SmartPtr<DepthBaseConfiguration>& configuration)
{
    if (!descriptor.configurations || !configuration)
        return nullptr;
    for (const Utils::SmartPtr<DepthBaseConfiguration>& listed : *descriptor.configurations) {
        if (listed && listed->isEqual(configuration.get()))
            return listed.get();
    }
    return nullptr;
}

// "[<frame format>, <rate> fps, <camera mode>, saturation enabled|disabled]" for a depth configuration; other
// depth configurations carry no camera mode or saturation and are shown by name.
std::string describe(const Utils::SmartPtr<DepthBaseConfiguration>& configuration)
{
    if (!configuration)
        return "[none]";
    if (const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get())) {
        Utils::Format text("[%, % fps, %, saturation %]");
        text % static_cast<int>(depth->getFrameFormat()) % depth->getFramerate() %
                static_cast<int>(depth->getCameraMode()) % (depth->getSaturation() ? "enabled" : "disabled");
        return text;
    }
    Utils::Format text("[%]");
    text % configuration->getName();
    return text;
}

} // namespace

Utils::CountedSingleton<DescriptorStore::Tables>& DescriptorStore::sharedTables()
{
    static Utils::CountedSingleton<Tables> holder("DescriptorStore");
    return holder;
}

DescriptorStore::DescriptorStore()
    : m_tables(sharedTables().acquire(loadDescriptorStores))
{}

DescriptorStore::~DescriptorStore()
{
    // The copies may share configurations with the tables' descriptors, so they go first.
    m_deviceDescriptor = {};
    m_nodeDescriptor = {};
    sharedTables().release();
}

std::unique_ptr<DescriptorStore::Tables> DescriptorStore::loadDescriptorStores()
{
    auto tables = std::make_unique<Tables>();
    const PluginManager::Reference manager;
    for (const GUID& guid : manager->getGUIDs(DescriptorStoreInterface::getImplType())) {
        PluginImplPtr<DescriptorStoreInterface> store(guid);
        if (!store)
            continue;
        NodeTable foundNodes;
        store->getNodeDescriptors(foundNodes);
        addDescriptors(tables->nodes, foundNodes);
        DeviceTable foundDevices;
        store->getDeviceDescriptors(foundDevices);
        addDescriptors(tables->devices, foundDevices);
        tables->descriptorStores.push_back(std::move(store));
    }
    return tables;
}

bool DescriptorStore::contains(HardwareIDs ids)
{
    const Tables* tables = sharedTables().current();
    return tables && findKey(tables->nodes, ids) != tables->nodes.end();
}

bool DescriptorStore::contains(DeviceHardwareIDs ids)
{
    const Tables* tables = sharedTables().current();
    return tables && findKey(tables->devices, ids) != tables->devices.end();
}

void DescriptorStore::setNodeDescriptor(const NodeDescriptor* descriptor)
{
    Utils::SmartPtr<NodeDescriptor> copy;
    if (descriptor) {
        switch (descriptor->type) {
        case NodeDescriptor::TYPE_DEPTH:
            copy = copyAs<DepthNodeDescriptor>(*descriptor);
            break;
        case NodeDescriptor::TYPE_COLOR:
            copy = copyAs<ColorNodeDescriptor>(*descriptor);
            break;
        case NodeDescriptor::TYPE_AUDIO:
            copy = copyAs<AudioNodeDescriptor>(*descriptor);
            break;
        case NodeDescriptor::TYPE_UNSUPPORTED:
            copy = copyAs<UnsupportedNodeDescriptor>(*descriptor);
            break;
        default:
            break;
        }
    }
    m_nodeDescriptor = std::move(copy);
}

void DescriptorStore::setDeviceDescriptor(const DeviceDescriptor* descriptor)
{
    m_deviceDescriptor = descriptor ? Utils::makeCounted<DeviceDescriptor>(*descriptor)
                                    : Utils::SmartPtr<DeviceDescriptor>();
}

bool DescriptorStore::selectNodeSpecificSettings(Utils::SmartPtr<DepthBaseConfiguration> configuration)
{
    if (!configuration) {
        m_specificSettings = nullptr;
        return true;
    }
    const DepthBaseConfiguration* listed = findEqual(selectedDepth(), configuration);
    if (!listed)
        return false;
    m_specificSettings = &listed->getCommands();
    return true;
}

const NodeDescriptor& DescriptorStore::selectedNode() const
{
    if (!m_nodeDescriptor)
        throw Kestravion::Plugin::InvalidOperationPluginException("no node descriptor is selected");
    return *m_nodeDescriptor;
}

const DepthNodeDescriptor& DescriptorStore::selectedDepth() const
{
    const auto* depth = dynamic_cast<const DepthNodeDescriptor*>(&selectedNode());
    if (!depth)
        throw Kestravion::Plugin::InvalidOperationPluginException(
                "the selected node descriptor is not a depth descriptor");
    return *depth;
}

const ColorNodeDescriptor& DescriptorStore::selectedColor() const
{
    const auto* color = dynamic_cast<const ColorNodeDescriptor*>(&selectedNode());
    if (!color)
        throw Kestravion::Plugin::InvalidOperationPluginException(
                "the selected node descriptor is not a colour descriptor");
    return *color;
}

const AudioNodeDescriptor& DescriptorStore::selectedAudio() const
{
    const auto* audio = dynamic_cast<const AudioNodeDescriptor*>(&selectedNode());
    if (!audio)
        throw Kestravion::Plugin::InvalidOperationPluginException(
                "the selected node descriptor is not an audio descriptor");
    return *audio;
}

int32_t DescriptorStore::getType() const
{
    return selectedNode().type;
}

int32_t DescriptorStore::getMaxParentLevel() const
{
    return selectedNode().maxParentLevel;
}

int32_t DescriptorStore::getModel() const
{
    return selectedNode().model;
}

ImplementationID DescriptorStore::getModel2() const
{
    return selectedNode().implementationID;
}

GUID DescriptorStore::getNodeImplGUID() const
{
    return selectedNode().nodeImplGUID;
}

GUID DescriptorStore::getAVDeviceImplGUID() const
{
    return selectedNode().avDeviceImplGUID;
}

HardwareIDs DescriptorStore::getNodeHardwareIDs() const
{
    return selectedNode().hardwareIDs;
}

uint64_t DescriptorStore::getDepthCapabilities() const
{
    return selectedDepth().depthCapabilities;
}

uint64_t DescriptorStore::getDepthFlags() const
{
    return selectedDepth().depthFlags;
}

ConfidenceThresholdRange DescriptorStore::getConfidenceThresholdRange() const
{
    return selectedDepth().confidenceThresholdRange;
}

const DescriptorStore::CommandList* DescriptorStore::getPreCommonSettings() const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    return depth.preCommonSettings ? &*depth.preCommonSettings : nullptr;
}

const DescriptorStore::CommandList* DescriptorStore::getPostCommonSettings() const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    return depth.postCommonSettings ? &*depth.postCommonSettings : nullptr;
}

const DescriptorStore::CommandList* DescriptorStore::getStopCommonSettings() const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    return depth.stopCommonSettings ? &*depth.stopCommonSettings : nullptr;
}

std::vector<CameraIntrinsics> DescriptorStore::getDefaultDepthIntrinsicsArray() const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    if (!depth.depthIntrinsics)
        throw Kestravion::Plugin::NotSupportedPluginException("Depth Intrinsics are not defined");
    return *depth.depthIntrinsics;
}

std::vector<CameraIntrinsics> DescriptorStore::getDefaultColorIntrinsicsArray() const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    if (!depth.colorIntrinsics)
        throw Kestravion::Plugin::NotSupportedPluginException("Color Intrinsics are not defined");
    return *depth.colorIntrinsics;
}

ExtrinsicParametersInternal DescriptorStore::getDefaultExtrinsics() const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    if (!depth.extrinsics)
        throw Kestravion::Plugin::NotSupportedPluginException("Extrinsics are not defined");
    return *depth.extrinsics;
}

SensorValueArray DescriptorStore::getSensorValueArray() const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    return depth.sensorNames ? SensorValueArray(*depth.sensorNames) : SensorValueArray();
}

DriftCompensation DescriptorStore::getDriftCompensation() const
{
    return selectedDepth().driftCompensation.value_or(DriftCompensation{});
}

std::vector<OverheatingThreshold> DescriptorStore::getOverheatingThresholds() const
{
    return selectedDepth().overheatingThresholds.value_or(std::vector<OverheatingThreshold>{});
}

bool DescriptorStore::getCalibration(unsigned short sectionUID, ROM::Configuration& calibration) const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    if (!depth.configurations)
        return false;
    for (const Utils::SmartPtr<DepthBaseConfiguration>& listed : *depth.configurations) {
        if (listed && listed->getSectionUID() == sectionUID) {
            calibration = listed->getCalibration();
            return true;
        }
    }
    return false;
}

int16_t DescriptorStore::getCalibrationOffset(Utils::SmartPtr<DepthBaseConfiguration> configuration) const
{
    const DepthBaseConfiguration* listed = findEqual(selectedDepth(), configuration);
    if (!listed) {
        Utils::Format message("cannot find calibration offset for the following configuration: %");
        message % describe(configuration);
        throw Kestravion::Plugin::ConfigurationPluginException(message);
    }
    return listed->getPhaseDelayOffset();
}

ROMElement DescriptorStore::getROMElement(unsigned long long id) const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    if (depth.romElements) {
        const auto element = depth.romElements->find(id);
        if (element != depth.romElements->end())
            return element->second;
    }
    Utils::Format message("undefined ROMElement id %");
    message % id;
    throw Kestravion::Plugin::NotSupportedPluginException(message);
}

bool DescriptorStore::getValue(unsigned int address, unsigned int& value) const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    const CommandList* lists[] = {depth.preCommonSettings ? &*depth.preCommonSettings : nullptr,
                                  m_specificSettings,
                                  depth.postCommonSettings ? &*depth.postCommonSettings : nullptr};
    bool found = false;
    for (const CommandList* list : lists) {
        if (!list)
            continue;
        for (const Utils::SmartPtr<IO::xuRequest>& command : *list) {
            const auto* uvc = dynamic_cast<const IO::UVCCommandRequest*>(command.get());
            if (uvc && uvc->type == IO::XU_REQUEST_UVC_COMMAND &&
                uvc->prefix == IO::UVC_PREFIX_CONTROLLER_REGISTER && uvc->address == address) {
                value = uvc->value;
                found = true;
            }
        }
    }
    return found;
}

uint64_t DescriptorStore::getColorFlags() const
{
    return selectedColor().colorFlags;
}

uint64_t DescriptorStore::getCameraControlsFlags() const
{
    return selectedColor().cameraControlsFlags;
}

void DescriptorStore::getDefaultCameraControls(CameraControls& controls) const
{
    controls = selectedColor().defaultCameraControls;
}

bool DescriptorStore::hasCameraControl(ColorNodeDescriptor::CameraControlFlag control) const
{
    return (selectedColor().cameraControlsFlags & control) != 0;
}

bool DescriptorStore::hasCameraControlsBrightness() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_BRIGHTNESS);
}

bool DescriptorStore::hasCameraControlsContrast() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_CONTRAST);
}

bool DescriptorStore::hasCameraControlsSaturation() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_SATURATION);
}

bool DescriptorStore::hasCameraControlsHue() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_HUE);
}

bool DescriptorStore::hasCameraControlsGamma() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_GAMMA);
}

bool DescriptorStore::hasCameraControlsPLFreq() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_POWER_LINE_FREQUENCY);
}

bool DescriptorStore::hasCameraControlsWhiteBalance() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_WHITE_BALANCE);
}

bool DescriptorStore::hasCameraControlsSharpness() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_SHARPNESS);
}

bool DescriptorStore::hasCameraControlsExposure() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_EXPOSURE);
}

bool DescriptorStore::hasCameraControlsExposureAuto() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_EXPOSURE_AUTO);
}

bool DescriptorStore::hasCameraControlsAWB() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_WHITE_BALANCE_AUTO);
}

bool DescriptorStore::hasCameraControlsExposureAutoPrio() const
{
    return hasCameraControl(ColorNodeDescriptor::CAMERA_CONTROL_EXPOSURE_AUTO_PRIORITY);
}

void DescriptorStore::getDefaultConfiguration(Utils::SmartPtr<DepthBaseConfiguration>& configuration) const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    if (!depth.defaultConfigurations)
        throw Kestravion::Plugin::NotSupportedPluginException("no default configurations defined");
    setDefault(*depth.defaultConfigurations, m_profile, configuration);
}

void DescriptorStore::getDefaultConfiguration(Utils::SmartPtr<ColorConfiguration>& configuration) const
{
    setDefault(selectedColor().defaultConfigurations, m_profile, configuration);
}

void DescriptorStore::getDefaultConfiguration(Utils::SmartPtr<AudioConfiguration>& configuration) const
{
    setDefault(selectedAudio().defaultConfigurations, m_profile, configuration);
}

void DescriptorStore::getConfigurations(
        std::vector<Utils::SmartPtr<DepthBaseConfiguration>>* configurations) const
{
    const DepthNodeDescriptor& depth = selectedDepth();
    if (!depth.configurations)
        throw Kestravion::Plugin::NotSupportedPluginException("no configurations defined");
    appendClones(*depth.configurations, configurations);
}

void DescriptorStore::getConfigurations(
        std::vector<Utils::SmartPtr<ColorConfiguration>>* configurations) const
{
    appendClones(selectedColor().configurations, configurations);
}

void DescriptorStore::getConfigurations(
        std::vector<Utils::SmartPtr<AudioConfiguration>>* configurations) const
{
    appendClones(selectedAudio().configurations, configurations);
}

uint64_t DescriptorStore::getDeviceFlags() const
{
    return m_deviceDescriptor ? m_deviceDescriptor->deviceFlags : 0;
}

uint32_t DescriptorStore::getDeviceCapabilities() const
{
    return m_deviceDescriptor ? m_deviceDescriptor->deviceCapabilities : 0;
}

} // namespace Kestravion::Core
