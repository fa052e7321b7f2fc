// Display textures: power-of-two sizes, the palette lookups with their flag entries, the confidence
// darkening, and the audio waveform's scroll and drawing.
#include "render/Texture.h"
#include "render/DepthPalette.h"
#include "render/YuyvConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace Kestravion::Test {
namespace {

// Entry i of this palette is i itself, so a pixel tells the index it was looked up at.
DepthPalette indexPalette()
{
    DepthPalette palette("index", DepthPalette::TableSize);
    for (std::uint32_t i = 0; i < DepthPalette::TableSize; ++i)
        palette.table()[i] = i;
    return palette;
}

std::uint32_t pixel(const Texture& texture, int index)
{
    std::uint32_t word;
    std::memcpy(&word, texture.pixels() + 4 * index, 4);
    return word;
}

struct SizeCase
{
    int width, height, textureWidth, textureHeight;
};

TEST(TextureTest, SizesArePowersOfTwoAndReallocateOnlyWhenTheByteSizeChanges)
{
    Texture texture;
    EXPECT_EQ(texture.byteSize(), 524288);
    EXPECT_EQ(texture.pixels()[524287], 128);
    for (const SizeCase& c : {SizeCase{640, 480, 1024, 512}, SizeCase{2, 2, 2, 2}, SizeCase{1, 1, 1, 1},
                              SizeCase{160, 120, 256, 128}, SizeCase{1280, 256, 2048, 256}}) {
        texture.setSize(c.width, c.height);
        EXPECT_EQ(texture.textureWidth(), c.textureWidth) << c.width;
        EXPECT_EQ(texture.textureHeight(), c.textureHeight) << c.height;
        EXPECT_EQ(texture.byteSize(), c.textureWidth * c.textureHeight * 4);
    }

    // Same width, a height of the same power of two: the pixels stay, the GL storage is made again.
    texture.setSize(160, 120);
    const DepthPalette palette = indexPalette();
    const std::vector<std::uint16_t> values(160 * 120, 77);
    texture.fromDepthLinear(values.data(), palette);
    texture.setAllocated(true);
    texture.setUploaded(true);
    texture.setSize(160, 100);
    EXPECT_EQ(texture.textureWidth(), 256);
    EXPECT_EQ(pixel(texture, 0), 77u);
    EXPECT_FALSE(texture.isAllocated());
    EXPECT_TRUE(texture.isUploaded());
    texture.setSize(160, 200);
    EXPECT_EQ(texture.pixels()[0], 128);
    EXPECT_FALSE(texture.isUploaded());
}

struct LookupCase
{
    const char* name;
    float value;
    float range;
    std::uint32_t index;
};

TEST(TextureTest, ScaledLookupsLandOnTheirEntries)
{
    const DepthPalette palette = indexPalette();
    Texture texture;
    texture.setSize(1, 1);
    const LookupCase depthCases[] = {
            {"1 m at 4 m", 1000, 4.0f, 8191},       {"4 m at 4 m", 4000, 4.0f, 32765},
            {"low confidence", 32001, 4.0f, 32769}, {"low confidence at 1 m", 32001, 1.0f, 32769},
            {"saturated", 32002, 4.0f, 32770},      {"aliased", 32003, 4.0f, 32771},
            {"kamikaze", 32004, 4.0f, 32772},       {"above the flags", 32767, 4.0f, 32772},
    };
    for (const LookupCase& c : depthCases) {
        const auto v = static_cast<std::int16_t>(c.value);
        texture.fromDepthScaled(&v, palette, c.range);
        EXPECT_EQ(pixel(texture, 0), c.index) << c.name;
    }
    const std::int16_t far = 32000;
    texture.fromDepthScaled(&far, palette, 4.0f);
    EXPECT_GT(pixel(texture, 0), 32767u);
    // A range of zero or below is that of a millimetre.
    const std::int16_t one = 1;
    texture.fromDepthScaled(&one, palette, 0.001f);
    const std::uint32_t millimetre = pixel(texture, 0);
    for (float range : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        texture.fromDepthScaled(&one, palette, range);
        EXPECT_EQ(pixel(texture, 0), millimetre) << range;
    }

    const LookupCase floatCases[] = {
            {"1 m at 4 m", 1.0f, 4.0f, 8191}, {"-0.5 is a value", -0.5f, 4.0f, 0xFFFF & -4095},
            {"-1.0", -1.0f, 4.0f, 32769},     {"-2.0", -2.0f, 4.0f, 32770},
            {"-3.0", -3.0f, 4.0f, 32771},     {"-4.0", -4.0f, 4.0f, 32772},
            {"huge", 1e30f, 4.0f, 0xFF80},
    };
    for (const LookupCase& c : floatCases) {
        texture.fromFloatScaled(&c.value, palette, c.range);
        EXPECT_EQ(pixel(texture, 0), c.index) << c.name;
    }

    const float sigma = 0.01f;
    texture.fromFloatLinear(&sigma, palette, 4.0f);
    EXPECT_EQ(pixel(texture, 0), 327u);
    const float direct = 2.5f;
    texture.fromFloatDirect(&direct, palette);
    EXPECT_EQ(pixel(texture, 0), 160u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    texture.fromFloatDirect(&nan, palette);
    EXPECT_EQ(pixel(texture, 0), 0u);
}

TEST(TextureTest, CombinedViewDarkensByConfidence)
{
    DepthPalette palette("white", DepthPalette::TableSize);
    palette.table()[5] = 0xFFC8C8C8;
    Texture texture;
    texture.setSize(4, 1);
    const std::uint16_t phase[4] = {5, 5, 5, 5};
    const std::uint16_t confidence[4] = {12000, 40000, 1, 0};
    texture.fromDepthWithConfidence(phase, confidence, palette);
    EXPECT_EQ(pixel(texture, 0), 0xC8C8C8u);
    EXPECT_EQ(pixel(texture, 1), 0xC8C8C8u);
    EXPECT_EQ(pixel(texture, 2), 0u);
    EXPECT_EQ(pixel(texture, 3), 0u);

    texture.setUploaded(true);
    texture.fromDepthWithConfidence(phase, nullptr, palette);
    EXPECT_TRUE(texture.isUploaded());
}

TEST(TextureTest, ColourFramesCopyOrConvert)
{
    initYuvTables();
    Texture texture;
    texture.setSize(2, 1);
    const unsigned char yuyv[4] = {16, 128, 235, 128};
    texture.convertYuyv(yuyv);
    const unsigned char expected[6] = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(std::memcmp(texture.pixels(), expected, 6), 0);
    const unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
    texture.copyRgb(rgb);
    EXPECT_EQ(std::memcmp(texture.pixels(), rgb, 6), 0);
}

// The colour of column x, row y of a waveform image.
std::uint32_t at(const Texture& texture, int x, int y)
{
    return pixel(texture, y * texture.imageWidth() + x);
}

TEST(TextureTest, WaveformColumnsShowEachChannelsRange)
{
    Texture texture;
    texture.setSize(8, 256);
    // Two columns of two stereo frames: left swings to +/-0x1000, right only up to 0x0800.
    const std::int16_t samples[] = {0x1000, 0x0800, -0x1000, 0, 0x0100, 0x0100, 0, 0};
    texture.drawAudioWaveform(samples, 4, 2, true, false);
    EXPECT_EQ(texture.writeColumn(), 2);
    EXPECT_EQ(at(texture, 0, 128 + 17), 0x444444u); // above both
    EXPECT_EQ(at(texture, 0, 128 + 12), 0xFF0000u); // in the left range only
    EXPECT_EQ(at(texture, 0, 128 + 4), 0xFFFF00u);  // in both
    EXPECT_EQ(at(texture, 0, 128 - 12), 0xFF0000u); // below the right's zero
    EXPECT_EQ(at(texture, 0, 128 - 17), 0x444444u); // below both
    EXPECT_EQ(at(texture, 1, 128 + 1), 0xFFFF00u);
    EXPECT_EQ(at(texture, 1, 128 + 2), 0x444444u);

    // Fewer frames than columns: every column's range is [0, 0]; the write column wraps.
    texture.drawAudioWaveform(samples, 1, 7, false, true);
    EXPECT_EQ(texture.writeColumn(), 1);
    EXPECT_EQ(at(texture, 7, 128), 0xFFFF00u);
    EXPECT_EQ(at(texture, 7, 129), 0x404040u);
}

TEST(TextureTest, ScrollBringsTheOtherSlotsColumnsAcrossTheWrap)
{
    Texture first, second;
    first.setSize(4, 256);
    second.setSize(4, 256);
    const std::int16_t loud[] = {0x7000, 0x7000, 0x7000};
    second.drawAudioWaveform(loud, 3, 3, false, true); // columns 0-2, write column 3
    first.scrollFrom(second);
    EXPECT_EQ(first.writeColumn(), 3);
    EXPECT_EQ(at(first, 2, 200), 0xFF0000u);
    EXPECT_EQ(at(first, 3, 200), 0x80808080u);

    first.drawAudioWaveform(loud, 2, 2, false, false); // columns 3 and 0, write column 1
    second.scrollFrom(first);
    EXPECT_EQ(second.writeColumn(), 1);
    EXPECT_EQ(at(second, 3, 250), 0x444444u);
    EXPECT_EQ(at(second, 0, 250), 0x444444u);
    EXPECT_EQ(at(second, 1, 250), 0x404040u);
}

} // namespace
} // namespace Kestravion::Test
