// The layout of a depth output buffer: the map records a context's DataBuffer gets, where each map lies in
// the shared-memory slot, and the references a delivery hands out into it.
#pragma once

#include <Kestravion/DepthNodeEvents.h>
#include <Kestravion/Values.h>

#include "core/nodes/DepthNodeServer.h"

#include <cstdint>

namespace Kestravion::Core {

// The maps one context asked for, read once per delivery from its switches.
struct WantedDepthMaps
{
    bool confidence = false;
    bool phase = false;
    bool depth = false;
    bool depthFloatingPoint = false;
    bool vertices = false;
    bool verticesFloatingPoint = false;
    bool depth3Planes = false;
    bool depthFloatingPoint3Planes = false;
    bool uv = false;
};

// The start of each region in the slot. The depth maps have none of their own: each is the Z plane of its
// planar region.
struct DepthRegionStarts
{
    std::int64_t phase = 0;
    std::int64_t confidence = 0;
    std::int64_t uv = 0;
    std::int64_t vertices = 0;
    std::int64_t verticesFloatingPoint = 0;
    std::int64_t planar = 0;
    std::int64_t planarFloatingPoint = 0;
    std::int64_t end = 0; // the slot length
};

class DepthSampleLayout
{
public:
    static constexpr std::int64_t alignment = 32;

    // Sets every map record for width x height pixels and returns the slot length (48 bytes a pixel when
    // 2 x pixels is a multiple of 32). StreamingException when the size is not positive or the slot would
    // not fit an int32.
    static std::int32_t configure(DepthNodeServer::DataBuffer& buffer, int width, int height);

    // From the capacities the buffer holds.
    static DepthRegionStarts regionStarts(const DepthNodeServer::DataBuffer& buffer);

    // The seven references of a sample into the buffer's slot; an unwanted map stays an unset reference.
    static void pointMaps(const DepthNodeServer::DataBuffer& buffer, const WantedDepthMaps& wanted,
                          DepthNodeEvents::NewSampleReceivedData& sample);

    // Left-handed samples carry the second rotation row and the second translation component negated, the
    // form in which a left-handed projection helper takes them.
    static StereoCameraParameters forCoordinateSystem(StereoCameraParameters parameters,
                                                      std::int32_t coordinateSystemType);
};

} // namespace Kestravion::Core
