// The key functions of the interfaces a device server asks of its depth and colour nodes.
#include "core/devices/NodesOfDevice.h"

namespace Kestravion::Core {

DepthNodeOfDevice::~DepthNodeOfDevice() = default;
ColorNodeOfDevice::~ColorNodeOfDevice() = default;

} // namespace Kestravion::Core
