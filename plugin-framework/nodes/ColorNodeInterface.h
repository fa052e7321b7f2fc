// The base class of colour node plug-ins: the camera-specific half of a colour node, which the core drives.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <memory>
#include <vector>

namespace Kestravion {
// The colour processing settings of the node server; this class only keeps the pointer.
struct ColorProcessorData;
} // namespace Kestravion

namespace Kestravion::IO {
class VideoDeviceProxy;
} // namespace Kestravion::IO

namespace Kestravion::Core {

class DescriptorStore;
class NodeEvent;

// Kind 2. The order of the virtual operations is fixed: the core calls them by slot. A plug-in implements
// the pure ones; resetDevice throws Plugin::NotSupportedPluginException unless overridden.
//
// Lifecycle: initialize (the default creates the node's video device proxy, proxified, for the back end the
// descriptor store names), the streaming and control operations, dispose (deletes the proxy), the last
// decref. The core disposes before the last decref; a proxy still there then is deleted by the destructor.
// A plug-in that overrides initialize or dispose calls this class's version from its own.
//
// Threads: the core calls the operations from its node server's threads, one operation at a time; the proxy
// pointer is written only by initialize and dispose.
class ColorNodeInterface : public Plugin
{
public:
    using ConfigurationPtr = Utils::SmartPtr<ColorConfiguration>;

    static ImplType getImplType() { return IMPL_TYPE_COLOR_NODE; }

    ~ColorNodeInterface() override;

    // Records store and data (neither owned), then creates the proxy for store->getAVDeviceImplGUID() and
    // passes it event and store. When the proxy cannot be created its exception passes on and no proxy is
    // kept.
    virtual void initialize(NodeEvent* event, DescriptorStore* store, ColorProcessorData* data);
    // Deletes the proxy, when there is one, and forgets the three pointers.
    virtual void dispose();

    virtual void startStreaming(ConfigurationPtr configuration, CameraControls controls) = 0;
    virtual void stopStreaming() = 0;
    virtual void resetDevice();
    virtual ConfigurationPtr getDefaultConfiguration() = 0;
    virtual std::vector<ConfigurationPtr> getConfigurations() = 0;
    virtual void setCameraControl(IO::CameraControlsEnum control, IO::CameraControlValue value) = 0;
    virtual CameraControlRanges getCameraControlRanges() = 0;
    virtual CameraControls getDefaultCameraControls() = 0;

    // Null before initialize and after dispose.
    IO::VideoDeviceProxy* getAVDeviceProxy() const;
    DescriptorStore* getDescriptorStore() const;
    ColorProcessorData* getColorProcessorData() const;

protected:
    explicit ColorNodeInterface(GUID guid);

private:
    struct ColorNodeInterfacePrivate;
    std::unique_ptr<ColorNodeInterfacePrivate> d;
};

} // namespace Kestravion::Core
