// The public value records: zeroing and field constructors, and their member-wise equality.
#include <Kestravion/Values.h>

namespace Kestravion {

// Default values are zero: callers such as the stereo-parameter getters start from a default record and
// fill in what they know, so nothing may be left undefined.

Vertex::Vertex()
    : x(0)
    , y(0)
    , z(0)
{}

// In x(x) the outer name is the field and the inner one the parameter. The other field
// constructors here work the same way.
Vertex::Vertex(std::int16_t x, std::int16_t y, std::int16_t z)
    : x(x)
    , y(y)
    , z(z)
{}

// The defaulted comparison goes through the fields in declaration order, so a field added to the
// record is compared without a change here.
bool Vertex::operator==(const Vertex& other) const = default;

// A defaulted != is the negation of ==, so the two cannot disagree.
bool Vertex::operator!=(const Vertex& other) const = default;

FPVertex::FPVertex()
    : x(0.0f)
    , y(0.0f)
    , z(0.0f)
{}

FPVertex::FPVertex(float x, float y, float z)
    : x(x)
    , y(y)
    , z(z)
{}

// Floats are compared exactly, with no tolerance: 0.0f equals -0.0f, and a record that holds a NaN
// is not equal even to itself.
bool FPVertex::operator==(const FPVertex& other) const = default;

bool FPVertex::operator!=(const FPVertex& other) const = default;

// Equal to UV(0.0f, 0.0f), so a comparison cannot tell a record nobody filled in from one that was
// set to zero.
UV::UV()
    : u(0.0f)
    , v(0.0f)
{}

UV::UV(float u, float v)
    : u(u)
    , v(v)
{}

bool UV::operator==(const UV& other) const = default;

bool UV::operator!=(const UV& other) const = default;

Point2D::Point2D()
    : x(0.0f)
    , y(0.0f)
{}

Point2D::Point2D(float x, float y)
    : x(x)
    , y(y)
{}

bool Point2D::operator==(const Point2D& other) const = default;

bool Point2D::operator!=(const Point2D& other) const = default;

// point() runs Point2D's default constructor, so the nested coordinates are zero too.
Extended2DPoint::Extended2DPoint()
    : point()
    , depth(0)
{}

// The depth is a 16-bit integer; a fractional argument loses its fraction on conversion.
Extended2DPoint::Extended2DPoint(Point2D point, std::int16_t depth)
    : point(point)
    , depth(depth)
{}

// Compares the points with Point2D's own ==, which is exact on floats, and then the depths.
bool Extended2DPoint::operator==(const Extended2DPoint& other) const = default;

bool Extended2DPoint::operator!=(const Extended2DPoint& other) const = default;

FPExtended2DPoint::FPExtended2DPoint()
    : point()
    , depth(0.0f)
{}

// Keeps a fractional depth such as 812.5, which Extended2DPoint cannot hold.
FPExtended2DPoint::FPExtended2DPoint(Point2D point, float depth)
    : point(point)
    , depth(depth)
{}

bool FPExtended2DPoint::operator==(const FPExtended2DPoint& other) const = default;

bool FPExtended2DPoint::operator!=(const FPExtended2DPoint& other) const = default;

IntrinsicParameters::IntrinsicParameters()
    : width(0)
    , height(0)
    , fx(0.0f)
    , fy(0.0f)
    , cx(0.0f)
    , cy(0.0f)
    , k1(0.0f)
    , k2(0.0f)
    , k3(0.0f)
    , p1(0.0f)
    , p2(0.0f)
{}

// Nine floats stand in a row, so the compiler does not notice two swapped arguments. The order is
// the same as in ValueFields.
IntrinsicParameters::IntrinsicParameters(std::int32_t width, std::int32_t height, float fx, float fy,
                                         float cx, float cy, float k1, float k2, float k3, float p1, float p2)
    : width(width)
    , height(height)
    , fx(fx)
    , fy(fy)
    , cx(cx)
    , cy(cy)
    , k1(k1)
    , k2(k2)
    , k3(k3)
    , p1(p1)
    , p2(p2)
{}

// Two sets of parameters are equal only when all eleven fields match; a float that differs in its
// last bit is enough to make them unequal.
bool IntrinsicParameters::operator==(const IntrinsicParameters& other) const = default;

bool IntrinsicParameters::operator!=(const IntrinsicParameters& other) const = default;

// All twelve fields start at zero, r11, r22 and r33 included, so a caller that needs other values
// there has to set them.
ExtrinsicParameters::ExtrinsicParameters()
    : r11(0.0f)
    , r12(0.0f)
    , r13(0.0f)
    , r21(0.0f)
    , r22(0.0f)
    , r23(0.0f)
    , r31(0.0f)
    , r32(0.0f)
    , r33(0.0f)
    , t1(0.0f)
    , t2(0.0f)
    , t3(0.0f)
{}

// Takes r11, r12, r13 first, then the r2 and r3 rows, and t1 to t3 last. All are floats, so a
// transposed order would compile.
ExtrinsicParameters::ExtrinsicParameters(float r11, float r12, float r13, float r21, float r22, float r23,
                                         float r31, float r32, float r33, float t1, float t2, float t3)
    : r11(r11)
    , r12(r12)
    , r13(r13)
    , r21(r21)
    , r22(r22)
    , r23(r23)
    , r31(r31)
    , r32(r32)
    , r33(r33)
    , t1(t1)
    , t2(t2)
    , t3(t3)
{}

bool ExtrinsicParameters::operator==(const ExtrinsicParameters& other) const = default;

bool ExtrinsicParameters::operator!=(const ExtrinsicParameters& other) const = default;

// Each nested record zeroes itself, which leaves 11 + 11 + 12 = 34 zero fields.
StereoCameraParameters::StereoCameraParameters()
    : depthIntrinsics()
    , colorIntrinsics()
    , extrinsics()
{}

// Depth comes before color. Both parameters have the same type, so swapped arguments would go
// unnoticed by the compiler.
StereoCameraParameters::StereoCameraParameters(IntrinsicParameters depthIntrinsics,
                                               IntrinsicParameters colorIntrinsics,
                                               ExtrinsicParameters extrinsics)
    : depthIntrinsics(depthIntrinsics)
    , colorIntrinsics(colorIntrinsics)
    , extrinsics(extrinsics)
{}

// Compares the nested records with their own ==, so one differing field among the 34, or one NaN,
// makes the whole unequal.
bool StereoCameraParameters::operator==(const StereoCameraParameters& other) const = default;

bool StereoCameraParameters::operator!=(const StereoCameraParameters& other) const = default;

Version::Version()
    : major(0)
    , minor(0)
    , patch(0)
    , build(0)
{}

// sdkVersion() passes 1, 9, 0, 5: major 1, minor 9, patch 0 and build 5.
Version::Version(std::int32_t major, std::int32_t minor, std::int32_t patch, std::int32_t build)
    : major(major)
    , minor(minor)
    , patch(patch)
    , build(build)
{}

bool Version::operator==(const Version& other) const = default;

bool Version::operator!=(const Version& other) const = default;

Audio::Configuration::Configuration()
    : channels(0)
    , bitsPerSample(0)
    , sampleRate(0)
{}

// Three int32 arguments in a row: channels, bits per sample, sample rate, for example 2, 16,
// 44100.
Audio::Configuration::Configuration(std::int32_t channels, std::int32_t bitsPerSample,
                                    std::int32_t sampleRate)
    : channels(channels)
    , bitsPerSample(bitsPerSample)
    , sampleRate(sampleRate)
{}

bool Audio::Configuration::operator==(const Configuration& other) const = default;

bool Audio::Configuration::operator!=(const Configuration& other) const = default;

// A separate type from Audio::Configuration with the same fields. Both use one shared field list
// for the wire, so their fields have to change together.
AudioNodeValues::Configuration::Configuration()
    : channels(0)
    , bitsPerSample(0)
    , sampleRate(0)
{}

AudioNodeValues::Configuration::Configuration(std::int32_t channels, std::int32_t bitsPerSample,
                                              std::int32_t sampleRate)
    : channels(channels)
    , bitsPerSample(bitsPerSample)
    , sampleRate(sampleRate)
{}

bool AudioNodeValues::Configuration::operator==(const Configuration& other) const = default;

bool AudioNodeValues::Configuration::operator!=(const Configuration& other) const = default;

// The casts give the enumeration fields the value 0, whichever enumerator that is, so a default
// record does not stand for a chosen format.
Color::Configuration::Configuration()
    : frameFormat(FrameFormat(0))
    , framerate(0)
    , powerLineFrequency(PowerLineFrequency(0))
    , compression(CompressionType(0))
{}

Color::Configuration::Configuration(FrameFormat frameFormat, std::int32_t framerate,
                                    PowerLineFrequency powerLineFrequency, CompressionType compression)
    : frameFormat(frameFormat)
    , framerate(framerate)
    , powerLineFrequency(powerLineFrequency)
    , compression(compression)
{}

// All four fields count, so two configurations that differ only in compression are unequal.
bool Color::Configuration::operator==(const Configuration& other) const = default;

bool Color::Configuration::operator!=(const Configuration& other) const = default;

ColorNodeValues::Configuration::Configuration()
    : frameFormat(FrameFormat(0))
    , framerate(0)
    , powerLineFrequency(PowerLineFrequency(0))
    , compression(CompressionType(0))
{}

// Same argument order as the sample-side constructor, so a conversion between the twins can pass
// the fields straight through in sequence.
ColorNodeValues::Configuration::Configuration(FrameFormat frameFormat, std::int32_t framerate,
                                              PowerLineFrequency powerLineFrequency,
                                              CompressionType compression)
    : frameFormat(frameFormat)
    , framerate(framerate)
    , powerLineFrequency(powerLineFrequency)
    , compression(compression)
{}

bool ColorNodeValues::Configuration::operator==(const Configuration& other) const = default;

bool ColorNodeValues::Configuration::operator!=(const Configuration& other) const = default;

// The mode is cast to Depth::CameraMode here, while the node-side twin casts to
// DepthNodeValues::CameraMode.
Depth::Configuration::Configuration()
    : frameFormat(FrameFormat(0))
    , framerate(0)
    , mode(Depth::CameraMode(0))
    , saturation(false)
{}

Depth::Configuration::Configuration(FrameFormat frameFormat, std::int32_t framerate, Depth::CameraMode mode,
                                    bool saturation)
    : frameFormat(frameFormat)
    , framerate(framerate)
    , mode(mode)
    , saturation(saturation)
{}

// The saturation flag takes part, so switching it alone makes a configuration different.
bool Depth::Configuration::operator==(const Configuration& other) const = default;

bool Depth::Configuration::operator!=(const Configuration& other) const = default;

DepthNodeValues::Configuration::Configuration()
    : frameFormat(FrameFormat(0))
    , framerate(0)
    , mode(DepthNodeValues::CameraMode(0))
    , saturation(false)
{}

// The frame rate is a plain integer between two enumerations, and saturation comes last, as on the
// wire.
DepthNodeValues::Configuration::Configuration(FrameFormat frameFormat, std::int32_t framerate,
                                              DepthNodeValues::CameraMode mode, bool saturation)
    : frameFormat(frameFormat)
    , framerate(framerate)
    , mode(mode)
    , saturation(saturation)
{}

bool DepthNodeValues::Configuration::operator==(const Configuration& other) const = default;

bool DepthNodeValues::Configuration::operator!=(const Configuration& other) const = default;

Depth::Acceleration::Acceleration()
    : x(0.0f)
    , y(0.0f)
    , z(0.0f)
{}

Depth::Acceleration::Acceleration(float x, float y, float z)
    : x(x)
    , y(y)
    , z(z)
{}

// Exact on each axis: readings of 0.5f and 0.5001f on one axis make the records unequal.
bool Depth::Acceleration::operator==(const Acceleration& other) const = default;

bool Depth::Acceleration::operator!=(const Acceleration& other) const = default;

// Zeroed like its sample-side twin; a default record therefore looks the same as a reading of zero
// on all axes.
DepthNodeValues::Acceleration::Acceleration()
    : x(0.0f)
    , y(0.0f)
    , z(0.0f)
{}

DepthNodeValues::Acceleration::Acceleration(float x, float y, float z)
    : x(x)
    , y(y)
    , z(z)
{}

bool DepthNodeValues::Acceleration::operator==(const Acceleration& other) const = default;

// True as well when a record with a NaN is compared with itself, because == is false there.
bool DepthNodeValues::Acceleration::operator!=(const Acceleration& other) const = default;

} // namespace Kestravion
