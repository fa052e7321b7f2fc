// The field list of every public value record, read by the generic wire-form code.
#pragma once

#include <Kestravion/Values.h>

#include <tuple>

namespace Kestravion {

// ValueFields<T>::members: pointers to T's fields in declaration order, which is also their wire order.
template <typename T>
struct ValueFields;

template <>
struct ValueFields<Vertex>
{
    // Three 16-bit fields, 6 bytes on the wire. The generic code both writes and reads in this
    // order, so reordering a list changes the format although it still compiles.
    static constexpr auto members = std::make_tuple(&Vertex::x, &Vertex::y, &Vertex::z);
};

template <>
struct ValueFields<FPVertex>
{
    // Three 4-byte floats, 12 bytes where Vertex takes 6.
    static constexpr auto members = std::make_tuple(&FPVertex::x, &FPVertex::y, &FPVertex::z);
};

template <>
struct ValueFields<UV>
{
    static constexpr auto members = std::make_tuple(&UV::u, &UV::v);
};

template <>
struct ValueFields<Point2D>
{
    static constexpr auto members = std::make_tuple(&Point2D::x, &Point2D::y);
};

template <>
struct ValueFields<Extended2DPoint>
{
    // The nested point is written through its own list, so the record takes 8 + 2 = 10 bytes,
    // whatever padding it has in memory.
    static constexpr auto members = std::make_tuple(&Extended2DPoint::point, &Extended2DPoint::depth);
};

template <>
struct ValueFields<FPExtended2DPoint>
{
    // The depth is a float here, which makes 8 + 4 = 12 bytes.
    static constexpr auto members = std::make_tuple(&FPExtended2DPoint::point, &FPExtended2DPoint::depth);
};

template <>
struct ValueFields<IntrinsicParameters>
{
    using T = IntrinsicParameters;
    // Eleven fields of 4 bytes each, 44 in all.
    static constexpr auto members = std::make_tuple(&T::width, &T::height, &T::fx, &T::fy, &T::cx, &T::cy,
                                                    &T::k1, &T::k2, &T::k3, &T::p1, &T::p2);
};

template <>
struct ValueFields<ExtrinsicParameters>
{
    using T = ExtrinsicParameters;
    // Twelve floats, 48 bytes: the r fields row by row, then the t fields.
    static constexpr auto members = std::make_tuple(&T::r11, &T::r12, &T::r13, &T::r21, &T::r22, &T::r23,
                                                    &T::r31, &T::r32, &T::r33, &T::t1, &T::t2, &T::t3);
};

template <>
struct ValueFields<StereoCameraParameters>
{
    using T = StereoCameraParameters;
    // Nested records go out one after the other: 44 + 44 + 48 = 136 bytes.
    static constexpr auto members = std::make_tuple(&T::depthIntrinsics, &T::colorIntrinsics, &T::extrinsics);
};

template <>
struct ValueFields<Version>
{
    // Leaving a field out of a list raises no error: it would not be sent, and the reader would
    // keep the default value.
    static constexpr auto members =
            std::make_tuple(&Version::major, &Version::minor, &Version::patch, &Version::build);
};

// The sample-side and node-side twins share one list each.
template <typename T>
struct AudioConfigurationFields
{
    // A template over T because the twins are unrelated types that merely have the same field
    // names. Three int32 fields make 12 bytes.
    static constexpr auto members = std::make_tuple(&T::channels, &T::bitsPerSample, &T::sampleRate);
};

template <typename T>
struct ColorConfigurationFields
{
    // The enumerations travel as int32 like the frame rate, so this is 4 x 4 = 16 bytes.
    static constexpr auto members =
            std::make_tuple(&T::frameFormat, &T::framerate, &T::powerLineFrequency, &T::compression);
};

template <typename T>
struct DepthConfigurationFields
{
    // Three 4-byte fields and then the one-byte saturation flag, with no padding after it.
    static constexpr auto members = std::make_tuple(&T::frameFormat, &T::framerate, &T::mode, &T::saturation);
};

template <typename T>
struct AccelerationFields
{
    static constexpr auto members = std::make_tuple(&T::x, &T::y, &T::z);
};

// The specialisation inherits members from the shared list, so a field added there reaches both
// twins and must exist in both.
template <>
struct ValueFields<Audio::Configuration> : AudioConfigurationFields<Audio::Configuration>
{};

template <>
struct ValueFields<AudioNodeValues::Configuration> : AudioConfigurationFields<AudioNodeValues::Configuration>
{};

template <>
struct ValueFields<Color::Configuration> : ColorConfigurationFields<Color::Configuration>
{};

template <>
struct ValueFields<ColorNodeValues::Configuration> : ColorConfigurationFields<ColorNodeValues::Configuration>
{};

template <>
struct ValueFields<Depth::Configuration> : DepthConfigurationFields<Depth::Configuration>
{};

template <>
struct ValueFields<DepthNodeValues::Configuration> : DepthConfigurationFields<DepthNodeValues::Configuration>
{};

template <>
struct ValueFields<Depth::Acceleration> : AccelerationFields<Depth::Acceleration>
{};

template <>
struct ValueFields<DepthNodeValues::Acceleration> : AccelerationFields<DepthNodeValues::Acceleration>
{};

} // namespace Kestravion
