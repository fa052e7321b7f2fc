// The public value records: points, calibration, versions, stream configurations and accelerations.
#pragma once

#include <Kestravion/Enumerations.h>

#include <cstdint>

namespace Kestravion {

// Plain records copied by value everywhere. The default constructor sets every field to zero (and the
// enumerations to their value 0); the other constructor takes every field in declaration order. Equality
// compares every field: integers exactly, floats with ==, so 0.0 equals -0.0 and a NaN field makes two
// values unequal even when their bits match. Vertex, FPVertex and UV are also the element layouts of the
// frame buffers in shared memory.

// A point of the integer vertex map, in the units of the integer depth map.
struct Vertex
{
    Vertex();
    Vertex(std::int16_t x, std::int16_t y, std::int16_t z);
    bool operator==(const Vertex& other) const;
    bool operator!=(const Vertex& other) const;

    std::int16_t x;
    std::int16_t y;
    std::int16_t z;
};

// A point of the floating-point vertex map.
struct FPVertex
{
    FPVertex();
    FPVertex(float x, float y, float z);
    bool operator==(const FPVertex& other) const;
    bool operator!=(const FPVertex& other) const;

    float x;
    float y;
    float z;
};

// Where a depth pixel lies in the colour image.
struct UV
{
    UV();
    UV(float u, float v);
    bool operator==(const UV& other) const;
    bool operator!=(const UV& other) const;

    float u;
    float v;
};

// A position in an image.
struct Point2D
{
    Point2D();
    Point2D(float x, float y);
    bool operator==(const Point2D& other) const;
    bool operator!=(const Point2D& other) const;

    float x;
    float y;
};

// An image position with its value from the integer depth map.
struct Extended2DPoint
{
    Extended2DPoint();
    Extended2DPoint(Point2D point, std::int16_t depth);
    bool operator==(const Extended2DPoint& other) const;
    bool operator!=(const Extended2DPoint& other) const;

    Point2D point;
    std::int16_t depth;
};

// An image position with its value from the floating-point depth map.
struct FPExtended2DPoint
{
    FPExtended2DPoint();
    FPExtended2DPoint(Point2D point, float depth);
    bool operator==(const FPExtended2DPoint& other) const;
    bool operator!=(const FPExtended2DPoint& other) const;

    Point2D point;
    float depth;
};

// One camera: image size in pixels, focal lengths, principal point, radial (k1-k3) and tangential (p1, p2)
// distortion.
struct IntrinsicParameters
{
    IntrinsicParameters();
    IntrinsicParameters(std::int32_t width, std::int32_t height, float fx, float fy, float cx, float cy,
                        float k1, float k2, float k3, float p1, float p2);
    bool operator==(const IntrinsicParameters& other) const;
    bool operator!=(const IntrinsicParameters& other) const;

    std::int32_t width;
    std::int32_t height;
    float fx;
    float fy;
    float cx;
    float cy;
    float k1;
    float k2;
    float k3;
    float p1;
    float p2;
};

// The rotation (row by row) and translation from the depth camera to the colour camera.
struct ExtrinsicParameters
{
    ExtrinsicParameters();
    ExtrinsicParameters(float r11, float r12, float r13, float r21, float r22, float r23, float r31,
                        float r32, float r33, float t1, float t2, float t3);
    bool operator==(const ExtrinsicParameters& other) const;
    bool operator!=(const ExtrinsicParameters& other) const;

    float r11;
    float r12;
    float r13;
    float r21;
    float r22;
    float r23;
    float r31;
    float r32;
    float r33;
    float t1;
    float t2;
    float t3;
};

// The calibration of a depth and colour camera pair.
struct StereoCameraParameters
{
    StereoCameraParameters();
    StereoCameraParameters(IntrinsicParameters depthIntrinsics, IntrinsicParameters colorIntrinsics,
                           ExtrinsicParameters extrinsics);
    bool operator==(const StereoCameraParameters& other) const;
    bool operator!=(const StereoCameraParameters& other) const;

    IntrinsicParameters depthIntrinsics;
    IntrinsicParameters colorIntrinsics;
    ExtrinsicParameters extrinsics;
};

struct Version
{
    Version();
    Version(std::int32_t major, std::int32_t minor, std::int32_t patch, std::int32_t build);
    bool operator==(const Version& other) const;
    bool operator!=(const Version& other) const;

    std::int32_t major;
    std::int32_t minor;
    std::int32_t patch;
    std::int32_t build;
};

// The capture configurations of samples. The node configurations below have the same fields but are
// types of their own; code that needs one from the other copies field by field.

namespace Audio {

struct Configuration
{
    Configuration();
    Configuration(std::int32_t channels, std::int32_t bitsPerSample, std::int32_t sampleRate);
    bool operator==(const Configuration& other) const;
    bool operator!=(const Configuration& other) const;

    std::int32_t channels;
    std::int32_t bitsPerSample;
    std::int32_t sampleRate;
};

} // namespace Audio

namespace Color {

struct Configuration
{
    Configuration();
    Configuration(FrameFormat frameFormat, std::int32_t framerate, PowerLineFrequency powerLineFrequency,
                  CompressionType compression);
    bool operator==(const Configuration& other) const;
    bool operator!=(const Configuration& other) const;

    FrameFormat frameFormat;
    std::int32_t framerate;
    PowerLineFrequency powerLineFrequency;
    CompressionType compression;
};

} // namespace Color

namespace Depth {

struct Configuration
{
    Configuration();
    Configuration(FrameFormat frameFormat, std::int32_t framerate, CameraMode mode, bool saturation);
    bool operator==(const Configuration& other) const;
    bool operator!=(const Configuration& other) const;

    FrameFormat frameFormat;
    std::int32_t framerate;
    CameraMode mode;
    bool saturation;
};

// The acceleration property of a depth sample.
struct Acceleration
{
    Acceleration();
    Acceleration(float x, float y, float z);
    bool operator==(const Acceleration& other) const;
    bool operator!=(const Acceleration& other) const;

    float x;
    float y;
    float z;
};

} // namespace Depth

// The records of the node handles: AudioNode, ColorNode and DepthNode derive from these, so they read
// AudioNode::Configuration, DepthNode::Acceleration and so on. A node reports and accepts these.

struct AudioNodeValues
{
    struct Configuration
    {
        Configuration();
        Configuration(std::int32_t channels, std::int32_t bitsPerSample, std::int32_t sampleRate);
        bool operator==(const Configuration& other) const;
        bool operator!=(const Configuration& other) const;

        std::int32_t channels;
        std::int32_t bitsPerSample;
        std::int32_t sampleRate;
    };
};

struct ColorNodeValues
{
    struct Configuration
    {
        Configuration();
        Configuration(FrameFormat frameFormat, std::int32_t framerate, PowerLineFrequency powerLineFrequency,
                      CompressionType compression);
        bool operator==(const Configuration& other) const;
        bool operator!=(const Configuration& other) const;

        FrameFormat frameFormat;
        std::int32_t framerate;
        PowerLineFrequency powerLineFrequency;
        CompressionType compression;
    };
};

struct DepthNodeValues : DepthNodeEnumerations
{
    struct Configuration
    {
        Configuration();
        Configuration(FrameFormat frameFormat, std::int32_t framerate, CameraMode mode, bool saturation);
        bool operator==(const Configuration& other) const;
        bool operator!=(const Configuration& other) const;

        FrameFormat frameFormat;
        std::int32_t framerate;
        CameraMode mode;
        bool saturation;
    };

    // The acceleration carried in the depth node's new-sample event data.
    struct Acceleration
    {
        Acceleration();
        Acceleration(float x, float y, float z);
        bool operator==(const Acceleration& other) const;
        bool operator!=(const Acceleration& other) const;

        float x;
        float y;
        float z;
    };
};

} // namespace Kestravion
