// What a program does with a depth stream through the public API, shared by the end-to-end client and the
// client/server benchmark: find the first depth node, read a sample's map where it lies, and what it shows.
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Pointer.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Kestravion::Test {

inline DepthNode firstDepthNode(Context& context)
{
    for (Device& device : context.getDevices()) {
        for (const Node& node : device.getNodes()) {
            if (node.is<DepthNode>())
                return node.as<DepthNode>();
        }
    }
    throw std::runtime_error("no camera has a depth node");
}

// Reads the map's first and last elements in the shared segment, as a program that uses the map would;
// false when the sample has no such map.
template <typename T>
bool touchEnds(const Pointer<T>& map)
{
    const T* elements = map;
    if (!elements || map.size() <= 0)
        return false;
    volatile T touched = elements[0];
    touched = elements[map.size() - 1];
    static_cast<void>(touched);
    return true;
}

// Whether the sample's depth map (millimetres along the optical axis) shows a plane perpendicular to that
// axis at metres, within 2 mm, at the pixel of the principal point and at the first pixel of the map, a
// corner far off the axis. False without a map of the intrinsics' size.
inline bool readsPlaneAt(Depth::SampleData& sample, double metres)
{
    const Pointer<short> map = sample.getDepthMap();
    const IntrinsicParameters lens = sample.getStereoCameraParameters().depthIntrinsics;
    const short* depth = map;
    const long column = std::lround(lens.cx);
    const long row = std::lround(lens.cy);
    if (!depth || lens.width <= 0 || lens.height <= 0 || map.size() != lens.width * lens.height ||
        column < 0 || column >= lens.width || row < 0 || row >= lens.height)
        return false;
    const auto near = [metres](short millimetres) { return std::abs(millimetres - metres * 1000.0) <= 2.0; };
    return near(depth[row * lens.width + column]) && near(depth[0]);
}

} // namespace Kestravion::Test
