// Kestravion::AudioNodeEvents: the sample events of an audio node and their records.
#pragma once

#include <Kestravion/AudioSampleData.h>
#include <Kestravion/Event.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion {

class AudioNode;

// AudioNode derives from this, so these read AudioNode::NewSampleReceivedData and so on. Default records
// hold unset references and zeros.
struct AudioNodeEvents
{
    // A sample as references into the receiving context's shared-memory buffers.
    struct NewSampleReceivedData
    {
        Pointer<unsigned char> audioData;
        AudioNodeValues::Configuration captureConfiguration;
        std::uint64_t timeOfCapture = 0;
        std::uint64_t timeOfArrival = 0;
        std::int32_t droppedSampleCount = 0;
        std::int32_t cumulativeDroppedSampleCount = 0;
    };

    // A sample as one sample data object.
    struct NewSampleReceived2Data
    {
        Audio::SampleData sampleData;
    };

    class NewSampleReceivedEvent : public Event<AudioNode, NewSampleReceivedData>
    {
    public:
        static constexpr std::int32_t eventID = 58638239;
        using Event::Event;
        ~NewSampleReceivedEvent() override;
    };

    class NewSampleReceived2Event : public Event<AudioNode, NewSampleReceived2Data>
    {
    public:
        static constexpr std::int32_t eventID = 1811625764;
        using Event::Event;
        ~NewSampleReceived2Event() override;
    };
};

} // namespace Kestravion
