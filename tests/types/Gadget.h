// Gadget: a class of the tests with a property of every value type of the library, and its
// implementation object.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Enumerations.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Type.h>
#include <Kestravion/Values.h>

#include "types/Widget.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace Kestravion::Test {

// Every value type a property can hold, in the order of Gadget's writable properties.
using PropertyValueTypes =
        std::tuple<bool, int, unsigned int, unsigned long long, float, ExposureAuto, CoordinateSystemType,
                   Depth::ImuDataType, Depth::ButtonID, Device::Model, Device::Capabilities,
                   Audio::Configuration, AudioNode::Configuration, Color::Configuration,
                   ColorNode::Configuration, Depth::Configuration, DepthNode::Configuration,
                   Depth::Acceleration, StereoCameraParameters, Depth::IMUData, Pointer<unsigned char>,
                   Pointer<short>, Pointer<float>, Pointer<Vertex>, Pointer<FPVertex>, Pointer<UV>,
                   std::string, std::vector<unsigned int>, std::vector<float>, std::vector<std::string>,
                   std::vector<AudioNode::Configuration>, std::vector<ColorNode::Configuration>,
                   std::vector<DepthNode::Configuration>, std::vector<Node>, std::vector<Device>>;

class GadgetImpl;

// A Widget with more properties, built like a node class: its own properties first, one writable property
// of every value type and a few read-only ones, then Widget's four properties, declared by Widget. Its
// methods run in a standalone process only; in a client process they raise NotSupportedException.
class Gadget
{
public:
    static constexpr std::int32_t typeID = 41;

    Gadget() = default;
    // Unset from an unset handle; std::bad_cast when the object is not a Gadget.
    explicit Gadget(const Interface& object);

    static Type type();

    // The value of the property of type T.
    template <typename T>
    T get();
    template <typename T>
    void set(T value);
    // The text property's setter.
    void setText(const char* text);
    bool isLocked();

private:
    GadgetImpl& local() const;

    Interface m_object;
};

// The object behind a Gadget: one value of each type, and Widget's fields.
class GadgetImpl : public WidgetImpl
{
public:
    std::int32_t typeID() const override;
    Type getType() const override;

    template <typename T>
    T& value()
    {
        return std::get<T>(values);
    }

    PropertyValueTypes values;
};

} // namespace Kestravion::Test
