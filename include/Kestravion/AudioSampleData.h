// Kestravion::Audio::SampleData: the handle on the data of one audio sample.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion {

class Interface;

namespace Audio {
class SampleData : public KVR::Handle<SampleData>
{
public:
    SampleData() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Audio::SampleData.
    SampleData(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;

    // In client mode every getter here is a request to the server, as those of Depth::SampleData are
    // (DepthSampleData.h gives their cost): a handler calls each once, or takes
    // AudioNode::NewSampleReceivedData, whose record carries the fields themselves.
    //
    // The node's processed buffer in shared memory, reused once the handlers of this sample's event have
    // returned; never empty for a delivered sample.
    Pointer<unsigned char> getAudioData();
    Configuration getCaptureConfiguration();
    // Microseconds, as unsigned long long, the value type of the time properties (std::uint64_t may be
    // another type of the same width).
    unsigned long long getTimeOfCapture();
    unsigned long long getTimeOfArrival();
    // -1 when the node keeps no count for the calling context.
    std::int32_t getDroppedSampleCount();
    std::int32_t getCumulativeDroppedSampleCount();
};
} // namespace Audio

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Audio::SampleData> : KVR::HandleHash<Kestravion::Audio::SampleData>
{};
