// Two distinct sample values of every property value type, and a comparison that suits each of them.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Property.h>
#include <Kestravion/Values.h>

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace Kestravion::Test {

// The counted objects that values of the handle types refer to.
struct SampleObjects
{
    // The two entries of each array must compare unequal, or samples 0 and 1 of that type would be
    // the same value.
    std::array<Depth::IMUData, 2> imuData;
    std::array<Node, 2> nodes;
    std::array<Device, 2> devices;
};

// Tells frame-buffer references from the other value types, for which sample() and sameValue()
// need separate branches.
template <typename T>
struct IsPointer : std::false_type
{};
template <typename E>
struct IsPointer<Pointer<E>> : std::true_type
{};

// Sample `which` (0 or 1) of type T; the two differ.
template <typename T>
T sample(const SampleObjects& objects, int which)
{
    // Has to precede the arithmetic branch, which also accepts bool and would turn both 7 and
    // 4000000000 into true.
    if constexpr (std::same_as<T, bool>) {
        return which == 1;
    } else if constexpr (std::is_arithmetic_v<T>) {
        // The large value fills the upper half of an unsigned 32-bit integer. Narrower or signed
        // types wrap it, to -294967296 for a 32-bit int and 10240 for a 16-bit short, which still
        // differs from 7.
        return static_cast<T>(which == 0 ? 7 : 4000000000u);
    } else if constexpr (std::is_enum_v<T>) {
        // Gives the values 1 and 2, so neither sample equals a zero-initialised enum.
        return static_cast<T>(which + 1);
    } else if constexpr (std::same_as<T, Audio::Configuration> || std::same_as<T, AudioNode::Configuration>) {
        return which == 0 ? T(1, 16, 16000) : T(2, 24, 48000);
    } else if constexpr (std::same_as<T, Color::Configuration> || std::same_as<T, ColorNode::Configuration>) {
        return which == 0 ? T(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2)
                          : T(FRAME_FORMAT_WXGA_H, 15, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG);
    } else if constexpr (std::same_as<T, Depth::Configuration> || std::same_as<T, DepthNode::Configuration>) {
        // The type of `mode` is taken from T because one branch serves two configuration types.
        return which == 0 ? T(FRAME_FORMAT_QVGA, 25, decltype(T::mode)(0), false)
                          : T(FRAME_FORMAT_VGA, 50, decltype(T::mode)(1), true);
    } else if constexpr (std::same_as<T, Depth::Acceleration>) {
        return which == 0 ? T(0.0f, -9.81f, 0.5f) : T(1.0f, 2.0f, 3.0f);
    } else if constexpr (std::same_as<T, StereoCameraParameters>) {
        StereoCameraParameters parameters;
        parameters.depthIntrinsics.width = 320 * (which + 1);
        parameters.extrinsics.t3 = 0.25f * static_cast<float>(which);
        return parameters;
    } else if constexpr (std::same_as<T, Depth::IMUData>) {
        return objects.imuData[which];
    } else if constexpr (IsPointer<T>::value) {
        // Sample 0 is built from 100, 0, 0, 16, 4096 and sample 1 from 101, 1, 64, 32, 4096.
        return T(100 + which, which, 64 * which, 16 * (which + 1), 4096);
    } else if constexpr (std::same_as<T, std::string>) {
        return which == 0 ? "first" : "second value";
    } else if constexpr (std::same_as<T, std::vector<Node>>) {
        // Needs a branch of its own because the general list branch would ask for sample<Node>,
        // and no branch makes a single Node.
        return which == 0 ? T{objects.nodes[0], objects.nodes[1]} : T{objects.nodes[1]};
    } else if constexpr (std::same_as<T, std::vector<Device>>) {
        return which == 0 ? T{objects.devices[0], objects.devices[1]} : T{objects.devices[1]};
    } else {
        using Element = typename T::value_type;
        // Lists are built from samples of their elements, two for sample 0 and one for sample 1,
        // so they differ in length and in first element. A type that no branch covers and that has
        // no value_type does not compile.
        return which == 0 ? T{sample<Element>(objects, 0), sample<Element>(objects, 1)}
                          : T{sample<Element>(objects, 1)};
    }
}

// Equality as each type has it; a frame-buffer reference by what it names.
template <typename T>
bool sameValue(const T& a, const T& b)
{
    // Only the name and the size count; the referenced memory is not read.
    if constexpr (IsPointer<T>::value) {
        return a.name() == b.name() && a.size() == b.size();
    } else if constexpr (PropertyValue::List<T>) {
        // Comparing the sizes first keeps b[index] in range below.
        if (a.size() != b.size())
            return false;
        for (std::size_t index = 0; index < a.size(); ++index) {
            // Recursion gives each element the comparison of its own type, so lists of
            // frame-buffer references work too.
            if (!sameValue(a[index], b[index]))
                return false;
        }
        return true;
    } else {
        return a == b;
    }
}

} // namespace Kestravion::Test
