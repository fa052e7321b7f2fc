// Writes the ray tables and the projection helper's results for the distorted camera pair into a folder, for
// compare_with_opencv.py to check against an independent implementation of the same lens model.
#include "ProjectionTestParameters.h"
#include "processing/projection/PixelRayTables.h"
#include "processing/simd/Processor.h"

#include <Kestravion/ProjectionHelper.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;

// Dumps the elements' bytes just as they lie in memory, with no header or count, so the reader
// must already know the element type, the number of elements and this machine's byte order. A file
// that could not be opened leaves the stream failed; the write then does nothing and the result is
// false.
template <typename T>
bool writeArray(const std::string& path, const std::vector<T>& values)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(T)));
    return static_cast<bool>(file);
}

// Writes three lines of text: the depth intrinsics, the color intrinsics, then the rotation row by
// row followed by the translation. k3 stands before p1 and p2 here, whereas OpenCV's coefficient
// vector runs k1, k2, p1, p2, k3, so a reader has to reorder them.
bool writeParameters(const std::string& path, const StereoCameraParameters& p)
{
    std::ofstream file(path);
    // Nine significant digits bring any 32-bit float back from text unchanged; the stream's
    // default of six would not.
    file.precision(9);
    for (const IntrinsicParameters& c : {p.depthIntrinsics, p.colorIntrinsics})
        file << c.width << ' ' << c.height << ' ' << c.fx << ' ' << c.fy << ' ' << c.cx << ' ' << c.cy << ' '
             << c.k1 << ' ' << c.k2 << ' ' << c.k3 << ' ' << c.p1 << ' ' << c.p2 << '\n';
    const ExtrinsicParameters& e = p.extrinsics;
    file << e.r11 << ' ' << e.r12 << ' ' << e.r13 << ' ' << e.r21 << ' ' << e.r22 << ' ' << e.r23 << ' '
         << e.r31 << ' ' << e.r32 << ' ' << e.r33 << ' ' << e.t1 << ' ' << e.t2 << ' ' << e.t3 << '\n';
    return static_cast<bool>(file);
}

// Flattens records of equal-typed fields into one array.
template <typename Field, typename Record>
std::vector<Field> flatten(const std::vector<Record>& records)
{
    // Checks only that a whole number of fields fits the record, not that the fields have that
    // type; choosing the right Field is up to the caller. Ten records of 12 bytes read as float
    // give 10 * (12 / 4) = 30 values.
    static_assert(sizeof(Record) % sizeof(Field) == 0);
    const auto* first = reinterpret_cast<const Field*>(records.data());
    return std::vector<Field>(first, first + records.size() * (sizeof(Record) / sizeof(Field)));
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 a file that could not be written, 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const StereoCameraParameters parameters = Kestravion::Test::distortedPair();
    const int width = parameters.depthIntrinsics.width, height = parameters.depthIntrinsics.height;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;

    // The six planes lie one after another, plane k starting at k * pixels, and go into a single
    // file in that order.
    std::vector<float> rays(6 * pixels);
    Calc::compute_undistorted_ray_tables(rays.data(), rays.data() + pixels, rays.data() + 2 * pixels,
                                         rays.data() + 3 * pixels, rays.data() + 4 * pixels,
                                         rays.data() + 5 * pixels, width, height, parameters);

    // A scene over the whole depth image at depths from 0.4 to about 3 m, made by the helper itself.
    ProjectionHelper helper(parameters);
    // Set before the first conversion, because the vertices and the points projected from them
    // must share one handedness.
    helper.setCoordinateSystemType(COORDINATE_SYSTEM_TYPE_RIGHT_HANDED);
    std::vector<FPExtended2DPoint> fpPixels;
    std::vector<Extended2DPoint> pixelsMm;
    // Both lists grow together, but entry i is not the same point in each: the float pixel is
    // shifted by (0.25, 0.5) and the 16-bit depth loses its fraction of a millimetre. At u = 18, v
    // = 14 the depth is 0.4 + 0.09 + 0.056 = 0.546 m.
    for (int v = 0; v < height; v += 7) {
        for (int u = 0; u < width; u += 9) {
            const float depth = 0.4f + 0.005f * u + 0.004f * v;
            fpPixels.emplace_back(Point2D(u + 0.25f, v + 0.5f), depth);
            pixelsMm.emplace_back(Point2D(u, v), static_cast<std::int16_t>(depth * 1000));
        }
    }
    // Index i means the same scene point in the arrays below. The pixel lists themselves are not
    // written out, so a change to the loops above also changes what the reader has to assume.
    const int count = static_cast<int>(fpPixels.size());
    std::vector<FPVertex> fpVertices(count);
    std::vector<Vertex> vertices(count);
    helper.get3DCoordinates(fpPixels.data(), fpVertices.data(), count);
    helper.get3DCoordinates(pixelsMm.data(), vertices.data(), count);
    std::vector<Point2D> fpDepth(count), fpColor(count), depth(count), color(count);
    helper.get2DCoordinates(fpVertices.data(), fpDepth.data(), count, CAMERA_PLANE_DEPTH);
    helper.get2DCoordinates(fpVertices.data(), fpColor.data(), count, CAMERA_PLANE_COLOR);
    helper.get2DCoordinates(vertices.data(), depth.data(), count, CAMERA_PLANE_DEPTH);
    helper.get2DCoordinates(vertices.data(), color.data(), count, CAMERA_PLANE_COLOR);

    // The depth pipeline's vertices and UV map of a sloped plane over the whole image.
    const std::unique_ptr<Calc::Processor> processor = Calc::createProcessor(0);
    // The size must match the buffers allocated below, which hold one phase sample, three floats
    // and one UV per pixel.
    DepthProcessorData settings;
    settings.width = width;
    settings.height = height;
    settings.range = 5.0f;
    processor->configure(settings);
    processor->setCameraParameters(parameters);
    auto phase = Calc::allocateAligned<std::int16_t>(pixels);
    auto planes = Calc::allocateAligned<float>(3 * pixels);
    auto uvMap = Calc::allocateAligned<UV>(pixels);
    // The value rises by 20 a column and 30 a row: i = width + 2 is column 2 of row 1 and gets
    // 2000 + 40 + 30 = 2070.
    for (std::size_t i = 0; i < pixels; ++i)
        phase[i] = static_cast<std::int16_t>(2000 + 20 * (i % width) + 30 * (i / width));
    {
        // One lock spans both calls, and their order matters: the UV map is computed from the
        // planes the first call fills.
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        processor->computeFPVertexPlanes(phase.get(), planes.get());
        processor->computeUVMap(planes.get(), uvMap.get(), &parameters);
    }
    const std::vector<float> pipelinePlanes(planes.get(), planes.get() + 3 * pixels);
    const std::vector<UV> pipelineUV(uvMap.get(), uvMap.get() + pixels);

    // The chain stops at the first failure, so later files may be absent or left from an earlier
    // run.
    const bool written = writeArray(folder + "/pipeline-planes.f32", pipelinePlanes) &&
                         writeArray(folder + "/pipeline-uv.f32", flatten<float>(pipelineUV)) &&
                         writeParameters(folder + "/parameters.txt", parameters) &&
                         writeArray(folder + "/rays.f32", rays) &&
                         writeArray(folder + "/vertices.f32", flatten<float>(fpVertices)) &&
                         writeArray(folder + "/vertices.i16", flatten<std::int16_t>(vertices)) &&
                         writeArray(folder + "/points-depth-from-f32.f32", flatten<float>(fpDepth)) &&
                         writeArray(folder + "/points-color-from-f32.f32", flatten<float>(fpColor)) &&
                         writeArray(folder + "/points-depth-from-i16.f32", flatten<float>(depth)) &&
                         writeArray(folder + "/points-color-from-i16.f32", flatten<float>(color));
    if (!written) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
