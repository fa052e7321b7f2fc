// The generic colour node plug-in, libUvcColor.
#include "plugins/nodes/uvc-color/GenericColorImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/steps/ColorNodeQueries.h"

namespace Kestravion::Plugin {
namespace {

// Implements a colour node as a thin layer with no data of its own. Streaming and control calls go
// straight to the device proxy, while queries are answered by the ColorNodeQueries helpers from
// the descriptor store, with the proxy added where the device has a say.
constexpr GUID genericColorGUID = findImplTypeRegistryEntry("GENERICCOLOR_IMPL").guid;

} // namespace

GenericColorImpl::GenericColorImpl()
    : ColorNodeInterface(genericColorGUID)
{}

GenericColorImpl::~GenericColorImpl() = default;

void GenericColorImpl::startStreaming(ConfigurationPtr configuration, CameraControls controls)
{
    getAVDeviceProxy()->enableStreaming(configuration, controls);
}

void GenericColorImpl::stopStreaming()
{
    getAVDeviceProxy()->disableStreaming(false);
}

GenericColorImpl::ConfigurationPtr GenericColorImpl::getDefaultConfiguration()
{
    // Only the descriptor is passed, so the default is not matched against the device as the list
    // below is.
    return ColorNodeQueries::defaultConfiguration(*getDescriptorStore());
}

std::vector<GenericColorImpl::ConfigurationPtr> GenericColorImpl::getConfigurations()
{
    return ColorNodeQueries::configurations(*getAVDeviceProxy(), *getDescriptorStore());
}

void GenericColorImpl::setCameraControl(IO::CameraControlsEnum control, IO::CameraControlValue value)
{
    getAVDeviceProxy()->setCameraControl(control, value);
}

CameraControlRanges GenericColorImpl::getCameraControlRanges()
{
    // Both sources are needed here, whereas the default controls below come from the descriptor
    // alone.
    return ColorNodeQueries::cameraControlRanges(*getAVDeviceProxy(), *getDescriptorStore(),
                                                 ColorNodeQueries::GainRecord::LeftOut);
}

CameraControls GenericColorImpl::getDefaultCameraControls()
{
    return ColorNodeQueries::defaultCameraControls(*getDescriptorStore());
}

} // namespace Kestravion::Plugin

// The qualified name reaches the GUID because its unnamed namespace belongs to this source file.
KESTRAVION_PLUGIN(Kestravion::Plugin::GenericColorImpl, Kestravion::Plugin::genericColorGUID, 2)
