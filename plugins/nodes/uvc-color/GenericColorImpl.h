// The generic colour node: every operation forwarded to the video device proxy, with no start procedure and
// no exposure translation.
#pragma once

#include "plugin-framework/nodes/ColorNodeInterface.h"

#include <vector>

namespace Kestravion::Plugin {

// No lock and no state of its own: the colour node server calls one operation at a time; the proxy runs
// every request but readBuffer and the per-thread set-up on the "AVDeviceProxyThread".
class GenericColorImpl : public Core::ColorNodeInterface
{
public:
    GenericColorImpl();
    ~GenericColorImpl() override;

    // One enable request with the controls unchanged; its failure reaches the caller unchanged.
    void startStreaming(ConfigurationPtr configuration, CameraControls controls) override;
    // disableStreaming(false): stop and close in one request.
    void stopStreaming() override;
    ConfigurationPtr getDefaultConfiguration() override;
    // The device's configurations that the descriptor lists.
    std::vector<ConfigurationPtr> getConfigurations() override;
    void setCameraControl(IO::CameraControlsEnum control, IO::CameraControlValue value) override;
    // Records 0-8 as the control flags request them; gain is never asked for, and exposure stays in the
    // device's units.
    CameraControlRanges getCameraControlRanges() override;
    CameraControls getDefaultCameraControls() override;
};

} // namespace Kestravion::Plugin
