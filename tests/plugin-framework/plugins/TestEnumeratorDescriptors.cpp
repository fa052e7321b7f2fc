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
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(new Core::DepthNodeDescriptor(
                depth.vendorId, depth.productId, depth.revision, depth.interface, 1, cameraModel, camera,
                GUID{}, GUID{}, true, 100, 0x3, depthFlags, nullptr, nullptr,
                ConfidenceThresholdRange{0, 32767, 1, 50}, nullptr, nullptr, 0, std::string())));
        const HardwareIDs& color = colorFunction;
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(new Core::ColorNodeDescriptor(
                color.vendorId, color.productId, color.revision, color.interface, 2, cameraModel, camera,
                GUID{}, GUID{}, true, 100, colorFlags, 0x7, CameraControls{})));
        const HardwareIDs& audio = audioFunction;
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(new Core::AudioNodeDescriptor(
                audio.vendorId, audio.productId, audio.revision, audio.interface, 2, cameraModel, camera,
                GUID{}, GUID{}, true, 100)));
        const HardwareIDs& unsupported = unsupportedProduct;
        descriptors.push_back(makeSmartPtr<Core::NodeDescriptor>(new Core::UnsupportedNodeDescriptor(
                unsupported.vendorId, unsupported.productId, unsupported.revision, unsupported.interface, 1,
                0, ImplementationID{GUID{}, "unsupported"}, GUID{}, GUID{}, false, 100)));
    }

    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>&) override {}
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::TestEnumeratorDescriptors,
                  Kestravion::Test::testEnumeratorDescriptorsGUID, 8)
