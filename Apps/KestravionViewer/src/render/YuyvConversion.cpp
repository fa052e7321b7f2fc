// The YUYV to blue-green-red conversion through integer tables.
#include "render/YuyvConversion.h"

#include <cstdint>
#include <cstring>

namespace {

// Sums reaching the clamp, shifted by 8, stay within -277..534; the table covers -280..539.
constexpr int ClampOffset = 280;
constexpr int ClampSize = 820;

struct YuvTables
{
    std::int32_t luma[256];
    std::int32_t redFromV[256];
    std::int32_t greenFromU[256];
    std::int32_t greenFromV[256];
    std::int32_t blueFromU[256];
    // One copy per output channel, as the conversion reads them.
    unsigned char clamp[3][ClampSize];
};

YuvTables tables;

} // namespace

void initYuvTables()
{
    for (int i = 0; i < 256; ++i) {
        tables.luma[i] = 298 * (i - 16) + 128;
        tables.redFromV[i] = 409 * (i - 128);
        tables.greenFromU[i] = -100 * (i - 128);
        tables.greenFromV[i] = -208 * (i - 128);
        tables.blueFromU[i] = 516 * (i - 128);
    }
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < ClampSize; ++i) {
            const int k = i - ClampOffset;
            tables.clamp[channel][i] = static_cast<unsigned char>(k <= 0 ? 0 : k >= 255 ? 255 : k);
        }
    }
}

void yuyvToBgr(unsigned char* destination, const unsigned char* source, int pixelCount)
{
    const unsigned char* blueClamp = tables.clamp[0] + ClampOffset;
    const unsigned char* greenClamp = tables.clamp[1] + ClampOffset;
    const unsigned char* redClamp = tables.clamp[2] + ClampOffset;
    const int groups = pixelCount / 2;
    for (int g = 0; g < groups; ++g, source += 4) {
        const int u = source[1];
        const int v = source[3];
        const std::int32_t blue = tables.blueFromU[u];
        const std::int32_t green = tables.greenFromU[u] + tables.greenFromV[v];
        const std::int32_t red = tables.redFromV[v];
        for (int half = 0; half < 2; ++half) {
            const std::int32_t luma = tables.luma[source[half * 2]];
            *destination++ = blueClamp[(luma + blue) >> 8];
            *destination++ = greenClamp[(luma + green) >> 8];
            *destination++ = redClamp[(luma + red) >> 8];
        }
    }
}

void copyRgbPixels(unsigned char* destination, const unsigned char* source, int pixelCount)
{
    if (pixelCount > 0)
        std::memcpy(destination, source, static_cast<std::size_t>(pixelCount) * 3);
}
