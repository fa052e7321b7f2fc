// The table of the public object classes: type names, type ids, base classes and type masks.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/Type.h>
#include <Kestravion/UnsupportedNode.h>

#include <cstdint>

namespace Kestravion {

// The type id of each public class: it travels with every object reference and names the class's bit in
// every type mask. Ids 3-13, 19-21, 24 and 27 name no class.
template <typename Handle>
inline constexpr std::int32_t typeIDOf = -1;
template <>
inline constexpr std::int32_t typeIDOf<Interface> = 0;
template <>
inline constexpr std::int32_t typeIDOf<AudioNode> = 1;
template <>
inline constexpr std::int32_t typeIDOf<ColorNode> = 2;
template <>
inline constexpr std::int32_t typeIDOf<DepthNode> = 14;
template <>
inline constexpr std::int32_t typeIDOf<UnsupportedNode> = 15;
template <>
inline constexpr std::int32_t typeIDOf<Context> = 16;
template <>
inline constexpr std::int32_t typeIDOf<Device> = 17;
template <>
inline constexpr std::int32_t typeIDOf<Node> = 18;
template <>
inline constexpr std::int32_t typeIDOf<Depth::SampleData> = 22;
template <>
inline constexpr std::int32_t typeIDOf<Depth::IMUData> = 23;
template <>
inline constexpr std::int32_t typeIDOf<Color::SampleData> = 25;
template <>
inline constexpr std::int32_t typeIDOf<Audio::SampleData> = 26;
template <>
inline constexpr std::int32_t typeIDOf<Depth::ButtonEventData> = 28;

struct ClassRecord
{
    std::int32_t typeID;
    const char* name;
    // The type id of the base class; -1 for Interface, the root.
    std::int32_t baseTypeID;
    // The class's type(), which builds and publishes its descriptor on first use.
    Type (*type)();
};

inline constexpr ClassRecord classTable[] = {
        {typeIDOf<Interface>, "Kestravion.Interface", -1, &Interface::type},
        {typeIDOf<AudioNode>, "Kestravion.AudioNode", typeIDOf<Node>, &AudioNode::type},
        {typeIDOf<ColorNode>, "Kestravion.ColorNode", typeIDOf<Node>, &ColorNode::type},
        {typeIDOf<DepthNode>, "Kestravion.DepthNode", typeIDOf<Node>, &DepthNode::type},
        {typeIDOf<UnsupportedNode>, "Kestravion.UnsupportedNode", typeIDOf<Node>, &UnsupportedNode::type},
        {typeIDOf<Context>, "Kestravion.Context", typeIDOf<Interface>, &Context::type},
        {typeIDOf<Device>, "Kestravion.Device", typeIDOf<Interface>, &Device::type},
        {typeIDOf<Node>, "Kestravion.Node", typeIDOf<Interface>, &Node::type},
        {typeIDOf<Depth::SampleData>, "Kestravion.Depth.SampleData", typeIDOf<Interface>,
         &Depth::SampleData::type},
        {typeIDOf<Depth::IMUData>, "Kestravion.Depth.IMUData", typeIDOf<Interface>, &Depth::IMUData::type},
        {typeIDOf<Color::SampleData>, "Kestravion.Color.SampleData", typeIDOf<Interface>,
         &Color::SampleData::type},
        {typeIDOf<Audio::SampleData>, "Kestravion.Audio.SampleData", typeIDOf<Interface>,
         &Audio::SampleData::type},
        {typeIDOf<Depth::ButtonEventData>, "Kestravion.Depth.ButtonEventData", typeIDOf<Interface>,
         &Depth::ButtonEventData::type},
};

// The record of a type id, or null when the id names no class.
constexpr const ClassRecord* findClass(std::int32_t typeID)
{
    for (const ClassRecord& record : classTable) {
        if (record.typeID == typeID)
            return &record;
    }
    return nullptr;
}

// The bit of the class and the bits of all its bases.
constexpr std::uint64_t typeMaskOf(std::int32_t typeID)
{
    std::uint64_t mask = 0;
    for (const ClassRecord* record = findClass(typeID); record; record = findClass(record->baseTypeID))
        mask |= std::uint64_t{1} << record->typeID;
    return mask;
}

} // namespace Kestravion
