// The kit's fake colour node plug-in: every operation follows its node script, and answers by default as a
// simple camera would, from its descriptor and through its video device proxy.
#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/Format.h"
#include "kit/CameraKit.h"
#include "kit/plugins/KitNode.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugin-framework/nodes/ColorNodeInterface.h"

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;

// Void operations go through m_ops.act and value-returning ones through m_ops.answer, with the
// operation, its arguments as text and a lambda holding the default. Work that belongs to the
// default must stay inside the lambda, or it would run outside the script's control.
class KitColorNode : public KitNode<Core::ColorNodeInterface, ColorProcessorData>
{
public:
    KitColorNode()
        : KitNode(kitColorNodeGUID)
    {}

    void startStreaming(ConfigurationPtr configuration, CameraControls controls) override
    {
        m_ops.act(Op::StartStreaming,
                  Utils::Format("configuration % brightness % gain %") % nameOf(configuration) %
                          controls.brightness % controls.gain,
                  [&] {
                      // The device is opened before it is told to stream, the same order as in the
                      // audio and depth nodes.
                      proxy().open();
                      proxy().enableStreaming(configuration, controls);
                  });
    }

    void stopStreaming() override { stopOnDevice("", false); }

    std::vector<ConfigurationPtr> getConfigurations() override { return listedConfigurations(); }

    void setCameraControl(IO::CameraControlsEnum control, IO::CameraControlValue value) override
    {
        // The default stores nothing, so a control set here does not change what
        // getDefaultCameraControls answers by default. The enum is cast so that the text holds its
        // number.
        m_ops.act(Op::SetCameraControl,
                  Utils::Format("control % value % mode %") % static_cast<int>(control) % value.value %
                          value.mode,
                  [] {});
    }

    CameraControlRanges getCameraControlRanges() override
    {
        return m_ops.answer<CameraControlRanges>(Op::GetCameraControlRanges, "", [this] {
            // The camera's row says what its device reports; a node without a kit descriptor reports the
            // default range.
            const Core::DescriptorStore* store = getDescriptorStore();
            // A null store gives a null descriptor, and that gives a null camera, so a missing
            // link ends at kitControlRange, as does a product id without a kit camera.
            const Core::NodeDescriptor* descriptor = store ? store->getNodeDescriptor() : nullptr;
            const KitCamera* camera = descriptor ? findKitCamera(descriptor->hardwareIDs.productId) : nullptr;
            CameraControlRanges ranges;
            for (CameraControlRange& range : ranges.ranges)
                range = camera ? camera->controlRange : kitControlRange;
            return ranges;
        });
    }

    CameraControls getDefaultCameraControls() override
    {
        return m_ops.answer<CameraControls>(Op::GetDefaultCameraControls, "", [this] {
            // Without a descriptor store the controls keep their default-constructed values.
            CameraControls controls;
            if (const Core::DescriptorStore* store = getDescriptorStore())
                store->getDefaultCameraControls(controls);
            return controls;
        });
    }
};

} // namespace
} // namespace Kestravion::Test

// The GUID is given here and in the constructor; a change to one needs the same change to the
// other.
KESTRAVION_PLUGIN(Kestravion::Test::KitColorNode, Kestravion::Test::kitColorNodeGUID, 2)
