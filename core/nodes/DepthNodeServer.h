// Core::DepthNodeServer: the depth node's output record per context and the calls by which its data
// processor reports what each frame carries (configuration changes, sensors, IMU board, buttons).
#pragma once

#include "core/nodes/NodeServer.h"
#include "rom/AccelerometerData.h"
#include "rom/SensorValueArray.h"
#include "rom/metadata/Metadata.h"

#include <Kestravion/Values.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Kestravion::Core {

// Only the side the depth data processor sees is declared here; the node's own operations come with the
// depth node itself.
class DepthNodeServer : public NodeServer
{
public:
    // One map of a context's output: bytes written for the latest sample, bytes the node reserved for it in
    // the pool buffer, and its element count (the processor leaves the count alone).
    struct MapRecord
    {
        std::int32_t size = 0;
        std::int32_t capacity = 0;
        std::int32_t count = 0;
    };

    // The records, in record order.
    enum Map
    {
        confidenceMap = 0,
        phaseMap,
        depthMap,
        fpDepthMap,
        vertices,
        fpVertices,
        planarVertices,
        fpPlanarVertices,
        uvMap,
        mapCount
    };

    // A context's output record. The maps lie in the pool buffer in the order phase, confidence, UV,
    // vertices, floating-point vertices, planar vertices, floating-point planar vertices, each starting at
    // the previous start plus its capacity rounded up to 32 bytes; the depth maps are the Z planes of the two
    // planar regions. The node sets the capacities when the context starts streaming; the processor writes
    // the rest per sample. Not ready until the processor has written a sample.
    class DataBuffer : public NodeServer::DataBuffer
    {
    public:
        DataBuffer() { notReady = true; }

        std::array<MapRecord, mapCount> maps{};
        ROM::AccelerometerData acceleration{0.0F, 0.0F, 0.0F};
        StereoCameraParameters stereoCameraParameters;
        Meta::Metadata metadata;
        std::int32_t coordinateSystemType = 0;
        std::int32_t activeLasers = 0;
    };

    using NodeServer::NodeServer;

    // Called by the data processor on the thread converting a frame, with the node's data-buffer lock held;
    // the first two may hand the processor new settings on that same thread.
    // A one-byte configuration id carried by a dual-frequency frame.
    virtual void applyOnTheFlyConfiguration(std::uint8_t id) = 0;
    // The configuration section that a frame's metadata reports.
    virtual void selectConfigurationBySectionUID(std::uint16_t uid) = 0;
    virtual void updateSensorValues(const SensorValueArray& values) = 0;
    virtual void setImuFwVersion(std::uint8_t version) = 0;
    virtual void setImuLedsColor(std::vector<std::uint32_t> colors) = 0;
    virtual void updateButtons(std::vector<Meta::ButtonData> buttons, std::int64_t timeOfArrival) = 0;
};

} // namespace Kestravion::Core
