// Speed of every depth filter at 320 × 240 and 640 × 480, in nanoseconds and bytes moved per pixel, each
// next to a memcpy that moves as many bytes ("Memcpy/<filter>").
#include "ZQFilter/ZQFilter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

struct ReleaseBlock
{
    void operator()(void* block) const { ZQFilter_aligned_free(block); }
};

// A 16-byte aligned map of `count` values.
template <typename T>
class Map
{
public:
    explicit Map(std::size_t count)
        : m_block(static_cast<T*>(ZQFilter_aligned_malloc(count * sizeof(T))))
        , m_count(count)
    {
        if (!m_block)
            throw std::bad_alloc();
        std::memset(m_block.get(), 0, count * sizeof(T));
    }

    T* data() { return m_block.get(); }
    std::size_t size() const { return m_count; }
    void copyFrom(const Map& other) { std::memcpy(data(), other.m_block.get(), m_count * sizeof(T)); }

private:
    std::unique_ptr<T, ReleaseBlock> m_block;
    std::size_t m_count;
};

constexpr std::int16_t holeValue = 32001;
constexpr std::int16_t saturatedValue = 32002;

// Depths below `maxDepth` in millimetres, with about 5 % holes and 2 % saturated pixels.
Map<std::int16_t> depthMap(std::size_t count, std::uint32_t seed, std::int32_t maxDepth = 7999)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::int32_t> depth(300, maxDepth);
    std::uniform_int_distribution<std::int32_t> kind(0, 99);
    Map<std::int16_t> map(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t k = kind(generator);
        map.data()[i] = k < 5 ? holeValue : k < 7 ? saturatedValue : std::int16_t(depth(generator));
    }
    return map;
}

template <typename T>
Map<T> uniformMap(std::size_t count, std::uint32_t seed, T low, T high)
{
    std::mt19937 generator(seed);
    Map<T> map(count);
    if constexpr (std::is_floating_point_v<T>) {
        std::uniform_real_distribution<T> distribution(low, high);
        for (std::size_t i = 0; i < count; ++i)
            map.data()[i] = distribution(generator);
    } else {
        std::uniform_int_distribution<std::int32_t> distribution(low, high);
        for (std::size_t i = 0; i < count; ++i)
            map.data()[i] = T(distribution(generator));
    }
    return map;
}

// Bytes a filter call must read and write per pixel: every map it reads or writes, counted once each way.
struct Traffic
{
    double read;
    double written;
};

// "s/px" is the time per pixel (shown with a unit prefix: 450p is 0.45 ns); "B/px" the bytes moved per pixel.
void report(benchmark::State& state, std::size_t pixels, const Traffic& traffic)
{
    const double bytes = traffic.read + traffic.written;
    state.counters["s/px"] = benchmark::Counter(
            double(pixels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["B/px"] = bytes;
    state.SetBytesProcessed(std::int64_t(double(state.iterations()) * double(pixels) * bytes));
}

// Copies (read + written) / 2 bytes a pixel, so that it moves as many bytes as the filter it stands beside.
void memcpyLike(benchmark::State& state, Traffic traffic)
{
    const std::size_t pixels = std::size_t(state.range(0)) * state.range(1);
    const std::size_t bytes = std::size_t(double(pixels) * (traffic.read + traffic.written) / 2);
    Map<unsigned char> from(bytes);
    Map<unsigned char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    report(state, pixels, traffic);
}

void confidenceFilter(benchmark::State& state, bool vector)
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::size_t pixels = std::size_t(width) * height;
    Map<std::int16_t> depth = depthMap(pixels, 1);
    Map<std::int16_t> confidence = uniformMap<std::int16_t>(pixels, 2, 0, 4000);
    const auto filter = vector ? ZQFilter_confidenceFiltering_SIMD : ZQFilter_confidenceFiltering_ALU;
    for (auto _ : state) {
        filter(depth.data(), confidence.data(), width, height, 3000, 7000, 20, 3000, holeValue);
        benchmark::ClobberMemory();
    }
    report(state, pixels, {4, 2});
}

void ar1Vertical(benchmark::State& state, bool vector)
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::size_t pixels = std::size_t(width) * height;
    Map<std::int16_t> src = depthMap(pixels, 3, 4000);
    Map<std::int16_t> scratch(pixels);
    Map<std::int16_t> dst(pixels);
    const auto filter = vector ? ZQFilter_AR1_VerticalSmoothing_SIMD : ZQFilter_AR1_VerticalSmoothing_ALU;
    for (auto _ : state) {
        filter(src.data(), width, height, 4095, 5, 3, 3, scratch.data(), dst.data());
        benchmark::ClobberMemory();
    }
    // The source and the result, and the forward pass through the caller's scratch map.
    report(state, pixels, {4, 4});
}

void ar1Smoothing2D(benchmark::State& state)
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::size_t pixels = std::size_t(width) * height;
    Map<std::int16_t> src = depthMap(pixels, 4, 4000);
    Map<std::int16_t> scratch(std::max(width, height));
    Map<std::int16_t> dst(pixels);
    for (auto _ : state) {
        ZQFilter_AR1_Smoothing2D(src.data(), width, height, 3, scratch.data(), dst.data());
        benchmark::ClobberMemory();
    }
    // Rows from the source into the result, then the columns of the result in place.
    report(state, pixels, {4, 4});
}

enum class EparKind
{
    Scalar,
    Fast,
    FullRange,
};

void epar1Vertical(benchmark::State& state, EparKind kind)
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::size_t pixels = std::size_t(width) * height;
    // Threshold 4000 with shift 3 fits the fast kernel; 8000 needs the full-range one.
    const std::int16_t threshold = kind == EparKind::FullRange ? 8000 : 4000;
    Map<std::int16_t> src = depthMap(pixels, 5, threshold - 1);
    Map<std::int16_t> valueState(pixels);
    Map<std::int16_t> deltaState(pixels);
    Map<std::int16_t> dst(pixels);
    const auto filter = kind == EparKind::Scalar ? ZQFilter_EPAR1_VerticalSmoothing_ALU
                                                 : ZQFilter_EPAR1_VerticalSmoothing_SIMD;
    for (auto _ : state) {
        filter(src.data(), width, height, threshold, 5, 3, 3, 1, 3, 2, valueState.data(), deltaState.data(),
               dst.data());
        benchmark::ClobberMemory();
    }
    // The source and the result, and both state maps written going down and read going up.
    report(state, pixels, {6, 6});
}

void geometry(benchmark::State& state,
              std::uint32_t (*operation)(const std::int16_t*, std::uint32_t, std::uint32_t, std::int16_t*))
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::size_t pixels = std::size_t(width) * height;
    Map<std::int16_t> src = depthMap(pixels, 6);
    Map<std::int16_t> dst(pixels);
    for (auto _ : state) {
        operation(src.data(), width, height, dst.data());
        benchmark::ClobberMemory();
    }
    report(state, pixels, {2, 2});
}

enum class ShampooKind
{
    PlainScalar,
    PlainVector,
    Adaptive,
    FillHoles,
    FillHoles2,
};

// Every call consumes the data and weight maps, so they are refilled outside the timed part. Traffic per
// call: preparation (read data and weight, write result, data and weight), then per iteration reading u,
// both duals, data and weight (and both step maps when adaptive) and writing u and both duals; the
// fill-holes front ends add their conversions.
void shampoo(benchmark::State& state, ShampooKind kind)
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::int32_t iterations = std::int32_t(state.range(2));
    const std::size_t pixels = std::size_t(width) * height;
    const Map<float> dataSource = uniformMap<float>(pixels, 7, 0.3f, 8.0f);
    const Map<float> weightSource = uniformMap<float>(pixels, 8, 0.0f, 10.0f);
    Map<std::int16_t> depthSource = depthMap(pixels, 9);
    Map<std::uint8_t> mask = uniformMap<std::uint8_t>(pixels, 10, 0, 3);
    Map<float> data(pixels), weight(pixels), result(pixels), sigmaX(pixels), sigmaY(pixels);
    Map<std::int16_t> depth(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        sigmaX.data()[i] = 0.5f;
        sigmaY.data()[i] = 0.5f;
    }

    ShampooData* handle = nullptr;
    if (kind == ShampooKind::PlainScalar || kind == ShampooKind::PlainVector)
        ZQFilter_Shampoo_Initialize(&handle, width, height, data.data(), weight.data(), result.data());
    else if (kind == ShampooKind::FillHoles)
        ZQFilter_ShampooFillHoles_Initialize(&handle, width, height, depth.data(), mask.data(), data.data(),
                                             weight.data(), result.data());
    else
        ZQFilter_ShampooFillHoles2_Initialize(&handle, width, height, depth.data(), mask.data(),
                                              sigmaX.data(), sigmaY.data(), data.data(), weight.data(),
                                              result.data());

    for (auto _ : state) {
        state.PauseTiming();
        data.copyFrom(dataSource);
        weight.copyFrom(weightSource);
        depth.copyFrom(depthSource);
        state.ResumeTiming();
        switch (kind) {
        case ShampooKind::PlainScalar:
            ZQFilter_Shampoo_Filter_ALU(handle, 0.25f, 0.5f, iterations);
            break;
        case ShampooKind::PlainVector:
            ZQFilter_Shampoo_Filter_SIMD(handle, 0.25f, 0.5f, iterations);
            break;
        case ShampooKind::Adaptive:
            ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(handle, 0.25f, std::uint32_t(iterations));
            break;
        case ShampooKind::FillHoles:
            ZQFilter_ShampooFillHoles_Filter_SIMD(handle, 10.0f, 2.0f, 0.0f, iterations, 0.5f, 0.25f);
            break;
        case ShampooKind::FillHoles2:
            ZQFilter_ShampooFillHoles2_Filter_SIMD(handle, 10.0f, std::uint32_t(iterations), 0.5f, 0.25f);
            break;
        }
        benchmark::ClobberMemory();
    }
    // Every Release function destroys the record the same way.
    ZQFilter_Shampoo_Release(handle);
    const bool adaptive = kind == ShampooKind::Adaptive || kind == ShampooKind::FillHoles2;
    Traffic traffic{8 + iterations * (adaptive ? 28.0 : 20.0), 12 + iterations * 12.0};
    if (adaptive)
        traffic.written += 8;
    if (kind == ShampooKind::FillHoles) {
        traffic.read += 3 + 7;
        traffic.written += 8 + 2;
    }
    if (kind == ShampooKind::FillHoles2) {
        traffic.read += 3 + 4;
        traffic.written += 16 + 2;
    }
    report(state, pixels, traffic);
}

void tapFilter(benchmark::State& state, bool vector)
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::size_t pixels = std::size_t(width) * height;
    Map<std::int16_t> input = depthMap(pixels, 11);
    Map<std::int16_t> output(pixels);
    TapFilterData* handle = nullptr;
    ZQFilter_TapFilter_Initialize(&handle, input.data(), width, height);
    for (auto _ : state) {
        if (vector)
            ZQFilter_TapFilter_SIMD(handle, 100, output.data());
        else
            ZQFilter_TapFilter_ALU(handle, 100, output.data());
        benchmark::ClobberMemory();
    }
    ZQFilter_TapFilter_Release(handle);
    // Input and previous output read; output and previous output written.
    report(state, pixels, {4, 4});
}

void confidenceTapFilter(benchmark::State& state, bool vector)
{
    const std::uint32_t width = std::uint32_t(state.range(0));
    const std::uint32_t height = std::uint32_t(state.range(1));
    const std::size_t pixels = std::size_t(width) * height;
    Map<std::int16_t> input = depthMap(pixels, 12);
    Map<std::int16_t> confidence = uniformMap<std::int16_t>(pixels, 13, 0, 4000);
    Map<std::int16_t> output(pixels);
    ConfidenceTapFilterData* handle = nullptr;
    ZQFilter_ConfidenceTapFilter_Initialize(&handle, input.data(), confidence.data(), width, height, 200,
                                            3000, 120, 15);
    for (auto _ : state) {
        if (vector)
            ZQFilter_ConfidenceTapFilter_SIMD(handle, output.data());
        else
            ZQFilter_ConfidenceTapFilter_ALU(handle, output.data());
        benchmark::ClobberMemory();
    }
    ZQFilter_ConfidenceTapFilter_Release(handle);
    // Input, confidence and previous output read (plus the table); output and previous output written.
    report(state, pixels, {6, 4});
}

struct FilterBenchmark
{
    const char* name;
    Traffic traffic;
    std::function<void(benchmark::State&)> run;
};

void registerAll()
{
    const std::vector<FilterBenchmark> filters{
            {"ConfidenceFilter_SIMD", {4, 2}, [](benchmark::State& s) { confidenceFilter(s, true); }},
            {"ConfidenceFilter_ALU", {4, 2}, [](benchmark::State& s) { confidenceFilter(s, false); }},
            {"AR1_VerticalSmoothing_SIMD", {4, 4}, [](benchmark::State& s) { ar1Vertical(s, true); }},
            {"AR1_VerticalSmoothing_ALU", {4, 4}, [](benchmark::State& s) { ar1Vertical(s, false); }},
            {"AR1_Smoothing2D", {4, 4}, [](benchmark::State& s) { ar1Smoothing2D(s); }},
            {"EPAR1_VerticalSmoothing_SIMD_fast",
             {6, 6},
             [](benchmark::State& s) { epar1Vertical(s, EparKind::Fast); }},
            {"EPAR1_VerticalSmoothing_SIMD_full_range",
             {6, 6},
             [](benchmark::State& s) { epar1Vertical(s, EparKind::FullRange); }},
            {"EPAR1_VerticalSmoothing_ALU",
             {6, 6},
             [](benchmark::State& s) { epar1Vertical(s, EparKind::Scalar); }},
            {"FlipImage", {2, 2}, [](benchmark::State& s) { geometry(s, ZQFilter_FlipImage); }},
            {"Rotate90CWImage", {2, 2}, [](benchmark::State& s) { geometry(s, ZQFilter_Rotate90CWImage); }},
            {"TapFilter_SIMD", {4, 4}, [](benchmark::State& s) { tapFilter(s, true); }},
            {"TapFilter_ALU", {4, 4}, [](benchmark::State& s) { tapFilter(s, false); }},
            {"ConfidenceTapFilter_SIMD", {6, 4}, [](benchmark::State& s) { confidenceTapFilter(s, true); }},
            {"ConfidenceTapFilter_ALU", {6, 4}, [](benchmark::State& s) { confidenceTapFilter(s, false); }},
    };
    for (const FilterBenchmark& filter : filters) {
        benchmark::RegisterBenchmark(filter.name, filter.run)->Args({320, 240})->Args({640, 480});
        benchmark::RegisterBenchmark((std::string("Memcpy/") + filter.name).c_str(), memcpyLike,
                                     filter.traffic)
                ->Args({320, 240})
                ->Args({640, 480});
    }

    // Width, height, iterations: one iteration shows the fixed cost, ten is the pipeline's default.
    const struct
    {
        const char* name;
        ShampooKind kind;
    } shampoos[] = {{"Shampoo_Filter_ALU", ShampooKind::PlainScalar},
                    {"Shampoo_Filter_SIMD", ShampooKind::PlainVector},
                    {"Shampoo_Filter_Adaptive_Sigma_SIMD", ShampooKind::Adaptive},
                    {"ShampooFillHoles_Filter_SIMD", ShampooKind::FillHoles},
                    {"ShampooFillHoles2_Filter_SIMD", ShampooKind::FillHoles2}};
    for (const auto& s : shampoos) {
        benchmark::RegisterBenchmark(s.name, shampoo, s.kind)
                ->Args({320, 240, 1})
                ->Args({320, 240, 10})
                ->Args({640, 480, 1})
                ->Args({640, 480, 10})
                ->UseRealTime();
    }
    // One plain iteration moves 32 bytes a pixel within a working set that stays in the cache; its memcpy
    // stands beside the difference between the ten-iteration and the one-iteration call.
    benchmark::RegisterBenchmark("Memcpy/Shampoo_iteration", memcpyLike, Traffic{20, 12})
            ->Args({320, 240})
            ->Args({640, 480});
}

const bool registered = (registerAll(), true);

} // namespace
