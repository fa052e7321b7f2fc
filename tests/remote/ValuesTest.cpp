// Tests of the public value records: zero defaults, exact floating-point equality and the wire form.
#include <Kestravion/Values.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/ValueWire.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace Kestravion {
namespace {

// NaN compares unequal even to itself, so a record holding it must not equal its own copy.
// Equality written as a comparison of bytes would answer true here.
const float nan = std::numeric_limits<float>::quiet_NaN();

// The wire sample for IntrinsicParameters returns this object, while its expected bytes repeat the
// eleven numbers as literals. A number changed here must be changed there and in the stereo sample
// too.
const IntrinsicParameters someIntrinsics(640, 480, 570.5f, 571.25f, 320.0f, 240.0f, 0.1f, -0.2f, 0.03f,
                                         0.001f, -0.002f);
// Zeros and ones repeat here, so two swapped fields could go unseen. That is enough for the
// equality cases, which vary t3 alone; the wire samples use distinctExtrinsics instead.
const ExtrinsicParameters someExtrinsics(1, 0, 0, 0, 1, 0, 0, 0, 1, 25.5f, -0.5f, 1.0f);

TEST(ValuesTest, DefaultsAreZero)
{
    EXPECT_EQ(Version(), Version(0, 0, 0, 0));
    EXPECT_EQ(Vertex(), Vertex(0, 0, 0));
    EXPECT_EQ(Extended2DPoint(), Extended2DPoint(Point2D(0, 0), 0));
    EXPECT_EQ(FPExtended2DPoint(), FPExtended2DPoint(Point2D(0, 0), 0));
    // The default extrinsics are zero throughout, the diagonal included, so a default record is
    // not an identity transform.
    EXPECT_EQ(StereoCameraParameters(),
              StereoCameraParameters(IntrinsicParameters(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                     IntrinsicParameters(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                     ExtrinsicParameters(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
    EXPECT_EQ(AudioNodeValues::Configuration(), AudioNodeValues::Configuration(0, 0, 0));
    EXPECT_EQ(ColorNodeValues::Configuration(),
              ColorNodeValues::Configuration(FRAME_FORMAT_UNKNOWN, 0, POWER_LINE_FREQUENCY_DISABLED,
                                             COMPRESSION_TYPE_YUY2));
    // The default camera mode is close mode, not CAMERA_MODE_UNKNOWN, which travels as -1 in the
    // last test of this file.
    EXPECT_EQ(DepthNodeValues::Configuration(),
              DepthNodeValues::Configuration(FRAME_FORMAT_UNKNOWN, 0, DepthNodeValues::CAMERA_MODE_CLOSE_MODE,
                                             false));
    EXPECT_EQ(Depth::Acceleration(), Depth::Acceleration(0, 0, 0));
}

// Each comparison is wrapped in a closure, so records of unrelated types can share one table and
// one loop.
struct EqualityCase
{
    // Printed when a case fails; the cases share one test, so nothing else would tell which of
    // them it was.
    const char* what;
    std::function<bool()> equal; // evaluates a == b and checks that a != b says the opposite
    bool expected;
};

// The operands are captured by value because the callers pass temporaries that are gone once the
// table is built. The comparison itself runs only when the test calls the closure, so the
// assertion inside it reports to a running test.
template <typename T>
std::function<bool()> compare(T a, T b)
{
    return [a, b] {
        const bool equal = a == b;
        // Checks that the two operators are exact opposites. For a NaN field == gives false, so !=
        // has to give true.
        EXPECT_NE(equal, a != b);
        return equal;
    };
}

// Gives two stereo records that differ in a single float of the last nested record, so a
// comparison that stopped at the intrinsics would call them equal.
StereoCameraParameters stereoWithT3(float t3)
{
    ExtrinsicParameters extrinsics = someExtrinsics;
    extrinsics.t3 = t3;
    return StereoCameraParameters(someIntrinsics, someIntrinsics, extrinsics);
}

// Building the table calls stereoWithT3, which reads someIntrinsics and someExtrinsics, so both
// must stay defined above it: objects in one source file are initialised in order of definition.
// The first two cases together fix the meaning of equality: 0.0f and -0.0f differ in bits but are
// equal, while NaNs with the same bits are not.
const EqualityCase equalityCases[] = {
        {"signed zeros", compare(FPVertex(0.0f, -0.0f, 1), FPVertex(-0.0f, 0.0f, 1)), true},
        {"NaN with the same bits", compare(UV(nan, 0), UV(nan, 0)), false},
        {"NaN in a nested record",
         compare(FPExtended2DPoint(Point2D(1, nan), 2), FPExtended2DPoint(Point2D(1, nan), 2)), false},
        {"saturation",
         compare(DepthNodeValues::Configuration(FRAME_FORMAT_QVGA, 30,
                                                DepthNodeValues::CAMERA_MODE_LONG_RANGE, true),
                 DepthNodeValues::Configuration(FRAME_FORMAT_QVGA, 30,
                                                DepthNodeValues::CAMERA_MODE_LONG_RANGE, false)),
         false},
        {"depth sign", compare(Extended2DPoint(Point2D(3, 4), 5), Extended2DPoint(Point2D(3, 4), -5)), false},
        {"point y", compare(Extended2DPoint(Point2D(3, 4), 5), Extended2DPoint(Point2D(3, 4.5f), 5)), false},
        {"extrinsic t3", compare(stereoWithT3(1.0f), stereoWithT3(1.5f)), false},
        {"equal stereo parameters", compare(stereoWithT3(1.0f), stereoWithT3(1.0f)), true},
        {"intrinsic width",
         compare(IntrinsicParameters(1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                 IntrinsicParameters(2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
         false},
        {"version build", compare(Version(1, 9, 0, 5), Version(1, 9, 0, 6)), false},
        {"equal versions", compare(Version(1, 9, 0, 5), Version(1, 9, 0, 5)), true},
        {"power-line frequency",
         compare(Color::Configuration(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ,
                                      COMPRESSION_TYPE_MJPEG),
                 Color::Configuration(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ,
                                      COMPRESSION_TYPE_MJPEG)),
         false},
        {"sample rate", compare(Audio::Configuration(2, 16, 44100), Audio::Configuration(2, 16, 48000)),
         false},
        {"vertex z", compare(Vertex(1, 2, 3), Vertex(1, 2, -3)), false},
        {"acceleration",
         compare(DepthNodeValues::Acceleration(0, -1, 0), DepthNodeValues::Acceleration(0, -1, 0)), true},
};

TEST(ValuesTest, EqualityComparesEveryFieldExactly)
{
    for (const EqualityCase& equality : equalityCases)
        EXPECT_EQ(equality.equal(), equality.expected) << equality.what;
}

// The bytes a record must take on the wire, written out field by field in the order of the layout:
// little-endian int32 and IEEE floats, one byte for a bool, no padding.
class WireBytes
{
public:
    // Appends four bytes, lowest first, whatever the byte order of the host: 640 is 0x280 and
    // becomes 80 02 00 00.
    WireBytes& int32(std::int32_t value)
    {
        // The cast to unsigned makes the shift work on the plain bit pattern of a negative value,
        // so -1 gives ff four times. The outer cast then keeps the low eight bits.
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> shift));
        return *this;
    }
    // Carries over the bits, not the number: 0.5f is 0x3F000000 and becomes 00 00 00 3F, where a
    // numeric conversion would give 0.
    WireBytes& float32(float value) { return int32(std::bit_cast<std::int32_t>(value)); }
    WireBytes& byte(unsigned char value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    // Two integers and then the floats, 44 bytes when the list has nine entries. The length of the
    // list is not checked here, so the caller must pass all nine in layout order.
    WireBytes& intrinsics(std::int32_t width, std::int32_t height, std::initializer_list<float> nine)
    {
        int32(width).int32(height);
        for (float value : nine)
            float32(value);
        return *this;
    }

    // Returned by value because the samples call this at the end of a chain on a temporary
    // WireBytes, which is destroyed with that statement.
    std::vector<unsigned char> bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// Every field of a sample differs from the others of its record, so two fields swapped show.
const IntrinsicParameters depthIntrinsics(320, 240, 285.5f, 286.25f, 160.5f, 120.25f, 0.5f, -0.25f, 0.125f,
                                          0.0625f, -0.03125f);
// Serves both the extrinsics sample and the stereo sample, and their expected bytes list these
// twelve floats again as literals.
const ExtrinsicParameters distinctExtrinsics(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 25.5f,
                                             -0.75f, 1.25f);

// A value of each record that travels, and the bytes its layout gives.
template <typename T>
struct WireSample;

// The primary template is declared but not defined, so a type listed in WireTypes without a
// specialisation like this one does not compile.
template <>
struct WireSample<Version>
{
    static Version value() { return Version(1, 9, 0, 5); }
    static std::vector<unsigned char> expected()
    {
        return WireBytes().int32(1).int32(9).int32(0).int32(5).bytes();
    }
};
template <>
struct WireSample<AudioNodeValues::Configuration>
{
    static AudioNodeValues::Configuration value() { return {1, 16, 16000}; }
    static std::vector<unsigned char> expected()
    {
        // Three integers, 12 bytes; 16000 is 0x3E80 and ends the record as 80 3E 00 00.
        return WireBytes().int32(1).int32(16).int32(16000).bytes();
    }
};
template <>
struct WireSample<Color::Configuration>
{
    static Color::Configuration value()
    {
        return {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG};
    }
    static std::vector<unsigned char> expected()
    {
        // Enumerators travel as int32, four bytes each. Using their names here checks order and
        // width but not their numeric values.
        return WireBytes()
                .int32(FRAME_FORMAT_WXGA_H)
                .int32(30)
                .int32(POWER_LINE_FREQUENCY_60HZ)
                .int32(COMPRESSION_TYPE_MJPEG)
                .bytes();
    }
};
template <>
struct WireSample<DepthNodeValues::Configuration>
{
    static DepthNodeValues::Configuration value()
    {
        // Saturation is true so that its byte is 1 and can't be mistaken for a zero left by
        // padding.
        return {FRAME_FORMAT_QVGA, 60, DepthNodeValues::CAMERA_MODE_LONG_RANGE, true};
    }
    static std::vector<unsigned char> expected()
    {
        return WireBytes()
                .int32(FRAME_FORMAT_QVGA)
                .int32(60)
                .int32(DepthNodeValues::CAMERA_MODE_LONG_RANGE)
                .byte(1)
                .bytes();
    }
};
template <>
struct WireSample<Depth::Acceleration>
{
    static Depth::Acceleration value() { return {0.25f, -9.81f, 1e-3f}; }
    static std::vector<unsigned char> expected()
    {
        // -9.81f and 1e-3f have no exact binary form, but the same literal rounds to the same
        // float on both sides, so the bytes can be compared without a tolerance.
        return WireBytes().float32(0.25f).float32(-9.81f).float32(1e-3f).bytes();
    }
};
template <>
struct WireSample<IntrinsicParameters>
{
    static IntrinsicParameters value() { return someIntrinsics; }
    static std::vector<unsigned char> expected()
    {
        return WireBytes()
                .intrinsics(640, 480, {570.5f, 571.25f, 320.0f, 240.0f, 0.1f, -0.2f, 0.03f, 0.001f, -0.002f})
                .bytes();
    }
};
template <>
struct WireSample<ExtrinsicParameters>
{
    static ExtrinsicParameters value() { return distinctExtrinsics; }
    static std::vector<unsigned char> expected()
    {
        WireBytes bytes;
        for (float value : {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 25.5f, -0.75f, 1.25f})
            bytes.float32(value);
        return bytes.bytes();
    }
};
template <>
struct WireSample<StereoCameraParameters>
{
    static StereoCameraParameters value()
    {
        // The two sets of intrinsics differ in every field, so a writer that swapped them would be
        // caught. The whole record takes 44 + 44 + 48 = 136 bytes.
        return StereoCameraParameters(depthIntrinsics, someIntrinsics, distinctExtrinsics);
    }
    static std::vector<unsigned char> expected()
    {
        WireBytes bytes;
        bytes.intrinsics(320, 240,
                         {285.5f, 286.25f, 160.5f, 120.25f, 0.5f, -0.25f, 0.125f, 0.0625f, -0.03125f})
                .intrinsics(640, 480, {570.5f, 571.25f, 320.0f, 240.0f, 0.1f, -0.2f, 0.03f, 0.001f, -0.002f});
        for (float value : {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 25.5f, -0.75f, 1.25f})
            bytes.float32(value);
        return bytes.bytes();
    }
};

// The fixture has no state; it is there to give the typed tests their type parameter.
template <typename T>
class ValueWireTest : public testing::Test
{};

using WireTypes = testing::Types<Version, AudioNodeValues::Configuration, Color::Configuration,
                                 DepthNodeValues::Configuration, Depth::Acceleration, IntrinsicParameters,
                                 ExtrinsicParameters, StereoCameraParameters>;
// Every TYPED_TEST below runs once for each type in the list. A new record needs an entry there
// and a WireSample specialisation.
TYPED_TEST_SUITE(ValueWireTest, WireTypes);

// The written bytes are compared with a hand-made layout before they are read back. A round trip
// alone would miss a mistake that writer and reader share, such as the same two fields swapped in
// both.
TYPED_TEST(ValueWireTest, IsItsFieldsInLayoutOrderAndReadsBackEqual)
{
    Utils::BinaryWriter writer;
    KVR::writeValue(writer, WireSample<TypeParam>::value());
    const Utils::ByteArray bytes = writer.toByteArray();
    EXPECT_EQ(std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size()),
              WireSample<TypeParam>::expected());

    Utils::BinaryReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(KVR::readValue<TypeParam>(reader), WireSample<TypeParam>::value());
    // The reader must stop exactly at the end; otherwise whatever follows a record in a longer
    // message would be read from the wrong offset.
    EXPECT_EQ(reader.position(), bytes.size());
}

TYPED_TEST(ValueWireTest, AShortReplyFails)
{
    Utils::BinaryWriter writer;
    KVR::writeValue(writer, WireSample<TypeParam>::value());
    const Utils::ByteArray bytes = writer.toByteArray();
    // One byte less cuts into the last field. A Version then has 15 of its 16 bytes, so three
    // integers can be read and the fourth fails; a depth configuration lacks just its bool.
    Utils::BinaryReader reader(bytes.data(), bytes.size() - 1);
    EXPECT_THROW(KVR::readValue<TypeParam>(reader), Utils::UIOException);
}

TEST(ValuesTest, ADepthConfigurationIsItsFieldsWithoutPadding)
{
    Utils::BinaryWriter writer;
    KVR::writeValue(writer, Depth::Configuration(FRAME_FORMAT_QVGA, 30, Depth::CAMERA_MODE_UNKNOWN, true));
    const Utils::ByteArray bytes = writer.toByteArray();
    // Plain numbers, unlike the typed samples, so this also fixes the values of the enumerators: 4
    // for QVGA and -1 for the unknown mode. The size is 4 + 4 + 4 + 1 = 13 bytes, where the struct
    // in memory would usually be padded to 16.
    const std::vector<unsigned char> expected = {4, 0, 0, 0, 30, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1};
    EXPECT_EQ(std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size()), expected);
}

} // namespace
} // namespace Kestravion
