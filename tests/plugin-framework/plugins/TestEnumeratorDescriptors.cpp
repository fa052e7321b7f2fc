// A test descriptor-store plug-in for the enumerator tests: one depth, one colour, one audio descriptor of
// one test camera and an unsupported placeholder of another product.
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugin-framework/plugins/ConfigTestPlugins.h"

namespace Kestravion::Test {
namespace {

// Offers the enumerator tests a small fixed set of node descriptors, built anew on each
// getNodeDescriptors call and appended to the caller's list. The depth, colour and audio entries
// take their keys from the same header as TestEnumerator, which puts depthFunction and
// colorFunction on its events, so a changed key reaches both plug-ins together. TestEnumerator
// drops a function for which its lookup selects no descriptor.
class TestEnumeratorDescriptors : public Core::DescriptorStoreInterface
{
public:
    TestEnumeratorDescriptors()
        : DescriptorStoreInterface(testEnumeratorDescriptorsGUID)
    {}

    // Appends in the order depth, colour, audio, placeholder, and neither clears nor inspects what
    // the list already holds. A second call on the same list therefore adds four more descriptors.
    void getNodeDescriptors(std::vector<Utils::SmartPtr<Core::NodeDescriptor>>& descriptors) override
    {
        // The test camera's functions differ only in their key and parent level.
        const auto cameraFunction = [](const HardwareIDs& key, int32_t maxParentLevel) {
            // Designated initialisers have to follow the declaration order of Fields, so a new
            // entry goes in at its declared place, not at the end.
            return Core::NodeDescriptor::Fields{.vendorId = key.vendorId,
                                                .productId = key.productId,
                                                .revision = key.revision,
                                                .interface = key.interface,
                                                .maxParentLevel = maxParentLevel,
                                                .model = cameraModel,
                                                .implementationID = {testCameraGUID, "KV170"},
                                                .backwardCompatible = true,
                                                .revisionGranularity = 100};
        };
        descriptors.push_back(makeCounted<Core::DepthNodeDescriptor>(
                Core::DepthNodeDescriptor::Fields{.node = cameraFunction(depthFunction, 1),
                                                  .depthCapabilities = 0x3,
                                                  .depthFlags = depthFlags,
                                                  .confidenceThresholdRange = {0, 32767, 1, 50}}));
        descriptors.push_back(makeCounted<Core::ColorNodeDescriptor>(
                Core::ColorNodeDescriptor::Fields{.node = cameraFunction(colorFunction, 2),
                                                  .colorFlags = colorFlags,
                                                  .cameraControlsFlags = 0x7}));
        // The audio descriptor takes the common node fields directly, where depth and colour wrap
        // them in a Fields of their own.
        descriptors.push_back(makeCounted<Core::AudioNodeDescriptor>(cameraFunction(audioFunction, 2)));
        const HardwareIDs& unsupported = unsupportedProduct;
        // These fields are given flat rather than in a nested node, so cameraFunction can't supply
        // them. No camera model is set.
        descriptors.push_back(makeCounted<Core::UnsupportedNodeDescriptor>(
                Core::UnsupportedNodeDescriptor::Fields{.vendorId = unsupported.vendorId,
                                                        .productId = unsupported.productId,
                                                        .revision = unsupported.revision,
                                                        .interface = unsupported.interface,
                                                        .maxParentLevel = 1,
                                                        .implementationID = {GUID{}, "unsupported"},
                                                        .revisionGranularity = 100}));
    }

    // Leaves the caller's list as it came: this store contributes node descriptors only.
    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>&) override {}
};

} // namespace
} // namespace Kestravion::Test

// Stands outside the namespaces, hence the qualified names. The GUID is the one the constructor
// hands to its base, so change both together.
KESTRAVION_PLUGIN(Kestravion::Test::TestEnumeratorDescriptors,
                  Kestravion::Test::testEnumeratorDescriptorsGUID, 8)
