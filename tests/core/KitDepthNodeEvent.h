// The depth function of a kit camera as an enumerator reports it, for the suites that open the kit's depth
// plug-in.
#pragma once

#include "core/nodes/NodeServer.h"
#include "kit/support/KitCameras.h"

namespace Kestravion::Test {

inline Core::NodeEvent kitDepthNodeEvent(const KitCamera& camera = mainCamera)
{
    Core::NodeEvent event(nullptr);
    event.nodeType = Core::NodeServer::depthNodeType;
    event.devicePath = "/dev/video10";
    event.serialNumber = "KIT0";
    event.hardwareIds = kitFunction(camera, kitDepthInterface);
    return event;
}

} // namespace Kestravion::Test
