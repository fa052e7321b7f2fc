// Kestravion::DepthNodeEvents: the sample and button events of a depth node and their records.
#pragma once

#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Event.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion {

class DepthNode;

// DepthNode derives from this, so these read DepthNode::NewSampleReceivedData and so on. Default records
// hold unset references and zeros.
struct DepthNodeEvents
{
    // A sample as references into the receiving context's shared-memory buffers; a map the context did
    // not enable is an unset Pointer. Units, invalid pixels and the UV map's convention: DepthNode.h; the
    // stereo parameters come in the node's coordinate system (ProjectionHelper.h).
    struct NewSampleReceivedData
    {
        Pointer<short> confidenceMap;
        Pointer<short> phaseMap;
        Pointer<short> depthMap;
        Pointer<float> depthMapFloatingPoint;
        Pointer<Vertex> vertices;
        Pointer<FPVertex> verticesFloatingPoint;
        Pointer<UV> uvMap;
        DepthNodeValues::Acceleration acceleration;
        StereoCameraParameters stereoCameraParameters;
        DepthNodeValues::Configuration captureConfiguration;
        std::uint64_t timeOfCapture = 0;
        std::uint64_t timeOfArrival = 0;
        std::int32_t droppedSampleCount = 0;
        std::int32_t cumulativeDroppedSampleCount = 0;
    };

    // A sample as one sample data object, whose getters each ask the server in client mode
    // (DepthSampleData.h): where a handler reads many of them, the record above costs less.
    struct NewSampleReceived2Data
    {
        Depth::SampleData sampleData;
    };

    // The button and its time of arrival.
    struct ButtonPressedData
    {
        Depth::ButtonEventData buttonEventData;
    };

    struct ButtonReleasedData
    {
        Depth::ButtonEventData buttonEventData;
    };

    class NewSampleReceivedEvent : public Event<DepthNode, NewSampleReceivedData>
    {
    public:
        static constexpr std::int32_t eventID = 1100777822;
        using Event::Event;
        ~NewSampleReceivedEvent() override;
    };

    class NewSampleReceived2Event : public Event<DepthNode, NewSampleReceived2Data>
    {
    public:
        static constexpr std::int32_t eventID = 123348788;
        using Event::Event;
        ~NewSampleReceived2Event() override;
    };

    class ButtonPressedEvent : public Event<DepthNode, ButtonPressedData>
    {
    public:
        static constexpr std::int32_t eventID = 2094150127;
        using Event::Event;
        ~ButtonPressedEvent() override;

        // The member function takes the record's handle: object->method(sender, data.buttonEventData).
        template <typename T>
        using MethodHandler = HandleMethodHandler<DepthNode, ButtonPressedData, Depth::ButtonEventData,
                                                  &ButtonPressedData::buttonEventData, T>;
    };

    class ButtonReleasedEvent : public Event<DepthNode, ButtonReleasedData>
    {
    public:
        static constexpr std::int32_t eventID = 851730627;
        using Event::Event;
        ~ButtonReleasedEvent() override;

        // The member function takes the record's handle: object->method(sender, data.buttonEventData).
        template <typename T>
        using MethodHandler = HandleMethodHandler<DepthNode, ButtonReleasedData, Depth::ButtonEventData,
                                                  &ButtonReleasedData::buttonEventData, T>;
    };
};

} // namespace Kestravion
