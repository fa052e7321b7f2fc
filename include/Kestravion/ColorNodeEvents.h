// Kestravion::ColorNodeEvents: the sample events of a colour node and their records.
#pragma once

#include <Kestravion/ColorSampleData.h>
#include <Kestravion/Event.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion {

class ColorNode;

// ColorNode derives from this, so these read ColorNode::NewSampleReceivedData and so on. Default records
// hold unset references and zeros.
struct ColorNodeEvents
{
    // A sample as references into the receiving context's shared-memory buffers: the decoded frame (YUYV,
    // 2 bytes a pixel, for YUY2; B, G, R, 3 bytes a pixel, for MJPEG: ColorNode.h) and the frame as the
    // camera sent it, each unset when the context did not ask for it.
    struct NewSampleReceivedData
    {
        Pointer<unsigned char> colorMap;
        Pointer<unsigned char> compressedData;
        ColorNodeValues::Configuration captureConfiguration;
        std::uint64_t timeOfCapture = 0;
        std::uint64_t timeOfArrival = 0;
        std::int32_t droppedSampleCount = 0;
        std::int32_t cumulativeDroppedSampleCount = 0;
    };

    // A sample as one sample data object.
    struct NewSampleReceived2Data
    {
        Color::SampleData sampleData;
    };

    class NewSampleReceivedEvent : public Event<ColorNode, NewSampleReceivedData>
    {
    public:
        static constexpr std::int32_t eventID = 978122521;
        using Event::Event;
        ~NewSampleReceivedEvent() override;
    };

    class NewSampleReceived2Event : public Event<ColorNode, NewSampleReceived2Data>
    {
    public:
        static constexpr std::int32_t eventID = 1863918457;
        using Event::Event;
        ~NewSampleReceived2Event() override;
    };
};

} // namespace Kestravion
