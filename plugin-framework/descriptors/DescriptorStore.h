// The host side of the camera database: the process-wide descriptor tables loaded from every
// descriptor-store plug-in, the lookups that select a camera function's descriptors, and the questions the
// core and the plug-ins ask about the selected ones.
#pragma once

#include "foundation/counting/CountedSingleton.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "rom/calibration/Configuration.h"
#include "rom/sensors/SensorValueArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::Core {

// Every user holds an instance of its own (each enumerator, each device server, and through them the node
// plug-ins and back ends); all instances share one set of tables, loaded from every descriptor-store plug-in
// by the constructor that finds no instance alive and freed by the destructor of the last one.
//
// An instance selects, for the identifiers of one camera function, the node and device descriptors that
// apply (exact match, then the highest backward-compatible earlier revision of the same revision group, then
// the unsupported placeholder) and keeps its own copy of each; the queries read those copies. A query on the
// node descriptor throws Plugin::InvalidOperationPluginException when none is selected, and a query named
// for one kind (depth, colour, audio) when the selected one is of another kind.
//
// Threads: constructors and destructors may run on any threads; the tables' singleton lock serialises them,
// and the loading (the plug-ins' list operations) runs under it. Lock order: the tables' lock, then
// SharedLibrary::lock, then the plug-in manager's lock. The tables do not change while any instance lives, so
// selections and queries read them without a lock. An instance itself is not synchronised: its holder uses it
// from one thread at a time.
class DescriptorStore
{
public:
    using CommandList = DepthNodeDescriptor::CommandList;

    // Takes a share of the tables, loading them when no other instance lives. A descriptor-store plug-in
    // that throws from its list operations makes the constructor throw that exception; nothing is loaded or
    // counted then, and the next constructor tries again.
    DescriptorStore();
    // Deletes the copies and gives the share back; the last instance frees the tables, each descriptor
    // before the plug-in object that built it.
    ~DescriptorStore();
    DescriptorStore(const DescriptorStore&) = delete;
    DescriptorStore& operator=(const DescriptorStore&) = delete;

    // Replace the instance's copy by a new copy of descriptor (a copy of the class its type names), or drop
    // it for null or a node descriptor of an unknown type. Configurations and commands are shared, not
    // cloned.
    void setNodeDescriptor(const NodeDescriptor* descriptor);
    void setDeviceDescriptor(const DeviceDescriptor* descriptor);
    // The instance's copies, or null.
    const NodeDescriptor* getNodeDescriptor() const { return m_nodeDescriptor.get(); }
    const DeviceDescriptor* getDeviceDescriptor() const { return m_deviceDescriptor.get(); }

    void setProfile(Profile profile) { m_profile = profile; }
    Profile getProfile() const { return m_profile; }

    // The command list of the configuration chosen by selectNodeSpecificSettings: it belongs to that
    // configuration, which the tables keep alive. Null for none.
    void setConfigurationSettings(const CommandList* settings) { m_specificSettings = settings; }
    const CommandList* getSpecificSettings() const { return m_specificSettings; }
    // An empty configuration clears the specific settings (true); otherwise the commands of the first
    // configuration of the selected depth descriptor equal to it (isEqual) become the specific settings
    // (true); false, and the settings unchanged, when there is no such configuration.
    bool selectNodeSpecificSettings(Utils::SmartPtr<DepthBaseConfiguration> configuration);

    // Lookups (they neither throw nor log). A successful node selection copies the descriptor found and sets
    // the profile; a failed one drops the node copy and keeps the profile.
    bool selectNodeDescriptor(const HardwareIDs& ids, Profile profile);
    // Exact match, then, when some device descriptor has the same vendor and product, the backward-compatible
    // search; a failure drops the device copy.
    bool selectDeviceDescriptor(const DeviceHardwareIDs& ids);
    // The table entry of the greatest revision among the backward-compatible descriptors (type other than 4)
    // of the same vendor, product (and interface) whose revision is at most ids.revision and in the same
    // group of their own granularity; the first of equal revisions; null for none.
    const NodeDescriptor* findBackwardCompatibleDescriptor(HardwareIDs ids) const;
    const DeviceDescriptor* findBackwardCompatibleDescriptor(DeviceHardwareIDs ids) const;
    // The first type-4 entry of the same vendor, product and interface, whatever its revision; null for none.
    const NodeDescriptor* findUnsupportedDescriptor(HardwareIDs ids) const;

    // Whether the tables hold a descriptor of that key; false when no instance lives. Read without a lock, so
    // the caller holds an instance while it asks.
    static bool contains(HardwareIDs ids);
    static bool contains(DeviceHardwareIDs ids);

    // Queries on the selected node descriptor, of any kind.
    int32_t getType() const;
    int32_t getMaxParentLevel() const;
    int32_t getModel() const;
    ImplementationID getModel2() const;
    GUID getNodeImplGUID() const;
    GUID getAVDeviceImplGUID() const;
    HardwareIDs getNodeHardwareIDs() const;

    // Queries on a selected depth descriptor.
    uint64_t getDepthCapabilities() const;
    uint64_t getDepthFlags() const;
    ConfidenceThresholdRange getConfidenceThresholdRange() const;
    // The descriptor's own lists, or null when it has none.
    const CommandList* getPreCommonSettings() const;
    const CommandList* getPostCommonSettings() const;
    const CommandList* getStopCommonSettings() const;
    // Copies; NotSupportedPluginException "Depth Intrinsics are not defined", "Color Intrinsics are not
    // defined" or "Extrinsics are not defined" when the descriptor has none.
    std::vector<CameraIntrinsics> getDefaultDepthIntrinsicsArray() const;
    std::vector<CameraIntrinsics> getDefaultColorIntrinsicsArray() const;
    ExtrinsicParametersInternal getDefaultExtrinsics() const;
    // One entry (value 0, kind 0) per named sensor; empty when the descriptor names none.
    SensorValueArray getSensorValueArray() const;
    // {-1, 0.0} when the descriptor has none.
    DriftCompensation getDriftCompensation() const;
    // Empty when the descriptor has none.
    std::vector<OverheatingThreshold> getOverheatingThresholds() const;
    // Copies the calibration of the first listed configuration of that ROM section into calibration; false,
    // and calibration untouched, when none has it.
    bool getCalibration(unsigned short sectionUID, ROM::Configuration& calibration) const;
    // The phase delay offset of the first listed configuration equal to configuration (isEqual); throws
    // ConfigurationPluginException "cannot find calibration offset for the following configuration: %"
    // when none is.
    int16_t getCalibrationOffset(Utils::SmartPtr<DepthBaseConfiguration> configuration) const;
    // NotSupportedPluginException "undefined ROMElement id %" for an id the descriptor does not map.
    ROMElement getROMElement(unsigned long long id) const;
    // The value a controller register receives when the set-up commands are replayed: the last
    // controller-register command (UVC prefix 1) at that address in the pre-common list, the specific
    // settings and the post-common list, in this order. False, and value untouched, when none writes it.
    bool getValue(unsigned int address, unsigned int& value) const;

    // Queries on a selected colour descriptor.
    uint64_t getColorFlags() const;
    uint64_t getCameraControlsFlags() const;
    void getDefaultCameraControls(CameraControls& controls) const;
    bool hasCameraControlsBrightness() const;
    bool hasCameraControlsContrast() const;
    bool hasCameraControlsSaturation() const;
    bool hasCameraControlsHue() const;
    bool hasCameraControlsGamma() const;
    bool hasCameraControlsPLFreq() const;
    bool hasCameraControlsWhiteBalance() const;
    bool hasCameraControlsSharpness() const;
    bool hasCameraControlsExposure() const;
    bool hasCameraControlsExposureAuto() const;
    bool hasCameraControlsAWB() const;
    bool hasCameraControlsExposureAutoPrio() const;

    // Sets configuration to a clone (held with the same plug-in library) of the first default listed for the
    // instance's profile, or leaves it as it was when the profile has none. The depth form throws
    // NotSupportedPluginException "no default configurations defined" when the descriptor has no list.
    void getDefaultConfiguration(Utils::SmartPtr<DepthBaseConfiguration>& configuration) const;
    void getDefaultConfiguration(Utils::SmartPtr<ColorConfiguration>& configuration) const;
    void getDefaultConfiguration(Utils::SmartPtr<AudioConfiguration>& configuration) const;
    // Appends a clone of each listed configuration, in list order. The depth form throws
    // NotSupportedPluginException "no configurations defined" when the descriptor has no list.
    void getConfigurations(std::vector<Utils::SmartPtr<DepthBaseConfiguration>>* configurations) const;
    void getConfigurations(std::vector<Utils::SmartPtr<ColorConfiguration>>* configurations) const;
    void getConfigurations(std::vector<Utils::SmartPtr<AudioConfiguration>>* configurations) const;

    // Queries on the selected device descriptor; 0 when none is selected.
    uint64_t getDeviceFlags() const;
    uint32_t getDeviceCapabilities() const;

private:
    using NodeTable = std::vector<Utils::SmartPtr<NodeDescriptor>>;
    using DeviceTable = std::vector<Utils::SmartPtr<DeviceDescriptor>>;
    using StoreList = std::vector<PluginImplPtr<DescriptorStoreInterface>>;

    // What all instances share. Declared in this order so that the descriptors go before the plug-in
    // objects that built them.
    struct Tables
    {
        StoreList descriptorStores;
        NodeTable nodes;
        DeviceTable devices;
    };

    // Builds the three tables from every descriptor-store plug-in. Runs under the tables' singleton lock,
    // when no tables exist. When a plug-in throws, everything built so far is released and the exception
    // passes on.
    static std::unique_ptr<Tables> loadDescriptorStores();
    // The tables' counted singleton, named "DescriptorStore" in its log lines.
    static Utils::CountedSingleton<Tables>& sharedTables();

    // The selected node descriptor, of the kind asked for; InvalidOperationPluginException otherwise.
    const NodeDescriptor& selectedNode() const;
    const DepthNodeDescriptor& selectedDepth() const;
    const ColorNodeDescriptor& selectedColor() const;
    const AudioNodeDescriptor& selectedAudio() const;
    bool hasCameraControl(ColorNodeDescriptor::CameraControlFlag control) const;

    // The shared tables, held for the instance's lifetime; they do not change while any instance lives.
    Tables* m_tables = nullptr;
    Utils::SmartPtr<NodeDescriptor> m_nodeDescriptor;
    Utils::SmartPtr<DeviceDescriptor> m_deviceDescriptor;
    Profile m_profile = PROFILE_DISCOVERY;
    const CommandList* m_specificSettings = nullptr;
};

} // namespace Kestravion::Core
