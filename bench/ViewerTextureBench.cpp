// The viewer's texture conversions at VGA, each against a plain table-lookup loop over the same values
// (goal: at most 1.5 times its time).
#include "render/DepthPalette.h"
#include "render/Texture.h"
#include "render/YuyvConversion.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Times each texture conversion on one shared, pseudo-random frame and sets plain lookup loops
// beside it as yardsticks. The frame is built on first use, ahead of a benchmark's timed loop, and
// then reused, so conversions and baselines read identical input. Conversions write into the
// frame's texture and the 32-bit lookup loops into its out buffer, each pass overwriting the last.
// A second kind of baseline first runs a conversion through an identity palette to learn which
// entries it picks, then times only the lookups at those entries.
constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Pixels = Width * Height;

struct VgaFrame
{
    VgaFrame()
        : palette("bench", DepthPalette::TableSize)
        , depth(Pixels)
        , confidence(Pixels)
        , metres(Pixels)
        , yuyv(Pixels * 2)
        , out(Pixels)
    {
        // The fixed seed gives the same sequence on every run. All the fills draw from this one
        // generator, so adding or reordering draws changes the data after them.
        std::mt19937 random(55);
        for (std::uint32_t i = 0; i < DepthPalette::TableSize; ++i)
            palette.table()[i] = static_cast<std::uint32_t>(random());
        for (int i = 0; i < Pixels; ++i) {
            // 0 to 4999, which stays inside the palette table when used directly as an index and
            // stays positive when read as int16_t.
            depth[i] = static_cast<std::uint16_t>(random() % 5000);
            confidence[i] = static_cast<std::uint16_t>(random() % 16000);
            // The same depth divided by 1000, so 2500 becomes 2.5.
            metres[i] = static_cast<float>(depth[i]) / 1000.0f;
        }
        for (unsigned char& byte : yuyv)
            byte = static_cast<unsigned char>(random());
        texture.setSize(Width, Height);
        // Called here so that its cost falls outside the timed loops.
        initYuvTables();
    }

    DepthPalette palette;
    std::vector<std::uint16_t> depth;
    std::vector<std::uint16_t> confidence;
    std::vector<float> metres;
    std::vector<unsigned char> yuyv;
    // Destination of the plain 32-bit lookup loops; the conversions write to texture instead.
    std::vector<std::uint32_t> out;
    Texture texture;
};

VgaFrame& frame()
{
    static VgaFrame instance;
    return instance;
}

void BM_PlainTableLookup(benchmark::State& state)
{
    VgaFrame& f = frame();
    const std::uint32_t* table = f.palette.table();
    for (auto _ : state) {
        for (int i = 0; i < Pixels; ++i)
            f.out[i] = table[f.depth[i]];
        // Without this pair the compiler could treat the stores as unused and drop the loop.
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainTableLookup);

// The baseline of the colour conversion: one lookup in a 256-entry table per source byte.
void BM_PlainByteLookup(benchmark::State& state)
{
    // Two source bytes a pixel make 614400 lookups an iteration, against 307200 in the palette
    // loop.
    VgaFrame& f = frame();
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(255 - i);
    std::vector<unsigned char> out(f.yuyv.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < f.yuyv.size(); ++i)
            out[i] = table[f.yuyv[i]];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainByteLookup);

// One conversion of the whole VGA frame into its texture per iteration.
template <typename Conversion>
void BM_Conversion(benchmark::State& state, Conversion conversion)
{
    VgaFrame& f = frame();
    for (auto _ : state) {
        conversion(f);
        benchmark::ClobberMemory();
    }
}

// Slightly below the largest metres value: depths 4997 to 4999 give 4.997 to 4.999 and lie beyond
// it, so the scaled conversions also meet a few values out of range.
constexpr float Range = 4.99654f;

BENCHMARK_CAPTURE(BM_Conversion, FromDepthLinear,
                  [](VgaFrame& f) { f.texture.fromDepthLinear(f.depth.data(), f.palette); });
BENCHMARK_CAPTURE(BM_Conversion, FromDepthScaled, [](VgaFrame& f) {
    f.texture.fromDepthScaled(reinterpret_cast<const std::int16_t*>(f.depth.data()), f.palette, Range);
});
BENCHMARK_CAPTURE(BM_Conversion, FromFloatScaled,
                  [](VgaFrame& f) { f.texture.fromFloatScaled(f.metres.data(), f.palette, Range); });
BENCHMARK_CAPTURE(BM_Conversion, FromFloatLinear,
                  [](VgaFrame& f) { f.texture.fromFloatLinear(f.metres.data(), f.palette, Range); });
BENCHMARK_CAPTURE(BM_Conversion, FromFloatDirect,
                  [](VgaFrame& f) { f.texture.fromFloatDirect(f.metres.data(), f.palette); });
BENCHMARK_CAPTURE(BM_Conversion, FromDepthWithConfidence, [](VgaFrame& f) {
    f.texture.fromDepthWithConfidence(f.depth.data(), f.confidence.data(), f.palette);
});
BENCHMARK_CAPTURE(BM_Conversion, ConvertYuyv, [](VgaFrame& f) { f.texture.convertYuyv(f.yuyv.data()); });

// The plain lookup loop at the indices a conversion computes (found once through a palette whose entry i is
// i): the conversion's floor, as its indices spread over more of the 256 KiB table than the depth values.
template <typename Conversion>
void BM_PlainLookupAtIndicesOf(benchmark::State& state, Conversion conversion)
{
    // With the identity palette, a pixel coloured from entry 1234 holds the number 1234, and the
    // timed loop then reads entry 1234 of the real table. This preparation is untimed and uses its
    // own texture, leaving the shared one alone.
    VgaFrame& f = frame();
    DepthPalette identity("identity", DepthPalette::TableSize);
    for (std::uint32_t i = 0; i < DepthPalette::TableSize; ++i)
        identity.table()[i] = i;
    Texture indexTexture;
    indexTexture.setSize(Width, Height);
    conversion(f, indexTexture, identity);
    std::vector<std::uint32_t> indices(Pixels);
    // Relies on the texture holding Pixels tightly packed values of four bytes each.
    std::memcpy(indices.data(), indexTexture.pixels(), indices.size() * 4);
    const std::uint32_t* table = f.palette.table();
    for (auto _ : state) {
        for (int i = 0; i < Pixels; ++i)
            f.out[i] = table[indices[i]];
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}

// These captures must pass the same source and Range as their BM_Conversion namesakes, or the
// indices would no longer be those of the timed conversion.
BENCHMARK_CAPTURE(BM_PlainLookupAtIndicesOf, FromDepthScaled,
                  [](VgaFrame& f, Texture& t, const DepthPalette& p) {
                      t.fromDepthScaled(reinterpret_cast<const std::int16_t*>(f.depth.data()), p, Range);
                  });
BENCHMARK_CAPTURE(BM_PlainLookupAtIndicesOf, FromFloatScaled,
                  [](VgaFrame& f, Texture& t, const DepthPalette& p) {
                      t.fromFloatScaled(f.metres.data(), p, Range);
                  });
BENCHMARK_CAPTURE(BM_PlainLookupAtIndicesOf, FromFloatLinear,
                  [](VgaFrame& f, Texture& t, const DepthPalette& p) {
                      t.fromFloatLinear(f.metres.data(), p, Range);
                  });
BENCHMARK_CAPTURE(BM_PlainLookupAtIndicesOf, FromFloatDirect,
                  [](VgaFrame& f, Texture& t, const DepthPalette& p) {
                      t.fromFloatDirect(f.metres.data(), p);
                  });

} // namespace
