// Kestravion::Depth::SampleData: the handle on the data of one depth sample.
#pragma once

#include <Kestravion/DepthIMUData.h>
#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/String.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion {

class Interface;

namespace Depth {
class SampleData : public KVR::Handle<SampleData>
{
public:
    SampleData() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Depth::SampleData.
    SampleData(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;

    // In client mode every getter here is a request to the server and its answer: about 0.05 to 0.1 ms each
    // on the emulated KV150 (0.15 to 0.25 ms for getDepthMap, getStereoCameraParameters and getTimeOfCapture
    // together), against about 5 us for the three in standalone mode. A handler calls each getter once and
    // keeps what it returns, or takes DepthNode::NewSampleReceivedData, whose record carries the fields
    // themselves (DepthNodeEvents.h).
    //
    // The maps refer to the node's output buffers in shared memory, which the node fills with later frames
    // once the handlers of this sample's event have returned: copy what must outlive the handler. A map the
    // context did not switch on is an empty Pointer. Units, invalid pixels and the UV map's convention:
    // DepthNode.h.
    Pointer<short> getConfidenceMap();
    Pointer<short> getPhaseMap();
    Pointer<short> getDepthMap();
    Pointer<float> getDepthMapFloatingPoint();
    Pointer<Vertex> getVertices();
    Pointer<FPVertex> getVerticesFloatingPoint();
    Pointer<UV> getUvMap();
    Acceleration getAcceleration();
    StereoCameraParameters getStereoCameraParameters();
    Configuration getCaptureConfiguration();
    KVR::String _p_getCaptureConfigurationName();
    std::string getCaptureConfigurationName() { return KVR::toStdString(_p_getCaptureConfigurationName()); }
    // Microseconds, as unsigned long long, the value type of the time properties (std::uint64_t may be
    // another type of the same width); their clock and origin: DepthNode.h.
    unsigned long long getTimeOfCapture();
    unsigned long long getTimeOfArrival();
    std::int32_t getDroppedSampleCount();
    // -1 when the node keeps no count for the calling context.
    std::int32_t getCumulativeDroppedSampleCount();
    IMUData getImuData();
    KVR::Vector<unsigned int> _p_getExposureHistogram();
    std::vector<unsigned int> getExposureHistogram() { return _p_getExposureHistogram().unmarshal(); }
    CoordinateSystemType getCoordinateSystemType();
    std::uint32_t getActiveLasers();
};
} // namespace Depth

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Depth::SampleData> : KVR::HandleHash<Kestravion::Depth::SampleData>
{};
