// Display textures: power-of-two sizes, the palette lookups with their flag entries, the confidence
// darkening, the audio waveform's scroll and drawing, and the block-wise conversions bit for bit against
// their one-value-at-a-time forms.
#include "render/Texture.h"
#include "render/DepthPalette.h"
#include "render/YuyvConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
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
    // Copies the four bytes into a word, since the byte buffer may not be read through an integer
    // pointer. Pixels are counted from the start of the buffer, without regard to rows.
    std::memcpy(&word, texture.pixels() + 4 * index, 4);
    return word;
}

// A requested image size and the texture size expected for it, each side rounded up to a power of
// two by itself.
struct SizeCase
{
    int width, height, textureWidth, textureHeight;
};

TEST(TextureTest, SizesArePowersOfTwoAndReallocateOnlyWhenTheByteSizeChanges)
{
    Texture texture;
    // A new texture already owns a buffer before any setSize, filled with 128 up to its last byte.
    EXPECT_EQ(texture.byteSize(), 524288);
    EXPECT_EQ(texture.pixels()[524287], 128);
    // 640 goes up to 1024 and 480 to 512, while sides that are powers of two already, such as 256,
    // 2 and 1, stay as they are.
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
    // 77 differs from the fill value 128, so it shows whether the pixels outlive the next setSize.
    const std::vector<std::uint16_t> values(160 * 120, 77);
    texture.fromDepthLinear(values.data(), palette);
    texture.setAllocated(true);
    texture.setUploaded(true);
    texture.setSize(160, 100);
    EXPECT_EQ(texture.textureWidth(), 256);
    EXPECT_EQ(pixel(texture, 0), 77u);
    EXPECT_FALSE(texture.isAllocated());
    EXPECT_TRUE(texture.isUploaded());
    // 200 rounds up to 256 where 100 gave 128, so the buffer grows from 131072 to 262144 bytes. It
    // is filled with 128 again and no longer counts as uploaded.
    texture.setSize(160, 200);
    EXPECT_EQ(texture.pixels()[0], 128);
    EXPECT_FALSE(texture.isUploaded());
}

// The value is in millimetres for the 16-bit depth cases and in metres for the float cases; the
// range is in metres for both. The index is the palette entry the lookup must hit.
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
    // 1000 mm at 4 m is 1000 x 32767 / 4000 = 8191.75, cut to 8191. The full range lands on 32765,
    // two short of 32767. From 32001 on, values are flags that ignore the range, and those above
    // 32004 share its entry 32772.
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
    // 32000 is the last value below the flags, so it is still scaled; at eight times the range it
    // must land beyond 32767 and not be held there.
    const std::int16_t far = 32000;
    texture.fromDepthScaled(&far, palette, 4.0f);
    EXPECT_GT(pixel(texture, 0), 32767u);
    // A range of zero or below is that of a millimetre.
    const std::int16_t one = 1;
    texture.fromDepthScaled(&one, palette, 0.001f);
    const std::uint32_t millimetre = pixel(texture, 0);
    // NaN counts as an unusable range too, and gets the same index as a range of 0.001 m.
    for (float range : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        texture.fromDepthScaled(&one, palette, range);
        EXPECT_EQ(pixel(texture, 0), millimetre) << range;
    }

    // -0.5 scales to -4095.875, is cut towards zero to -4095 and keeps its low 16 bits. The huge
    // value is first held to 2147483520, which is 0x7FFFFF80, so its low 16 bits are 0xFF80.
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

    // The linear form has four times the slope: 0.01 x 32767 / 4 x 4 = 327.67, cut to 327.
    const float sigma = 0.01f;
    texture.fromFloatLinear(&sigma, palette, 4.0f);
    EXPECT_EQ(pixel(texture, 0), 327u);
    // The direct form takes no range and has 64 entries per unit: 2.5 x 64 = 160.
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
    // From 12000 up the colour keeps its full brightness. Confidence 1 gives black because its
    // logarithm is 0, and 0 gives black as well. The palette's alpha byte is gone from all four
    // results.
    const std::uint16_t confidence[4] = {12000, 40000, 1, 0};
    texture.fromDepthWithConfidence(phase, confidence, palette);
    EXPECT_EQ(pixel(texture, 0), 0xC8C8C8u);
    EXPECT_EQ(pixel(texture, 1), 0xC8C8C8u);
    EXPECT_EQ(pixel(texture, 2), 0u);
    EXPECT_EQ(pixel(texture, 3), 0u);

    texture.setUploaded(true);
    // Without a confidence plane the call must return quietly and leave the uploaded flag set.
    texture.fromDepthWithConfidence(phase, nullptr, palette);
    EXPECT_TRUE(texture.isUploaded());
}

TEST(TextureTest, ColourFramesCopyOrConvert)
{
    // The conversion tables are filled before the first YUYV conversion.
    initYuvTables();
    Texture texture;
    texture.setSize(2, 1);
    // Two pixels share one chroma pair, and 128 means no colour. Luma 16 gives 0, and luma 235
    // gives (298 x 219 + 128) >> 8 = 255.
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
    // With 256 rows, sample value 0 lies on row 128 and a row covers 256 sample steps, so 0x1000
    // reaches 16 rows up and 0x0800 reaches 8.
    texture.setSize(8, 256);
    // Two columns of two stereo frames: left swings to +/-0x1000, right only up to 0x0800.
    const std::int16_t samples[] = {0x1000, 0x0800, -0x1000, 0, 0x0100, 0x0100, 0, 0};
    // Four frames over two columns put frames 0 and 1 in column 0 and frames 2 and 3 in column 1.
    // The last argument picks the background, 0x444444 for false and 0x404040 for true.
    texture.drawAudioWaveform(samples, 4, 2, true, false);
    EXPECT_EQ(texture.writeColumn(), 2);
    EXPECT_EQ(at(texture, 0, 128 + 17), 0x444444u); // above both
    EXPECT_EQ(at(texture, 0, 128 + 12), 0xFF0000u); // in the left range only
    EXPECT_EQ(at(texture, 0, 128 + 4), 0xFFFF00u);  // in both
    EXPECT_EQ(at(texture, 0, 128 - 12), 0xFF0000u); // below the right's zero
    EXPECT_EQ(at(texture, 0, 128 - 17), 0x444444u); // below both
    // Both channels reach 0x0100 here, which is one row above the middle; the second row above is
    // background again.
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
    // 0x7000 reaches row 128 + 112 = 240, so row 200 lies inside the bar and row 250 shows the
    // background.
    second.drawAudioWaveform(loud, 3, 3, false, true); // columns 0-2, write column 3
    first.scrollFrom(second);
    EXPECT_EQ(first.writeColumn(), 3);
    EXPECT_EQ(at(first, 2, 200), 0xFF0000u);
    // Column 3 has not been drawn in either texture, so it still holds the fill bytes of 128.
    EXPECT_EQ(at(first, 3, 200), 0x80808080u);

    first.drawAudioWaveform(loud, 2, 2, false, false); // columns 3 and 0, write column 1
    // Only columns 3 and 0 are new to the second texture. The background on row 250 tells who drew
    // a column: 0x444444 came from the first texture, 0x404040 from the second one's own drawing.
    second.scrollFrom(first);
    EXPECT_EQ(second.writeColumn(), 1);
    EXPECT_EQ(at(second, 3, 250), 0x444444u);
    EXPECT_EQ(at(second, 0, 250), 0x444444u);
    EXPECT_EQ(at(second, 1, 250), 0x404040u);
}

// The conversions one value at a time, as the texture computed them before it worked in blocks.
namespace Reference {

// NaN fails the comparison and so becomes 0.001 as well, which keeps the divisions by the range
// finite.
float usableRange(float range)
{
    return range >= 0.001f ? range : 0.001f;
}

// Turns a scaled value into a 16-bit table index: held to the int32 range, cut towards zero, then
// reduced to its low 16 bits, so a negative value wraps to the upper half of the table.
std::uint32_t floatIndex(float value)
{
    constexpr float lowest = -2147483648.0f;
    // This is the largest float below 2 to the power 31; casting anything above it to int32 would
    // be undefined.
    constexpr float highest = 2147483520.0f;
    // The order of the operands matters for NaN: the comparison is false, so NaN becomes the
    // lowest value, whose low 16 bits are 0.
    value = value > lowest ? value : lowest;
    value = value < highest ? value : highest;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) & 0xFFFF;
}

std::uint32_t floatScaled(float v, float range)
{
    const float scale = 32767.0f / usableRange(range);
    // A flag owns the half unit on both sides of it: -0.5 is still a value, and anything below it
    // down to -1.5 is the first flag. NaN fails every comparison and ends at 32772.
    if (v >= -0.5f)
        return floatIndex(v * scale);
    return v >= -1.5f ? 32769u : v >= -2.5f ? 32770u : v >= -3.5f ? 32771u : 32772u;
}

std::uint32_t floatLinear(float v, float range)
{
    // The factor of 4 makes a quarter of the range reach 32767; larger values go on into the upper
    // half and wrap beyond 65535.
    const float scale = 32767.0f / usableRange(range);
    return floatIndex(v * scale * 4.0f);
}

std::uint32_t floatDirect(float v)
{
    // 1023.984375 x 64 = 65535 is the last index before the wrap, and 1024 comes back to 0.
    return floatIndex(v * 64.0f);
}

std::uint32_t darkened(std::uint32_t colour, std::uint16_t q)
{
    // Brightness follows the logarithm of the confidence: 110 gives 4.70 / 9.39, about 0.5, so a
    // channel of 200 becomes 100. Zero is taken out first because its logarithm is minus infinity.
    const float factor = q >= 12000 ? 1.0f
                         : q == 0   ? 0.0f
                                    : std::log(static_cast<float>(q)) / std::log(12000.0f);
    // The shift binds tighter than the mask, so this takes one channel, scales it, cuts it to an
    // integer and puts it back in place. No shift of 24 is used, so alpha ends as 0.
    const auto scaled = [&](int shift) {
        return static_cast<std::uint32_t>(static_cast<float>(colour >> shift & 0xFF) * factor) << shift;
    };
    return scaled(0) | scaled(8) | scaled(16);
}

unsigned char clamped(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// Works on groups of four bytes, Y0 U Y1 V, and writes blue, green, red for both pixels. An odd
// count is rounded down to whole groups: 17 pixels write 16, and 1 writes none.
void yuyvToBgr(unsigned char* destination, const unsigned char* source, int pixelCount)
{
    for (int g = 0; g < pixelCount / 2; ++g, source += 4) {
        const int u = source[1] - 128;
        const int v = source[3] - 128;
        for (int half = 0; half < 2; ++half) {
            // The factors are scaled by 256, and the 128 rounds the later shift by 8 to the
            // nearest integer. Sums may fall outside a byte on either side, hence the clamping.
            const int luma = 298 * (source[half * 2] - 16) + 128;
            *destination++ = clamped((luma + 516 * u) >> 8);
            *destination++ = clamped((luma - 100 * u - 208 * v) >> 8);
            *destination++ = clamped((luma + 409 * v) >> 8);
        }
    }
}

} // namespace Reference

std::vector<std::uint32_t> words(const Texture& texture, int count)
{
    std::vector<std::uint32_t> result(static_cast<std::size_t>(count));
    std::memcpy(result.data(), texture.pixels(), result.size() * 4);
    return result;
}

// Every edge value, each twice over so it meets every lane of a block, then random metres; 64 x 7 + 13
// values, ending inside a block.
std::vector<float> edgeFloats()
{
    using Limits = std::numeric_limits<float>;
    constexpr float nan = Limits::quiet_NaN();
    constexpr float infinity = Limits::infinity();
    constexpr float tiny = Limits::denorm_min();
    // Each flag boundary, the float just below it, and the flag values themselves.
    std::vector<float> edges = {-5.0f};
    // The upper boundary of a flag, such as -0.5 for -1, still belongs to the class above it; only
    // the next float towards the flag falls into the flag.
    for (float flag = -1.0f; flag >= -4.0f; flag -= 1.0f) {
        edges.push_back(flag);
        edges.push_back(flag + 0.5f);
        edges.push_back(std::nextafter(flag + 0.5f, flag));
    }
    // Among these are the neighbours of the int32 limits, where the clamping has to act before the
    // cast, and the values on both sides of the 16-bit wrap.
    const float specials[] = {
            nan,           -nan,          infinity,       -infinity,        0.0f,     -0.0f,
            tiny,          -tiny,         Limits::max(),  Limits::lowest(), -1e30f,   1e30f,
            2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f,   4.99654f, 4.0f,
            1.0f,          0.001f,        1023.984375f,   1024.0f,          65535.0f, 65536.0f,
            0.0305f,       8.0f,          32767.0f,       -32768.0f,        12000.0f};
    edges.insert(edges.end(), std::begin(specials), std::end(specials));
    std::vector<float> values;
    // The 42 edges and one filler make 43 values, an odd number, so the second copy of each edge
    // starts at the other parity within a block.
    for (int lane = 0; lane < 2; ++lane) {
        values.insert(values.end(), edges.begin(), edges.end());
        values.push_back(0.25f);
    }
    // A fixed seed keeps a failing position the same from run to run.
    std::mt19937 random(54);
    std::uniform_real_distribution<float> metres(-6.0f, 12.0f);
    while (values.size() < 64 * 7 + 13)
        values.push_back(metres(random));
    return values;
}

// Pairs a texture conversion with its scalar form under one signature, so a single loop can run
// them all. These are plain function pointers, so the lambdas stored here must not capture
// anything.
struct FloatPath
{
    const char* name;
    float range;
    void (*convert)(Texture&, const float*, const DepthPalette&, float);
    std::uint32_t (*reference)(float, float);
};

TEST(TextureTest, FloatConversionsEqualTheirScalarForms)
{
    const DepthPalette palette = indexPalette();
    const std::vector<float> values = edgeFloats();
    const int count = static_cast<int>(values.size());
    Texture texture;
    texture.setSize(count, 1);
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const auto scaled = [](Texture& t, const float* v, const DepthPalette& p, float r) {
        t.fromFloatScaled(v, p, r);
    };
    const auto linear = [](Texture& t, const float* v, const DepthPalette& p, float r) {
        t.fromFloatLinear(v, p, r);
    };
    const auto direct = [](Texture& t, const float* v, const DepthPalette& p, float) {
        t.fromFloatDirect(v, p);
    };
    // The ranges 0, NaN and -3 all have to act as 0.001 m in both forms. The direct path ignores
    // its range.
    const FloatPath paths[] = {
            {"scaled at 4.99654 m", 4.99654f, scaled, Reference::floatScaled},
            {"scaled at 0.001 m", 0.001f, scaled, Reference::floatScaled},
            {"scaled at 0 m", 0.0f, scaled, Reference::floatScaled},
            {"scaled at NaN", nan, scaled, Reference::floatScaled},
            {"scaled at 1e30 m", 1e30f, scaled, Reference::floatScaled},
            {"linear at 4 m", 4.0f, linear, Reference::floatLinear},
            {"linear at -3 m", -3.0f, linear, Reference::floatLinear},
            {"linear at 7.5 m", 7.5f, linear, Reference::floatLinear},
            {"direct", 0.0f, direct, [](float v, float) { return Reference::floatDirect(v); }},
    };
    for (const FloatPath& path : paths) {
        // From each start within the first block, so every value is taken in every lane and by the tail.
        for (int start = 0; start < 5; ++start) {
            const int n = count - start;
            // The image is made as wide as the values left, 461 down to 457, so the length of the
            // tail changes along with the start.
            texture.setSize(n, 1);
            // Moving the start by single floats also hands the conversion source addresses that
            // are not aligned to a block.
            path.convert(texture, values.data() + start, palette, path.range);
            const std::vector<std::uint32_t> actual = words(texture, n);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(actual[i], path.reference(values[start + i], path.range))
                        << path.name << ", value " << values[start + i] << " at " << i << " from " << start;
            }
        }
    }
}

TEST(TextureTest, ConfidenceDarkeningEqualsItsScalarForm)
{
    // Colours with every channel value and a set alpha byte, which the darkening drops.
    DepthPalette palette("colours", DepthPalette::TableSize);
    std::mt19937 random(55);
    // In the first 256 entries red and blue rise while green falls: entry 200 is 0xFFC837C8. A
    // mix-up of green with another channel therefore shows. The rest of the table is random.
    for (std::uint32_t i = 0; i < DepthPalette::TableSize; ++i)
        palette.table()[i] =
                i < 256 ? 0xFF000000u | i << 16 | (255 - i) << 8 | i : static_cast<std::uint32_t>(random());
    // 11999 to 12001 surround the point of full brightness, and 32767 and 32768 the step where a
    // signed 16-bit comparison would change its result.
    const std::uint16_t confidenceEdges[] = {0, 1, 2, 11999, 12000, 12001, 32767, 32768, 65535};
    std::vector<std::uint16_t> values;
    std::vector<std::uint16_t> confidence;
    for (std::uint32_t colour = 0; colour < 256; ++colour) {
        for (std::uint16_t q : confidenceEdges) {
            values.push_back(static_cast<std::uint16_t>(colour));
            confidence.push_back(q);
        }
    }
    // Confidences below 13000 fall mostly under 12000, where the logarithm is really used. The 37
    // extra pairs, and the one after them, keep the count off a multiple of 16.
    for (int i = 0; i < 64 * 16 + 37; ++i) {
        values.push_back(static_cast<std::uint16_t>(random()));
        confidence.push_back(static_cast<std::uint16_t>(random() % 13000));
    }
    // The highest 16-bit value reads the far end of the lookups, at full confidence.
    values.push_back(65535);
    confidence.push_back(65535);
    const int count = static_cast<int>(values.size());
    Texture texture;
    texture.setSize(count, 1);
    texture.fromDepthWithConfidence(values.data(), confidence.data(), palette);
    const std::vector<std::uint32_t> actual = words(texture, count);
    for (int i = 0; i < count; ++i) {
        // Compares whole words, so an alpha byte left over from the palette would fail as well.
        ASSERT_EQ(actual[i], Reference::darkened(palette.table()[values[i]], confidence[i]))
                << "value " << values[i] << ", confidence " << confidence[i] << " at " << i;
    }
}

// Every Y0, U, V with Y1 its mirror, so each luma meets each chroma pair in both halves of a group; the
// lengths end inside a 16-pixel block, and a byte past the last pixel stays unwritten.
TEST(TextureTest, YuyvConversionEqualsItsScalarFormForEveryByte)
{
    initYuvTables();
    std::vector<unsigned char> source;
    // 256 x 256 x 256 groups of four bytes are 64 MiB; reserving them at once avoids repeated
    // copying while the vector grows.
    source.reserve(256 * 256 * 256 * 4 + 8);
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            for (int y = 0; y < 256; ++y) {
                const unsigned char group[4] = {static_cast<unsigned char>(y), static_cast<unsigned char>(u),
                                                static_cast<unsigned char>(255 - y),
                                                static_cast<unsigned char>(v)};
                source.insert(source.end(), group, group + 4);
            }
        }
    }
    // YUYV takes two bytes per pixel, which makes 33554432 pixels.
    const int allPixels = static_cast<int>(source.size() / 2);
    // 30 is one block and 14 pixels, 17 a block and a lone pixel, and 15 less than a block. With 1
    // there is no whole pair, so nothing may be written.
    for (const int pixelCount : {allPixels, 30, 17, 15, 1}) {
        // Both buffers start with the same mark and have one byte to spare. Comparing them whole
        // also catches a write past the end, or to the odd last pixel that the scalar form leaves
        // alone.
        std::vector<unsigned char> expected(static_cast<std::size_t>(pixelCount) * 3 + 1, 0xA5);
        std::vector<unsigned char> actual(expected.size(), 0xA5);
        Reference::yuyvToBgr(expected.data(), source.data(), pixelCount);
        yuyvToBgr(actual.data(), source.data(), pixelCount);
        ASSERT_EQ(actual, expected) << pixelCount << " pixels";
    }
}

} // namespace
} // namespace Kestravion::Test
