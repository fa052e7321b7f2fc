// What a program does with a depth stream through the public API, shared by the end-to-end client and the
// client/server benchmark: find the first depth node, and read a sample's map where it lies.
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Pointer.h>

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
inline bool touchEnds(const Pointer<short>& map)
{
    const short* elements = map;
    if (!elements || map.size() <= 0)
        return false;
    volatile short touched = elements[0];
    touched = elements[map.size() - 1];
    static_cast<void>(touched);
    return true;
}

} // namespace Kestravion::Test
