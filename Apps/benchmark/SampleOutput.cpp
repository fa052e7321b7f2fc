// What the sample handlers print and write per sample.
#include "SampleOutput.h"

#include "AsciiArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace Benchmark {

using namespace Kestravion;

const char* const depthCsvHeader =
        "Frame,Time of Capture,Time of Arrival,Time of Event,Dropped,Total Dropped\n";
const char* const colorCsvHeader =
        "Frame,Time of Capture,Time of Arrival,Time of Event,Dropped,Total Dropped,"
        "Compressed size,Compression ratio\n";
const char* const audioCsvHeader =
        "Frame,Time of Capture,Time of Arrival,Time of Event,Dropped,Total Dropped\n";

namespace {

// 2^-15: a raw coordinate or phase times the range gives metres.
constexpr float rawToRange = 1.0F / 32768.0F;

// The centre pixel and the four corners, in the order of the vertex lines.
std::array<std::size_t, 5> probePixels(int width, int height)
{
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t last = w * h > 0 ? w * h - 1 : 0;
    return {w * (h / 2) + w / 2, 0, w > 0 ? w - 1 : 0, last, h > 0 ? w * (h - 1) : 0};
}

constexpr std::array<const char*, 5> probeNames{"c,Yc,Zc", "0,Y0,Z0", "1,Y1,Z1", "2,Y2,Z2", "3,Y3,Z3"};

void printVertexLines(std::FILE* out, const MapView<Vertex>& vertices, float range,
                      const std::array<std::size_t, 5>& pixels)
{
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        if (!vertices.holds(pixels[k]))
            continue;
        const Vertex& v = vertices.data[pixels[k]];
        const float x = static_cast<float>(v.x) * range * rawToRange;
        const float y = static_cast<float>(v.y) * range * rawToRange;
        const float z = static_cast<float>(v.z) * range * rawToRange;
        const float length = static_cast<float>(std::sqrt(
                static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z));
        const double rawLength = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                           static_cast<double>(v.z) * v.z);
        const auto rounded = static_cast<std::int16_t>(static_cast<std::int32_t>(rawLength + 0.5));
        std::fprintf(out, "\n (X%s)=(% .2f [% 6d], % .2f [% 6d], % .2f [% 6d])m -> % .2fm [% 6d]%s",
                     probeNames[k], static_cast<double>(x), v.x, static_cast<double>(y), v.y,
                     static_cast<double>(z), v.z, static_cast<double>(length), rounded,
                     k == pixels.size() - 1 ? "\n" : "");
    }
}

void printFloatingPointVertexLines(std::FILE* out, const MapView<FPVertex>& vertices,
                                   const std::array<std::size_t, 5>& pixels)
{
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        if (!vertices.holds(pixels[k]))
            continue;
        const FPVertex& v = vertices.data[pixels[k]];
        const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                        static_cast<double>(v.z) * v.z);
        std::fprintf(out, "\n (X%s)=(% .2f, % .2f, % .2f)m -> % .2fm", probeNames[k],
                     static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z), length);
    }
}

// The grey image of the depth: near points bright. The floating-point map wins when present.
void printDepthAscii(std::FILE* out, const DepthMaps& maps, float range, int width, int height)
{
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels == 0)
        return;
    std::vector<std::uint8_t> image(pixels);
    if (maps.depthFloatingPoint.data) {
        if (!maps.depthFloatingPoint.holds(pixels - 1))
            return;
        for (std::size_t i = 0; i < pixels; ++i) {
            const float scaled = maps.depthFloatingPoint.data[i] * 255.0F / range;
            const auto level = std::isfinite(scaled) && std::fabs(scaled) < 2.0e9F
                                       ? static_cast<std::int32_t>(scaled)
                                       : 0;
            image[i] = static_cast<std::uint8_t>(~level & 0xFF);
        }
    } else {
        if (!maps.depth.holds(pixels - 1))
            return;
        for (std::size_t i = 0; i < pixels; ++i)
            image[i] = static_cast<std::uint8_t>(~(maps.depth.data[i] >> 7) & 0xFF);
    }
    std::fputs("\n\n", out);
    printAsciiArt(image.data(), width, height, out);
}

template <typename T>
bool writeMap(Utils::RecordFile& out, const MapView<T>& map, std::size_t elements)
{
    std::size_t present = 0;
    if (map.data && map.size > 0)
        present = std::min(elements, static_cast<std::size_t>(map.size));
    if (present > 0 && !out.append(map.data, present * sizeof(T)))
        return false;
    static constexpr std::array<char, 4096> zeros{};
    std::size_t missing = (elements - present) * sizeof(T);
    while (missing > 0) {
        const std::size_t chunk = std::min(missing, zeros.size());
        if (!out.append(zeros.data(), chunk))
            return false;
        missing -= chunk;
    }
    return true;
}

} // namespace

void printDepthLine(std::FILE* out, const BenchmarkSettings& settings, const NodeStats& stats,
                    const DepthMaps& maps, std::int32_t dropped,
                    const DepthNodeValues::Acceleration& acceleration)
{
    const std::array<std::size_t, 5> pixels = probePixels(stats.width, stats.height);
    const std::size_t centre = pixels[0];
    std::fprintf(out, "#%3d ", stats.frameCount);
    std::fprintf(out, "(dropped last=%d total=%d)", dropped, stats.totalDropped);
    if (maps.confidence.holds(centre))
        std::fprintf(out, " | conf=%d", maps.confidence.data[centre]);
    if (maps.phase.holds(centre)) {
        const std::int16_t phase = maps.phase.data[centre];
        std::fprintf(out, " | phase=%.2fm [%d]", static_cast<double>(phase * stats.range * rawToRange),
                     phase);
    }
    if (settings.computeDepth && maps.depth.holds(centre))
        std::fprintf(out, " | depth=%d", maps.depth.data[centre]);
    if (maps.depthFloatingPoint.holds(centre))
        std::fprintf(out, " | depthFP=%f", static_cast<double>(maps.depthFloatingPoint.data[centre]));
    if (settings.showAccelerometer)
        std::fprintf(out, " | accel=(%f,%f,%f)", static_cast<double>(acceleration.x),
                     static_cast<double>(acceleration.y), static_cast<double>(acceleration.z));
    if (settings.depthAscii && (settings.computeDepth || maps.depthFloatingPoint.data))
        printDepthAscii(out, maps, stats.range, stats.width, stats.height);
    if (maps.vertices.data)
        printVertexLines(out, maps.vertices, stats.range, pixels);
    if (maps.verticesFloatingPoint.data)
        printFloatingPointVertexLines(out, maps.verticesFloatingPoint, pixels);
    std::fputs("\n", out);
}

void printColorAscii(std::FILE* out, const MapView<std::uint8_t>& colorMap, CompressionType compression,
                     int width, int height)
{
    const std::size_t pixels = static_cast<std::size_t>(width > 0 ? width : 0) *
                               static_cast<std::size_t>(height > 0 ? height : 0);
    const std::size_t bytesPerPixel = compression == COMPRESSION_TYPE_YUY2 ? 2 : 3;
    if (pixels == 0 || !colorMap.holds(pixels * bytesPerPixel - 1))
        return;
    std::vector<std::uint8_t> image(pixels);
    const std::uint8_t* bytes = colorMap.data;
    for (std::size_t i = 0; i < pixels; ++i) {
        if (bytesPerPixel == 2) {
            image[i] = bytes[2 * i];
        } else {
            const std::uint8_t* pixel = bytes + 3 * i;
            image[i] = static_cast<std::uint8_t>((14 * pixel[0] + 76 * pixel[1] + 38 * pixel[2]) >> 7);
        }
    }
    printAsciiArt(image.data(), width, height, out);
}

bool writeDepthRawRecord(Utils::RecordFile& out, const BenchmarkSettings& settings, const DepthMaps& maps,
                         int width, int height)
{
    const std::size_t pixels = static_cast<std::size_t>(width > 0 ? width : 0) *
                               static_cast<std::size_t>(height > 0 ? height : 0);
    bool written = true;
    if (settings.computeConfidence)
        written = written && writeMap(out, maps.confidence, pixels);
    if (settings.computePhase)
        written = written && writeMap(out, maps.phase, pixels);
    if (settings.computeDepth)
        written = written && writeMap(out, maps.depth, pixels);
    if (settings.computeDepthFP)
        written = written && writeMap(out, maps.depthFloatingPoint, pixels);
    if (settings.computeVertices)
        written = written && writeMap(out, maps.vertices, pixels);
    if (settings.computeVerticesFP)
        written = written && writeMap(out, maps.verticesFloatingPoint, pixels);
    if (settings.computeUv)
        written = written && writeMap(out, maps.uv, pixels);
    return written && out.endRecord();
}

float secondsSince(std::int64_t time, std::int64_t origin)
{
    return static_cast<float>(time - origin) / 1000000.0F;
}

namespace {

// The columns every statistics file has, without the line end.
int formatCommonColumns(char* line, std::size_t size, std::int32_t frame, const SampleTimes& times,
                        std::int64_t origin, std::int32_t dropped, std::int32_t totalDropped)
{
    return std::snprintf(line, size, "%d,%f,%f,%f,%d,%d", frame,
                         static_cast<double>(secondsSince(times.capture, origin)),
                         static_cast<double>(secondsSince(times.arrival, origin)),
                         static_cast<double>(secondsSince(times.event, origin)), dropped, totalDropped);
}

// Room for the longest row: three times of 20 characters, four 32-bit numbers and a ratio of 48.
constexpr std::size_t rowCapacity = 512;

} // namespace

namespace {

// The rows of a statistics file past its header, once what was written has gone to the file.
std::uint64_t rowsOf(Utils::RecordFile& statistics)
{
    statistics.complete();
    return statistics.wholeRecords() > 0 ? statistics.wholeRecords() - 1 : 0;
}

template <typename Recording>
bool keepCommon(Utils::RecordFile& statistics, Recording& recording, std::uint64_t recorded)
{
    const std::uint64_t rows = rowsOf(statistics);
    const std::uint64_t kept = std::min(rows, recorded);
    const bool rowsKept = rows == kept || statistics.cutBackTo(kept + 1);
    return (recorded == kept || recording.cutBackTo(kept)) && rowsKept;
}

} // namespace

bool keepCommonSamples(Utils::RecordFile& statistics, Utils::RecordFile& recording)
{
    if (!statistics.isOpen() || !recording.isOpen())
        return true;
    recording.complete();
    return keepCommon(statistics, recording, recording.wholeRecords());
}

bool keepCommonSamples(Utils::RecordFile& statistics, Utils::WaveWriter& recording)
{
    if (!statistics.isOpen() || !recording.isOpen())
        return true;
    return keepCommon(statistics, recording, recording.wholeBlocks());
}

bool writeCsvLine(Utils::RecordFile& out, const char* line)
{
    return out.append(line, std::strlen(line)) && out.endRecord();
}

bool writeStatisticsRow(Utils::RecordFile& out, std::int32_t frame, const SampleTimes& times,
                        std::int64_t origin, std::int32_t dropped, std::int32_t totalDropped)
{
    std::array<char, rowCapacity> line{};
    const int length =
            formatCommonColumns(line.data(), line.size(), frame, times, origin, dropped, totalDropped);
    if (length < 0 || static_cast<std::size_t>(length) + 2 > line.size())
        return false;
    line[static_cast<std::size_t>(length)] = '\n';
    return writeCsvLine(out, line.data());
}

bool writeColorStatisticsRow(Utils::RecordFile& out, std::int32_t frame, const SampleTimes& times,
                             std::int64_t origin, std::int32_t dropped, std::int32_t totalDropped,
                             std::int32_t compressedSize, float compressionRatio)
{
    std::array<char, rowCapacity> line{};
    const int common =
            formatCommonColumns(line.data(), line.size(), frame, times, origin, dropped, totalDropped);
    if (common < 0 || static_cast<std::size_t>(common) >= line.size())
        return false;
    const auto start = static_cast<std::size_t>(common);
    const int rest = std::snprintf(line.data() + start, line.size() - start, ",%d,%f\n", compressedSize,
                                   static_cast<double>(compressionRatio));
    if (rest < 0 || start + static_cast<std::size_t>(rest) >= line.size())
        return false;
    return writeCsvLine(out, line.data());
}

} // namespace Benchmark
