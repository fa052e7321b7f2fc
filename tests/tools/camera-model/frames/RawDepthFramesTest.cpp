// Tests of the raw depth frame generators, read back the way the depth pipeline reads each layout: sizes from
// the FourCC table, phases by small decoders of the test's own, the metadata block through its parser.
#include "camera-model/frames/RawDepthFrames.h"
#include "rom/metadata/Metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace Core;

constexpr int width = 160;
constexpr int height = 120;
constexpr std::size_t pixels = width * height;

int16_t word(const std::vector<uint8_t>& frame, std::size_t index)
{
    return static_cast<int16_t>(frame[2 * index] | (frame[2 * index + 1] << 8));
}

// Word j of the first or second stream of an interleaved frame: 8 words of each per 8 pixels.
int16_t firstWord(const std::vector<uint8_t>& frame, std::size_t pixel)
{
    return word(frame, pixel / 8 * 16 + pixel % 8);
}
int16_t secondWord(const std::vector<uint8_t>& frame, std::size_t pixel)
{
    return word(frame, pixel / 8 * 16 + 8 + pixel % 8);
}

// Units of 1/32768 turn of −atan2(Q, I), in 0 ... 32767.
double phaseOf(double i, double q)
{
    const double phase = -std::atan2(q, i) * 16384.0 / std::numbers::pi;
    return phase < 0.0 ? phase + 32768.0 : phase;
}

// The signed 12-bit value of a word's low bits.
int low12(int16_t value)
{
    const int bits = value & 0x0FFF;
    return bits >= 0x800 ? bits - 0x1000 : bits;
}

// The sign bits of the raw words as metadata bytes: byte k from the 8 words at 16·k after the offset, bit j
// set when word j is negative.
void extractBits(const std::vector<uint8_t>& frame, unsigned char* out, std::size_t wordOffset,
                 std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        unsigned char byte = 0;
        for (std::size_t j = 0; j < 8; ++j) {
            if (word(frame, wordOffset + 16 * k + j) < 0)
                byte |= static_cast<unsigned char>(1U << j);
        }
        out[k] = byte;
    }
}

Meta::Metadata readMetadata(const std::vector<uint8_t>& frame, unsigned int flags)
{
    Meta::MetadataArgs args;
    args.rawData = &frame;
    args.end = static_cast<uint32_t>(frame.size() / 32);
    args.flags = flags;
    return Meta::Metadata::deserialize(args, [](const Meta::MetadataArgs& a, unsigned char* destination,
                                                unsigned int position, unsigned int count) {
        // The word offset is eight times the byte position, read from 4 bytes a unit of offset.
        extractBits(*static_cast<const std::vector<uint8_t>*>(a.rawData), destination, 2 * 8 * position,
                    count);
    });
}

// Metres one turn stands for at a frequency in MHz.
double range(double megahertz)
{
    return 299792458.0 / 2.0 / (megahertz * 1e6);
}

double expectedPhase(double distance, double megahertz)
{
    return std::fmod(distance, range(megahertz)) / range(megahertz) * 32768.0;
}

// Phases differ by at most tolerance, across the wrap at 32768.
void expectPhaseNear(double actual, double expected, double tolerance, std::size_t pixel)
{
    const double difference = std::remainder(actual - expected, 32768.0);
    EXPECT_LE(std::abs(difference), tolerance) << "pixel " << pixel << ": " << actual << " for " << expected;
}

TEST(RawDepthFramesTest, SizesAreThePixelCountTimesTheBytesPerPixelOfTheFourCCTable)
{
    struct Format
    {
        const char* name;
        int bytesPerPixel;
    };
    const Format formats[] = {{"PIQ", 4},  {"TI32", 4}, {"ABAB", 8}, {"I8CD", 4}, {"I8CP", 4}, {"D8IQ", 8},
                              {"I8IQ", 4}, {"M8IQ", 4}, {"DPIQ", 8}, {"STLR", 1}, {"STSR", 1}};
    struct Size
    {
        int width;
        int height;
    };
    const Size sizes[] = {{160, 120}, {320, 240}, {640, 480}, {320, 480}};
    for (const Format& format : formats) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(format.name) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const auto code = static_cast<FourCCs>(packFourCC(format.name));
            const auto expected = static_cast<std::size_t>(size.width) *
                                  static_cast<std::size_t>(size.height) * format.bytesPerPixel;
            EXPECT_EQ(rawDepthFrameSize(code, size.width, size.height), expected);
            EXPECT_EQ(rawDepthFrame(code, size.width, size.height, {}).size(), expected);
        }
    }
}

TEST(RawDepthFramesTest, RefusesWhatNoCameraDelivers)
{
    struct Case
    {
        const char* name;
        FourCCs code;
        int width;
        int height;
    };
    const Case cases[] = {
            {"unknown code", FOURCC_UNKNOWN, 160, 120},
            {"code outside the table", static_cast<FourCCs>(packFourCC("XYZW")), 160, 120},
            {"no width", FOURCC_PIQ, 0, 120},
            {"negative height", FOURCC_PIQ, 160, -1},
            {"pixels not a multiple of 16", FOURCC_I8IQ, 10, 10},
            {"M8IQ without room for the metadata", FOURCC_M8IQ, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(rawDepthFrame(c.code, c.width, c.height, {}), std::invalid_argument);
        EXPECT_THROW(rawDepthStream(c.code, c.width, c.height, {}), std::invalid_argument);
    }
}

// A decoder per format, written from the layouts the main depth pass reads: the phase of a pixel at the
// first frequency, in units.
struct PhaseDecoder
{
    const char* name;
    FourCCs code;
    std::function<double(const std::vector<uint8_t>&, std::size_t pixel, const DepthScene&)> phase;
    double tolerance;
};

const PhaseDecoder decoders[] = {
        {"PIQ", FOURCC_PIQ,
         [](const auto& frame, std::size_t p, const auto&) {
             return phaseOf(word(frame, p), word(frame, pixels + p));
         },
         8.0},
        {"I8IQ", FOURCC_I8IQ,
         [](const auto& frame, std::size_t p, const auto&) {
             return phaseOf(firstWord(frame, p), secondWord(frame, p));
         },
         8.0},
        {"M8IQ", FOURCC_M8IQ,
         [](const auto& frame, std::size_t p, const auto&) {
             // Bit 15 of the second word set would make the pair a status word.
             EXPECT_GE(secondWord(frame, p), 0);
             return phaseOf(static_cast<int16_t>(firstWord(frame, p) * 2),
                            static_cast<int16_t>(secondWord(frame, p) * 2));
         },
         8.0},
        {"I8CP", FOURCC_I8CP,
         [](const auto& frame, std::size_t p, const auto&) {
             EXPECT_EQ(firstWord(frame, p) & 0x2000, 0);
             return static_cast<double>((secondWord(frame, p) & 0x3FFF) * 2);
         },
         2.0},
        {"TI32", FOURCC_TI32,
         [](const auto& frame, std::size_t p, const auto&) {
             EXPECT_GE(secondWord(frame, p), 0);
             return static_cast<double>((secondWord(frame, p) & 0x0FFF) * 8);
         },
         8.0},
        {"I8CD", FOURCC_I8CD,
         [](const auto& frame, std::size_t p, const DepthScene& scene) {
             EXPECT_EQ(firstWord(frame, p) & 0xE000, 0);
             return (secondWord(frame, p) & 0x3FFF) * 32768.0 / scene.maxRawDepthValue;
         },
         4.0},
        {"ABAB, four sub-frames", FOURCC_ABAB,
         [](const auto& frame, std::size_t p, const auto&) {
             // Summed sub-frames, I = 2(A0 − A2) and Q = 2(A1 − A3), then even words of each 16-word block
             // before the odd ones: the pixel is element 2j (j < 8) or 2(j − 8) + 1 of its block.
             const std::size_t j = p % 16;
             const std::size_t element = p - j + (j < 8 ? 2 * j : 2 * (j - 8) + 1);
             int sums[4];
             for (std::size_t k = 0; k < 4; ++k)
                 sums[k] = 4 * low12(word(frame, k * pixels + element));
             return phaseOf(2 * (sums[0] - sums[2]), 2 * (sums[1] - sums[3]));
         },
         48.0},
        {"D8IQ", FOURCC_D8IQ,
         [](const auto& frame, std::size_t p, const auto&) {
             const std::size_t group = p / 4 * 16;
             const std::size_t k = p % 4;
             const int16_t c = word(frame, group + 8 + 2 * k);
             EXPECT_GE(c, 0) << "flag bit";
             // A 15-bit sample, its sign copied into bit 15.
             return phaseOf(word(frame, group + 2 * k),
                            static_cast<int16_t>((c & 0x7FFF) | ((c & 0x4000) << 1)));
         },
         8.0},
};

// The plane's phase, decoded from each format as the depth pass reads it, matches its distance, also beyond
// one unambiguous range and off the optical axis.
TEST(RawDepthFramesTest, ThePlaneDecodesToItsDistance)
{
    struct Scene
    {
        const char* name;
        DepthScene scene;
    };
    DepthScene near;
    near.distance = 0.5;
    DepthScene wrapped;
    wrapped.distance = 2.2;
    wrapped.amplitude = 3000;
    DepthScene plane;
    plane.distance = 1.2;
    plane.focalLengthX = 140.0;
    plane.focalLengthY = 140.0;
    plane.principalPointX = 80.0;
    plane.principalPointY = 60.0;
    DepthScene otherFrequency;
    otherFrequency.distance = 1.0;
    otherFrequency.frequency1 = 20.0F;
    const Scene scenes[] = {{"0.5 m", near},
                            {"2.2 m, wrapped at 80 MHz", wrapped},
                            {"perpendicular plane at 1.2 m", plane},
                            {"1 m at 20 MHz", otherFrequency}};
    const std::size_t probes[] = {0, 1, 7, 8, 15, 16, 80 + 60 * width, pixels / 2 + 3, pixels - 1};
    for (const PhaseDecoder& decoder : decoders) {
        for (const Scene& s : scenes) {
            SCOPED_TRACE(std::string(decoder.name) + ", " + s.name);
            const std::vector<uint8_t> frame = rawDepthFrame(decoder.code, width, height, s.scene);
            for (const std::size_t p : probes) {
                const double u = static_cast<double>(p % width) - 80.0;
                const double v = static_cast<double>(p / width) - 60.0;
                const double distance = s.scene.focalLengthX > 0.0
                                                ? s.scene.distance * std::sqrt(u * u / (140.0 * 140.0) +
                                                                               v * v / (140.0 * 140.0) + 1.0)
                                                : s.scene.distance;
                expectPhaseNear(decoder.phase(frame, p, s.scene), expectedPhase(distance, s.scene.frequency1),
                                decoder.tolerance, p);
            }
        }
    }
}

// Two frames of a scene that differ only in their noise, mixed group by group as their layout says (the odd
// groups from the second): each pixel of the mix decodes as it does in the frame its group came from.
TEST(RawDepthFramesTest, FramesMixGroupByGroupAsTheirLayoutSays)
{
    DepthScene first;
    first.width = width;
    first.height = height;
    first.noise = 0.05;
    DepthScene second = first;
    second.noiseSeed = 1;
    for (const PhaseDecoder& decoder : decoders) {
        SCOPED_TRACE(decoder.name);
        const RawDepthLayout layout = rawDepthFrameLayout(decoder.code, width, height);
        const std::vector<uint8_t> a = rawDepthFrame(decoder.code, width, height, first);
        const std::vector<uint8_t> b = rawDepthFrame(decoder.code, width, height, second);
        ASSERT_GT(layout.planes, 0);
        ASSERT_LE(static_cast<std::size_t>(layout.planes) * layout.planeBytes, a.size());
        ASSERT_EQ(layout.groupBytes * (pixels / rawDepthGroupPixels), layout.planeBytes);
        std::vector<uint8_t> mixed = a;
        for (std::size_t group = 1; group < pixels / rawDepthGroupPixels; group += 2)
            for (int plane = 0; plane < layout.planes; ++plane) {
                const std::size_t offset =
                        static_cast<std::size_t>(plane) * layout.planeBytes + group * layout.groupBytes;
                std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(offset), layout.groupBytes,
                            mixed.begin() + static_cast<std::ptrdiff_t>(offset));
            }
        std::size_t differing = 0;
        for (std::size_t p = 0; p < pixels; ++p) {
            const std::vector<uint8_t>& source = p / rawDepthGroupPixels % 2 ? b : a;
            ASSERT_EQ(decoder.phase(mixed, p, first), decoder.phase(source, p, first)) << "pixel " << p;
            differing += decoder.phase(a, p, first) != decoder.phase(b, p, first);
        }
        EXPECT_GT(differing, pixels / 2) << "the noise tells the two frames apart";
    }
    // One code a pixel; the formats written as zeros have nothing to mix.
    const RawDepthLayout stereo = rawDepthFrameLayout(FOURCC_STLR, width, height);
    EXPECT_EQ(stereo.planes, 1);
    EXPECT_EQ(stereo.groupBytes, rawDepthGroupPixels);
    EXPECT_EQ(rawDepthFrameLayout(FOURCC_DPIQ, width, height).planes, 0);
    EXPECT_EQ(rawDepthFrameLayout(FOURCC_STSR, width, height).planes, 0);
}

TEST(RawDepthFramesTest, DualFrequencyFramesCarryBothPhasesAndTheModeBit)
{
    for (const int modeBit : {0, 1}) {
        SCOPED_TRACE(modeBit);
        DepthScene scene;
        scene.distance = 2.2;
        scene.frequency1 = 80.0F;
        scene.frequency2 = 60.0F;
        scene.modeBit = modeBit;
        const std::vector<uint8_t> frame = rawDepthFrame(FOURCC_D8IQ, width, height, scene);
        EXPECT_EQ(frame[0] & 1, modeBit);
        for (const std::size_t p : {std::size_t{5}, pixels - 1}) {
            const std::size_t group = p / 4 * 16;
            const std::size_t k = p % 4;
            const int16_t d = word(frame, group + 9 + 2 * k);
            EXPECT_GE(d, 0) << "flag bit";
            const auto q = static_cast<int16_t>((d & 0x7FFF) | ((d & 0x4000) << 1));
            expectPhaseNear(phaseOf(word(frame, group + 2 * k + 1), q), expectedPhase(2.2, 60.0), 8.0, p);
        }
    }
}

// Each pixel's echo is its own: the edge's board left of its column, the scene's right of it, as the
// confidence words of the formats that carry them (at most their 13 or 12 bits) and as the strength of the
// I/Q pairs.
TEST(RawDepthFramesTest, EachPixelCarriesTheStrengthOfItsOwnEcho)
{
    DepthScene scene;
    scene.distance = 1.2;
    scene.amplitude = 1500;
    scene.edgeColumn = 81;
    scene.edgeHeight = -0.2;
    scene.edgeAmplitude = 9000;
    const std::vector<uint8_t> i8cp = rawDepthFrame(FOURCC_I8CP, width, height, scene);
    const std::vector<uint8_t> ti32 = rawDepthFrame(FOURCC_TI32, width, height, scene);
    const std::vector<uint8_t> piq = rawDepthFrame(FOURCC_PIQ, width, height, scene);
    for (const std::size_t row : {0, 60, 119}) {
        for (const auto& [column, echo] : {std::pair<std::size_t, int>{80, 9000}, {81, 1500}}) {
            const std::size_t p = row * width + column;
            SCOPED_TRACE(p);
            EXPECT_EQ(firstWord(i8cp, p), std::min(echo, 0x1FFF));
            EXPECT_EQ(firstWord(ti32, p), std::min(echo, 0x0FFF));
            EXPECT_NEAR(std::hypot(word(piq, p), word(piq, pixels + p)), echo, 1.0);
        }
    }
}

TEST(RawDepthFramesTest, StereoCodesAreTheNearestDepthOfTheTable)
{
    // The depth table: round(43111.25 / code) mm for the codes 5 ... 254.
    struct Case
    {
        double metres;
        int code;
    };
    const Case cases[] = {{8.622, 5}, {4.311, 10}, {0.431, 100}, {0.170, 254}, {20.0, 5}, {0.05, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        DepthScene scene;
        scene.distance = c.metres;
        const std::vector<uint8_t> frame = rawDepthFrame(FOURCC_STLR, width, height, scene);
        EXPECT_EQ(frame.front(), c.code);
        EXPECT_EQ(frame.back(), c.code);
    }
}

// The extraction the metadata reader uses, on the words of its own example.
TEST(RawDepthFramesTest, SignBitExtractionMatchesTheWorkedExample)
{
    std::vector<uint8_t> frame(32, 0);
    for (const std::size_t j : {0, 2, 7})
        frame[2 * j] = frame[2 * j + 1] = 0xFF;
    unsigned char byte = 0;
    extractBits(frame, &byte, 0, 1);
    EXPECT_EQ(byte, 0x85);
}

class M8IQMetadataTest : public testing::Test
{
protected:
    static FrameMetadata pressedButtons()
    {
        FrameMetadata values;
        values.frameStamp = 0x85;
        values.timeStamp = 123456789;
        FrameMetadata::Button first;
        first.state = 1;
        first.lastPressedTimeStamp = 4000;
        first.pressCount = 3;
        FrameMetadata::Button third;
        third.state = 4;
        third.lastPressedTimeStamp = 9000;
        third.pressCount = 1;
        values.buttons = {first, {}, third};
        values.sensor103A = -20;
        values.sensor112 = 0x0FFF;
        values.sensorImu = -5;
        values.sectionUID = 0xBEEF;
        values.laser = 2;
        values.ledStatus = 0x5A;
        return values;
    }
};

// The block written into the sign bits reads back through the camera metadata parser, every field a test
// sets per frame included.
TEST_F(M8IQMetadataTest, TheBlockReadsBackThroughTheParser)
{
    FrameMetadata noBoard = pressedButtons();
    noBoard.flags = Meta::s_noImuBoardFlag;
    const FrameMetadata cases[] = {FrameMetadata{}, pressedButtons(), noBoard};
    for (const FrameMetadata& values : cases) {
        SCOPED_TRACE(values.flags);
        const std::vector<uint8_t> frame = rawDepthFrame(FOURCC_M8IQ, width, height, {}, values);
        const Meta::Metadata read = readMetadata(frame, values.flags);
        ASSERT_TRUE(read.valid);
        EXPECT_EQ(read.metaDataVersion, 4);
        EXPECT_EQ(read.frameStamp, values.frameStamp);
        EXPECT_EQ(read.timeStamp, values.timeStamp);
        EXPECT_EQ(read.temperatures.sensor103A, values.sensor103A);
        EXPECT_EQ(read.temperatures.sensor103D, values.sensor103D);
        EXPECT_EQ(read.temperatures.sensor112, values.sensor112);
        ASSERT_TRUE(read.registers.valid);
        EXPECT_EQ(read.registers.halfWords.front(), values.sectionUID);
        EXPECT_EQ(read.registers.trailingHalfWords.back(), values.laser);
        ASSERT_EQ(read.buttons.size(), 5U);
        if (values.flags == 0) {
            EXPECT_EQ(read.temperatures.sensorImu, values.sensorImu);
            EXPECT_EQ(read.imuBoardConfig.ledStatus, values.ledStatus);
            for (std::size_t k = 0; k < values.buttons.size(); ++k) {
                EXPECT_EQ(read.buttons[k].state, values.buttons[k].state) << k;
                EXPECT_EQ(read.buttons[k].lastPressedTimeStamp, values.buttons[k].lastPressedTimeStamp) << k;
                EXPECT_EQ(read.buttons[k].pressCount, values.buttons[k].pressCount) << k;
            }
        }
    }
}

// A frame stamp of 0x85 is the example's byte: its 8 words are −, +, −, +, +, +, +, − in the sign bits, and
// the samples under them still decode.
TEST_F(M8IQMetadataTest, AMetadataByteIsSpreadOverTheSignBitsOfItsBlock)
{
    const std::vector<uint8_t> frame = rawDepthFrame(FOURCC_M8IQ, width, height, {}, pressedButtons());
    // The block ends at byte size / 32 of the metadata stream; the frame stamp is its byte 140.
    const std::size_t block = frame.size() / 32 - Meta::Metadata::s_blockSize + 140;
    const bool negative[8] = {true, false, true, false, false, false, false, true};
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_EQ(word(frame, 16 * block + j) < 0, negative[j]) << j;
    for (std::size_t j = 8; j < 16; ++j)
        EXPECT_GE(word(frame, 16 * block + j), 0) << "second stream " << j;
}

TEST_F(M8IQMetadataTest, AStreamStampsEachFrameAndKeepsTheSamples)
{
    FrameMetadata first = pressedButtons();
    first.frameStamp = 10;
    const auto stream = rawDepthStream(FOURCC_M8IQ, 320, 240, {}, first);
    const std::vector<uint8_t> frame0 = stream(0, 1'000'000);
    const std::vector<uint8_t> frame3 = stream(3, 1'100'000);
    ASSERT_EQ(frame3.size(), 307'200U);
    EXPECT_EQ(readMetadata(frame0, 0).frameStamp, 10U);
    EXPECT_EQ(readMetadata(frame3, 0).frameStamp, 13U);
    EXPECT_EQ(readMetadata(frame3, 0).timeStamp, 1'100'000U);
    EXPECT_EQ(readMetadata(frame3, 0).registers.halfWords.front(), 0xBEEF);
    for (std::size_t i = 0; i < frame0.size(); i += 2)
        ASSERT_EQ(frame0[i + 1] & 0x7F, frame3[i + 1] & 0x7F) << "word " << i / 2;
}

// Every value a test sets can change from one frame of a stream to the next.
TEST_F(M8IQMetadataTest, AStreamTakesEachFramesValuesFromItsSource)
{
    const auto stream = rawDepthStream(FOURCC_M8IQ, width, height, {}, [](int index, long long timestamp) {
        FrameMetadata values = pressedButtons();
        values.frameStamp = static_cast<uint32_t>(index);
        values.timeStamp = static_cast<uint32_t>(timestamp / 1000);
        values.sectionUID = index < 2 ? 0x0101 : 0x0202;
        values.laser = index < 2 ? 1 : 2;
        values.sensor103B = static_cast<int8_t>(30 + index);
        values.buttons[0].pressCount = static_cast<uint16_t>(index);
        return values;
    });
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const Meta::Metadata read = readMetadata(stream(index, index * 33'333LL), 0);
        ASSERT_TRUE(read.valid);
        EXPECT_EQ(read.frameStamp, static_cast<uint32_t>(index));
        EXPECT_EQ(read.timeStamp, static_cast<uint32_t>(index * 33));
        EXPECT_EQ(read.registers.halfWords.front(), index < 2 ? 0x0101 : 0x0202);
        EXPECT_EQ(read.registers.trailingHalfWords.back(), index < 2 ? 1 : 2);
        EXPECT_EQ(read.temperatures.sensor103B, 30 + index);
        EXPECT_EQ(read.buttons[0].pressCount, index);
    }
}

} // namespace
} // namespace Kestravion::Test
