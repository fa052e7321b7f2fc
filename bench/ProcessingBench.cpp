// Speed of the projection helper in nanoseconds per point over a QVGA frame of points, the distortion table's
// direct index next to a scan of its keys, and the build times of the cyclic-error and ray tables.
#include "processing/calibration/CyclicErrorCorrectionTable.h"
#include "processing/projection/CalcProjectionHelper.h"
#include "processing/projection/PixelRayTables.h"

#include <Kestravion/ProjectionHelper.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

using namespace Kestravion;

// Number of pixels in a frame, 320 * 240 = 76800. The frame arrays and the output buffers have
// this length, and it is the count handed to the helper, so they must change together.
constexpr int s_width = 320;
constexpr int s_height = 240;
constexpr int s_points = s_width * s_height;

// The first intrinsics follow the requested size, the second stay at 640x480. The scale comes from
// the width alone, so callers must pass a 4:3 size or the vertical focal length and centre no
// longer fit the height. At 640x480 the scale is 2 and 221.5 becomes 443.
StereoCameraParameters cameraPair(int width, int height)
{
    const float scale = width / 320.0f;
    return StereoCameraParameters(IntrinsicParameters(width, height, 221.5f * scale, 219.75f * scale,
                                                      161.25f * scale, 118.5f * scale, -0.12f, 0.045f,
                                                      -0.008f, 0.0012f, -0.0021f),
                                  IntrinsicParameters(640, 480, 540.0f, 538.0f, 318.0f, 242.5f, 0.08f, -0.15f,
                                                      0.05f, -0.0009f, 0.0014f),
                                  ExtrinsicParameters(0.9983658f, -0.04873366f, -0.02984571f, 0.04818281f,
                                                      0.99865959f, -0.01890631f, 0.03072708f, 0.01743736f,
                                                      0.9993757f, 0.025f, -0.003f, 0.0015f));
}

// Every pixel of a QVGA depth frame, at depths that vary across it.
struct Frame
{
    // Fills the pixels row by row, then lifts them to vertices, so the same index means the same
    // pixel in all four arrays.
    Frame()
    {
        for (int v = 0; v < s_height; ++v) {
            for (int u = 0; u < s_width; ++u) {
                // Runs from 0.5 at the first pixel to 0.5 + 1.276 + 0.717 = 2.493 at the last.
                // Times 1000 that is about 2493, well inside a signed 16-bit value; the cast drops
                // the fraction.
                const float depth = 0.5f + 0.004f * u + 0.003f * v;
                fpPixels.emplace_back(Point2D(u, v), depth);
                pixels.emplace_back(Point2D(u, v), static_cast<std::int16_t>(depth * 1000));
            }
        }
        ProjectionHelper helper(cameraPair(s_width, s_height));
        // The helper writes through bare pointers, so both arrays need their full length
        // beforehand.
        fpVertices.resize(s_points);
        vertices.resize(s_points);
        helper.get3DCoordinates(fpPixels.data(), fpVertices.data(), s_points);
        helper.get3DCoordinates(pixels.data(), vertices.data(), s_points);
    }

    std::vector<FPExtended2DPoint> fpPixels;
    std::vector<Extended2DPoint> pixels;
    std::vector<FPVertex> fpVertices;
    std::vector<Vertex> vertices;
};

// Built on the first call and kept until the process ends, so pointers into its arrays stay valid
// across benchmarks.
const Frame& frame()
{
    static const Frame instance;
    return instance;
}

// The counter is elapsed time / (iterations * points). An iteration of 768 microseconds gives 768
// us / 76800 = 10 ns. It holds only for loops that handle the whole frame once per iteration.
void perPoint(benchmark::State& state)
{
    state.counters["time_per_point"] = benchmark::Counter(
            s_points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Depth pixels of either number kind to vertices.
template <typename Pixel, typename VertexType>
void Get3DCoordinates(benchmark::State& state)
{
    const ProjectionHelper helper(cameraPair(s_width, s_height));
    const Pixel* pixels;
    // The two arrays have different element types, so the branch must be chosen at compile time;
    // with a plain if, one assignment would not compile. Asking for the frame here also keeps its
    // construction out of the timed loop.
    if constexpr (std::is_same_v<Pixel, FPExtended2DPoint>)
        pixels = frame().fpPixels.data();
    else
        pixels = frame().pixels.data();
    std::vector<VertexType> out(s_points);
    for (auto _ : state) {
        helper.get3DCoordinates(pixels, out.data(), s_points);
        benchmark::DoNotOptimize(out.data());
    }
    perPoint(state);
}
BENCHMARK_TEMPLATE(Get3DCoordinates, FPExtended2DPoint, FPVertex);
BENCHMARK_TEMPLATE(Get3DCoordinates, Extended2DPoint, Vertex);

void Get2DCoordinates(benchmark::State& state)
{
    const ProjectionHelper helper(cameraPair(s_width, s_height));
    // Benchmark arguments are integers, so the plane travels as its enum value and is cast back.
    const auto plane = static_cast<CameraPlane>(state.range(0));
    std::vector<Point2D> out(s_points);
    for (auto _ : state) {
        helper.get2DCoordinates(frame().fpVertices.data(), out.data(), s_points, plane);
        benchmark::DoNotOptimize(out.data());
    }
    perPoint(state);
}
BENCHMARK(Get2DCoordinates)->ArgName("plane")->Arg(CAMERA_PLANE_COLOR)->Arg(CAMERA_PLANE_DEPTH);

void GetUVMapping(benchmark::State& state)
{
    const ProjectionHelper helper(cameraPair(s_width, s_height));
    std::vector<UV> out(s_points);
    for (auto _ : state) {
        helper.getUVMapping(frame().fpPixels.data(), out.data(), s_points);
        benchmark::DoNotOptimize(out.data());
    }
    perPoint(state);
}
BENCHMARK(GetUVMapping);

// The distortion table's index over the squared radii of a frame: the direct index against the scan of the
// keys it replaces.
std::vector<float> squaredRadii()
{
    const IntrinsicParameters depth = cameraPair(s_width, s_height).depthIntrinsics;
    std::vector<float> radii;
    for (const FPExtended2DPoint& pixel : frame().fpPixels) {
        // Shifts by the centre and divides by the focal length. Pixel (0, 0) gives x = -0.728 and
        // y = -0.539, a squared radius of about 0.82.
        const float x = (pixel.point.x - depth.cx) / depth.fx, y = (pixel.point.y - depth.cy) / depth.fy;
        radii.push_back(x * x + y * y);
    }
    return radii;
}

void FindIndexDirect(benchmark::State& state)
{
    const Calc::CalcProjectionHelper helper(cameraPair(s_width, s_height));
    const std::vector<float> radii = squaredRadii();
    for (auto _ : state) {
        // Adding up the indices makes every lookup count towards a result the compiler has to
        // keep.
        int sum = 0;
        for (const float q : radii)
            sum += helper.findIndex(q);
        benchmark::DoNotOptimize(sum);
    }
    perPoint(state);
}
BENCHMARK(FindIndexDirect);

void FindIndexScan(benchmark::State& state)
{
    std::vector<float> keys;
    // Keys are 0.00195 apart and the key at 399 is about 0.778.
    for (int i = 0; i < Calc::CalcProjectionHelper::s_distortionTableSize; ++i)
        keys.push_back(static_cast<float>(i) * 0.78f / 400.0f);
    const std::vector<float> radii = squaredRadii();
    for (auto _ : state) {
        int sum = 0;
        for (const float q : radii) {
            // Stays 399 when no interval matches, as for the frame's corner at 0.82, which costs
            // the full 399 tests. A radius of 0.01 lies between keys 5 (0.00975) and 6 (0.0117)
            // and stops at index 5.
            int index = 399;
            for (int i = 0; i < 399; ++i) {
                if (keys[i] <= q && q < keys[i + 1]) {
                    index = i;
                    break;
                }
            }
            sum += index;
        }
        benchmark::DoNotOptimize(sum);
    }
    perPoint(state);
}
BENCHMARK(FindIndexScan);

void CyclicErrorTable(benchmark::State& state)
{
    const std::vector<float> harmonics{0.012f,  -0.008f, 0.02f,    0.005f,  -0.004f, 0.003f,
                                       0.006f,  -0.002f, 0.001f,   0.0015f, -0.001f, 0.0005f,
                                       0.0008f, 0.0004f, -0.0003f, 0.0002f};
    struct Row
    {
        ROM::CyclicErrorCorrectionData record;
        bool direct;
        bool exact;
    };
    // The benchmark argument is the position in this array, so reordering rows changes what each
    // kind measures, and a new row needs a wider argument range.
    const Row rows[] = {
            {{ROM::CYCLIC_ERROR_NONE, {}}, false, false},
            {{ROM::CYCLIC_ERROR_C2S2C4S4, {0.01f, 0.005f, -0.002f, 0.001f}}, false, false},
            {{ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, harmonics}, true, false},
            {{ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, harmonics}, true, true},
            {{ROM::CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, harmonics}, false, false},
    };
    const Row& row = rows[state.range(0)];
    // Allocated once and refilled by each iteration, so the allocation is not timed.
    Calc::CyclicErrorLookupTable table(Calc::s_cyclicErrorTableSize);
    for (auto _ : state) {
        Calc::generate_cyclic_error_correction_lookup_table_brads(row.record, table, row.direct, row.exact);
        benchmark::DoNotOptimize(table.data());
    }
}
// 0 identity, 1 C2S2C4S4, 2 harmonics fast forward, 3 harmonics exact forward, 4 harmonics inverse (what the
// depth processor builds).
BENCHMARK(CyclicErrorTable)->ArgName("kind")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void RayTables(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
    const StereoCameraParameters parameters = cameraPair(width, height);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    // Six planes of one float per pixel lie end to end, plane k starting at k * pixels. At width
    // 640 a plane has 307200 floats and the buffer 1843200.
    std::vector<float> planes(6 * pixels);
    for (auto _ : state) {
        Calc::compute_undistorted_ray_tables(
                planes.data(), planes.data() + pixels, planes.data() + 2 * pixels, planes.data() + 3 * pixels,
                planes.data() + 4 * pixels, planes.data() + 5 * pixels, width, height, parameters);
        benchmark::DoNotOptimize(planes.data());
    }
}
BENCHMARK(RayTables)->ArgName("width")->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);

} // namespace
