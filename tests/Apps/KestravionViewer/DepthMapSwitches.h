// Switches on, for the calling context, every map of a depth node that the viewer's depth buffers read
// (the UV map aside, which needs the colour node).
#pragma once

#include <Kestravion/DepthNode.h>

namespace Kestravion::Test {

inline void enableViewerDepthMaps(DepthNode& depth)
{
    depth.setEnablePhaseMap(true);
    depth.setEnableConfidenceMap(true);
    depth.setEnableDepthMap(true);
    depth.setEnableDepthMapFloatingPoint(true);
    depth.setEnableVertices(true);
    depth.setEnableVerticesFloatingPoint(true);
}

} // namespace Kestravion::Test
