// Tests of the colour and audio test frames: YUY2 values of known colours, the JPEG decoded back to its
// picture, and the size and tone of the PCM buffers.
#include "camera-model/frames/AudioFrames.h"
#include "camera-model/frames/ColorFrames.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace Kestravion::Test {
namespace {

// BT.601 studio-range values of full-strength colours, Y Cb Cr.
struct StudioColor
{
    const char* name;
    int bar;
    int y;
    int cb;
    int cr;
};

constexpr StudioColor studioColors[] = {
        {"white", 0, 235, 128, 128}, {"green", 3, 145, 54, 34},  {"red", 5, 81, 90, 240},
        {"blue", 6, 41, 240, 110},   {"black", 7, 16, 128, 128},
};

TEST(ColorFramesTest, Yuy2CarriesTheStudioRangeValuesOfEachBar)
{
    const ColorBars picture(320, 240);
    const std::vector<uint8_t> frame = yuy2Frame(picture);
    ASSERT_EQ(frame.size(), 320U * 240U * 2U);
    for (const StudioColor& color : studioColors) {
        SCOPED_TRACE(color.name);
        // The first pixel pair of the bar, on the last row.
        const std::size_t pair = (239U * 320U + static_cast<std::size_t>(color.bar) * 40U) * 2U;
        EXPECT_NEAR(frame[pair], color.y, 1);
        EXPECT_NEAR(frame[pair + 1], color.cb, 1);
        EXPECT_NEAR(frame[pair + 2], color.y, 1);
        EXPECT_NEAR(frame[pair + 3], color.cr, 1);
    }
}

TEST(ColorFramesTest, RefusesPicturesNoCameraSends)
{
    EXPECT_THROW(ColorBars(0, 240), std::invalid_argument);
    EXPECT_THROW(ColorBars(320, -2), std::invalid_argument);
    EXPECT_THROW(yuy2Frame(ColorBars(321, 240)), std::invalid_argument);
}

// The frame is a whole JPEG of the picture's size that decodes to the bars, within the loss of compression
// away from the bar edges.
TEST(ColorFramesTest, MjpegDecodesToThePicture)
{
    struct Size
    {
        int width;
        int height;
    };
    for (const Size size : {Size{640, 480}, Size{320, 240}, Size{1280, 720}}) {
        SCOPED_TRACE(size.width);
        const ColorBars picture(size.width, size.height);
        const std::vector<uint8_t> jpeg = mjpegFrame(picture);
        ASSERT_GE(jpeg.size(), 4U);
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
        EXPECT_EQ(jpeg.back(), 0xD9);

        tjhandle decoder = tjInitDecompress();
        ASSERT_NE(decoder, nullptr);
        int width = 0;
        int height = 0;
        int subsampling = -1;
        int colorspace = -1;
        ASSERT_EQ(tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                                      &colorspace),
                  0);
        EXPECT_EQ(width, size.width);
        EXPECT_EQ(height, size.height);
        EXPECT_EQ(subsampling, TJSAMP_422);
        std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        ASSERT_EQ(tjDecompress2(decoder, jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0),
                  0);
        tjDestroy(decoder);

        const int barWidth = size.width / 8;
        for (int bar = 0; bar < 8; ++bar) {
            const uint32_t color = ColorBars::barColor(bar);
            const std::size_t pixel =
                    (static_cast<std::size_t>(size.height / 2) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(bar * barWidth + barWidth / 2)) *
                    3;
            for (int channel = 0; channel < 3; ++channel) {
                const int expected = static_cast<int>((color >> (16 - 8 * channel)) & 0xFF);
                EXPECT_NEAR(rgb[pixel + static_cast<std::size_t>(channel)], expected, 8)
                        << "bar " << bar << " channel " << channel;
            }
        }
    }
}

int16_t sample(const std::vector<uint8_t>& buffer, std::size_t index)
{
    return static_cast<int16_t>(buffer[2 * index] | (buffer[2 * index + 1] << 8));
}

// 50 ms at the rate: ⌊rate / 20⌋ sample frames of every channel, two bytes a sample.
TEST(AudioFramesTest, BuffersHoldFiftyMillisecondsOfEveryChannel)
{
    struct Case
    {
        int rate;
        int channels;
        std::size_t bytes;
    };
    const Case cases[] = {{8000, 1, 800},   {16000, 1, 1600}, {44100, 2, 8820},
                          {48000, 2, 9600}, {22050, 2, 4408}, {48000, 6, 28800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        EXPECT_EQ(pcmFrame(c.rate, c.channels).size(), c.bytes);
        EXPECT_EQ(pcmStream(c.rate, c.channels)(4, 0).size(), c.bytes);
    }
}

// A 1 kHz tone: 100 sign changes in 50 ms, peaks at the amplitude, every channel alike, and no step where
// one buffer joins the next.
TEST(AudioFramesTest, BuffersCarryAContinuousTone)
{
    constexpr int rate = 48000;
    constexpr int channels = 2;
    const std::vector<uint8_t> first = pcmFrame(rate, channels, 0, 1000.0, 8000);
    const std::vector<uint8_t> second = pcmFrame(rate, channels, 1, 1000.0, 8000);
    const std::size_t frames = first.size() / 2 / channels;

    int crossings = 0;
    int peak = 0;
    for (std::size_t n = 0; n < frames; ++n) {
        EXPECT_EQ(sample(first, n * channels), sample(first, n * channels + 1)) << n;
        peak = std::max(peak, std::abs(static_cast<int>(sample(first, n * channels))));
        if (n > 0 && (sample(first, (n - 1) * channels) < 0) != (sample(first, n * channels) < 0))
            ++crossings;
    }
    EXPECT_NEAR(crossings, 100, 1);
    EXPECT_NEAR(peak, 8000, 2);
    // One sample of a 1 kHz tone at 48 kHz moves it by at most 2π·1000/48000 of the amplitude.
    const int join = std::abs(sample(second, 0) - sample(first, (frames - 1) * channels));
    EXPECT_LE(join, 1048);
    EXPECT_GT(join, 0);
}

TEST(AudioFramesTest, RefusesFormatsNoConfigurationHas)
{
    EXPECT_THROW(pcmFrame(0, 2), std::invalid_argument);
    EXPECT_THROW(pcmFrame(48000, 0), std::invalid_argument);
    EXPECT_THROW(pcmStream(48000, 17), std::invalid_argument);
}

} // namespace
} // namespace Kestravion::Test
