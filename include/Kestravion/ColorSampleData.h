// Kestravion::Color::SampleData: the handle on the data of one colour sample.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion {

class Interface;

namespace Color {
class SampleData : public KVR::Handle<SampleData>
{
public:
    SampleData() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Color::SampleData.
    SampleData(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;

    // In client mode every getter here is a request to the server, as those of Depth::SampleData are
    // (DepthSampleData.h gives their cost): a handler calls each once, or takes
    // ColorNode::NewSampleReceivedData, whose record carries the fields themselves.
    //
    // Both refer to the node's output buffers in shared memory, which the node reuses once the handlers of
    // this sample's event have returned. The colour map is YUYV (2 bytes a pixel) for a YUY2 configuration
    // and B, G, R (3 bytes a pixel) for MJPEG, rows from the top (ColorNode.h).
    Pointer<unsigned char> getColorMap();
    Pointer<unsigned char> getCompressedData();
    Configuration getCaptureConfiguration();
    // Microseconds, as unsigned long long, the value type of the time properties (std::uint64_t may be
    // another type of the same width).
    unsigned long long getTimeOfCapture();
    unsigned long long getTimeOfArrival();
    std::int32_t getDroppedSampleCount();
    // -1 when the node keeps no count for the calling context.
    std::int32_t getCumulativeDroppedSampleCount();
};
} // namespace Color

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Color::SampleData> : KVR::HandleHash<Kestravion::Color::SampleData>
{};
