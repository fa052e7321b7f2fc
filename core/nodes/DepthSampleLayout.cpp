// The depth output buffer's map records, region starts and the references into them.
#include "core/nodes/DepthSampleLayout.h"

#include <Kestravion/EnumerationValues.h>

#include "foundation/messages/Format.h"
#include "processing/projection/CalcProjectionHelper.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <limits>

namespace Kestravion::Core {

namespace {

using Map = DepthNodeServer::Map;

constexpr std::int64_t up32(std::int64_t bytes)
{
    return (bytes + DepthSampleLayout::alignment - 1) / DepthSampleLayout::alignment *
           DepthSampleLayout::alignment;
}

// Bytes a pixel of each record, in record order.
constexpr int bytesPerPixel[DepthNodeServer::mapCount] = {2, 2, 2, 4, 6, 12, 6, 12, 8};

// The regions in slot order, each after the previous one's rounded capacity.
constexpr Map regionOrder[] = {Map::phaseMap,   Map::confidenceMap,  Map::uvMap,           Map::vertices,
                               Map::fpVertices, Map::planarVertices, Map::fpPlanarVertices};

template <typename T>
Pointer<T> pointInto(const DepthNodeServer::DataBuffer& buffer, std::int64_t offset, std::int32_t size)
{
    return Pointer<T>(buffer.sharedMemoryId, buffer.bufferIndex, static_cast<int>(offset), size,
                      buffer.bufferSize);
}

} // namespace

std::int32_t DepthSampleLayout::configure(DepthNodeServer::DataBuffer& buffer, int width, int height)
{
    const std::int64_t pixels = std::int64_t{width} * height;
    // The largest record is 12 bytes a pixel and the slot 48 plus alignment: both must fit an int32.
    if (width <= 0 || height <= 0 || pixels * 48 + 7 * alignment > std::numeric_limits<std::int32_t>::max())
        throw PStreamingException::create(Utils::Format("a depth frame of %x% pixels cannot be delivered") %
                                          width % height);
    for (int map = 0; map < DepthNodeServer::mapCount; ++map) {
        const auto bytes = static_cast<std::int32_t>(pixels * bytesPerPixel[map]);
        buffer.maps[map] = {bytes, bytes, static_cast<std::int32_t>(pixels)};
    }
    buffer.timeOfCapture = 0;
    buffer.timeOfArrival = 0;
    return static_cast<std::int32_t>(regionStarts(buffer).end);
}

DepthRegionStarts DepthSampleLayout::regionStarts(const DepthNodeServer::DataBuffer& buffer)
{
    std::int64_t starts[std::size(regionOrder) + 1] = {};
    for (std::size_t region = 0; region < std::size(regionOrder); ++region)
        starts[region + 1] = starts[region] + up32(buffer.maps[regionOrder[region]].capacity);
    return {starts[0], starts[1], starts[2], starts[3], starts[4], starts[5], starts[6], starts[7]};
}

void DepthSampleLayout::pointMaps(const DepthNodeServer::DataBuffer& buffer, const WantedDepthMaps& wanted,
                                  DepthNodeEvents::NewSampleReceivedData& sample)
{
    const DepthRegionStarts at = regionStarts(buffer);
    const auto& maps = buffer.maps;
    if (wanted.phase)
        sample.phaseMap = pointInto<short>(buffer, at.phase, maps[Map::phaseMap].size);
    if (wanted.confidence)
        sample.confidenceMap = pointInto<short>(buffer, at.confidence, maps[Map::confidenceMap].size);
    if (wanted.uv)
        sample.uvMap = pointInto<UV>(buffer, at.uv, maps[Map::uvMap].size);
    if (wanted.vertices)
        sample.vertices = pointInto<Vertex>(buffer, at.vertices, maps[Map::vertices].size);
    if (wanted.verticesFloatingPoint)
        sample.verticesFloatingPoint =
                pointInto<FPVertex>(buffer, at.verticesFloatingPoint, maps[Map::fpVertices].size);
    // With three planes the reference covers the planar region; else its Z plane, after X and Y.
    if (wanted.depth)
        sample.depthMap =
                wanted.depth3Planes
                        ? pointInto<short>(buffer, at.planar, maps[Map::planarVertices].size)
                        : pointInto<short>(buffer, at.planar + 2 * std::int64_t{maps[Map::depthMap].size},
                                           maps[Map::depthMap].size);
    if (wanted.depthFloatingPoint)
        sample.depthMapFloatingPoint =
                wanted.depthFloatingPoint3Planes
                        ? pointInto<float>(buffer, at.planarFloatingPoint, maps[Map::fpPlanarVertices].size)
                        : pointInto<float>(buffer,
                                           at.planarFloatingPoint +
                                                   2 * std::int64_t{maps[Map::fpDepthMap].size},
                                           maps[Map::fpDepthMap].size);
}

StereoCameraParameters DepthSampleLayout::forCoordinateSystem(StereoCameraParameters parameters,
                                                              std::int32_t coordinateSystemType)
{
    if (coordinateSystemType == COORDINATE_SYSTEM_TYPE_LEFT_HANDED)
        Calc::CalcProjectionHelper::fixStereoCameraParameters(parameters);
    return parameters;
}

} // namespace Kestravion::Core
