// A test descriptor-store plug-in for the enumerator tests: one depth, one colour, one audio descriptor of
// one test camera and an unsupported placeholder of another product.
#include "plugin-framework/AudioNodeDescriptor.h"
#include "plugin-framework/ColorNodeDescriptor.h"
#include "plugin-framework/DepthNodeDescriptor.h"
#include "plugin-framework/DescriptorStoreInterface.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/UnsupportedNodeDescriptor.h"
#include "plugin-framework/plugins/ConfigTestPlugins.h"

namespace Kestravion::Test {
namespace {

class TestEnumeratorDescriptors : public Core::DescriptorStoreInterface
{
public:
    TestEnumeratorDescriptors()
        : DescriptorStoreInterface(testEnumeratorDescriptorsGUID)
    {}

    void getNodeDescriptors(std::vector<Utils::SmartPtr<Core::NodeDescriptor>>& descriptors) override
    {
        const ImplementationID camera{testCameraGUID, "KV170"};
        const HardwareIDs& depth = depthFunction;
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(
                new Core::DepthNodeDescriptor({.node = {.vendorId = depth.vendorId,
                                                        .productId = depth.productId,
                                                        .revision = depth.revision,
                                                        .interface = depth.interface,
                                                        .maxParentLevel = 1,
                                                        .model = cameraModel,
                                                        .implementationID = camera,
                                                        .backwardCompatible = true,
                                                        .revisionGranularity = 100},
                                               .depthCapabilities = 0x3,
                                               .depthFlags = depthFlags,
                                               .confidenceThresholdRange = {0, 32767, 1, 50}})));
        const HardwareIDs& color = colorFunction;
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(
                new Core::ColorNodeDescriptor({.node = {.vendorId = color.vendorId,
                                                        .productId = color.productId,
                                                        .revision = color.revision,
                                                        .interface = color.interface,
                                                        .maxParentLevel = 2,
                                                        .model = cameraModel,
                                                        .implementationID = camera,
                                                        .backwardCompatible = true,
                                                        .revisionGranularity = 100},
                                               .colorFlags = colorFlags,
                                               .cameraControlsFlags = 0x7})));
        const HardwareIDs& audio = audioFunction;
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(
                new Core::AudioNodeDescriptor({.vendorId = audio.vendorId,
                                               .productId = audio.productId,
                                               .revision = audio.revision,
                                               .interface = audio.interface,
                                               .maxParentLevel = 2,
                                               .model = cameraModel,
                                               .implementationID = camera,
                                               .backwardCompatible = true,
                                               .revisionGranularity = 100})));
        const HardwareIDs& unsupported = unsupportedProduct;
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(
                new Core::UnsupportedNodeDescriptor({.vendorId = unsupported.vendorId,
                                                     .productId = unsupported.productId,
                                                     .revision = unsupported.revision,
                                                     .interface = unsupported.interface,
                                                     .maxParentLevel = 1,
                                                     .implementationID = {GUID{}, "unsupported"},
                                                     .revisionGranularity = 100})));
    }

    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>&) override {}
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::TestEnumeratorDescriptors,
                  Kestravion::Test::testEnumeratorDescriptorsGUID, 8)
