// What the sample handlers print and write per sample: console lines, character images, CSV rows and raw
// records, from maps already fetched out of the sample.
#pragma once

#include "BenchmarkSettings.h"
#include "NodeStats.h"

#include <Kestravion/Values.h>

#include "foundation/serialisation/WaveWriter.h"
#include "foundation/system/RecordFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Benchmark {

// A CSV file goes to the disk every csvRowsPerFlush rows, so that a run that ends at once loses at most the
// rows since; a raw recording with every frame (each is larger than the buffer would be).
inline constexpr int csvRowsPerFlush = 30;
inline constexpr int rawFramesPerFlush = 1;
// A recording is cut back to the rows of its CSV file, which can lack the rows of the last flush.
static_assert(csvRowsPerFlush < Kestravion::Utils::RecordFile::keptRecordEnds);

// A map of a sample: its first element and element count; null and 0 when absent.
template <typename T>
struct MapView
{
    const T* data = nullptr;
    int size = 0;

    // Whether the map holds element index (so that reading it stays inside the map).
    bool holds(std::size_t index) const { return data && size > 0 && index < static_cast<std::size_t>(size); }
};

// The depth maps a sample brought, each absent unless its computation flag is set.
struct DepthMaps
{
    MapView<std::int16_t> confidence;
    MapView<std::int16_t> phase;
    MapView<std::int16_t> depth;
    MapView<float> depthFloatingPoint;
    MapView<Kestravion::Vertex> vertices;
    MapView<Kestravion::FPVertex> verticesFloatingPoint;
    MapView<Kestravion::UV> uv;
};

// The times of one sample and of its handling, in microseconds of the monotonic clock.
struct SampleTimes
{
    std::int64_t capture = 0;
    std::int64_t arrival = 0;
    std::int64_t event = 0;
};

// The depth console line of a sample: the counts, the centre values, the character image
// and the vertex lines of the record's resolution. A value whose pixel lies outside its map, or an image
// whose map is smaller than the resolution, is left out.
void printDepthLine(std::FILE* out, const BenchmarkSettings& settings, const NodeStats& stats,
                    const DepthMaps& maps, std::int32_t dropped,
                    const Kestravion::DepthNodeValues::Acceleration& acceleration);

// The colour map as a character image: the luma bytes of a YUY2 map, or the weighted grey of a 3-byte map.
// Prints nothing when the map holds fewer than width x height pixels of its layout.
void printColorAscii(std::FILE* out, const MapView<std::uint8_t>& colorMap,
                     Kestravion::CompressionType compression, int width, int height);

// Appends the enabled maps as one frame, width x height elements each in the fixed order; a map that is
// absent or smaller is completed with zeros, so every frame of a run has the same size. False when a write
// failed.
bool writeDepthRawRecord(Kestravion::Utils::RecordFile& out, const BenchmarkSettings& settings,
                         const DepthMaps& maps, int width, int height);

// The time columns: (time - origin) in seconds, single precision.
float secondsSince(std::int64_t time, std::int64_t origin);

// The CSV header lines of the three files.
extern const char* const depthCsvHeader;
extern const char* const colorCsvHeader;
extern const char* const audioCsvHeader;

// The statistics file of a node kind and its recording made to hold the same samples: each cut back to the
// samples both hold whole, so that a row stays only for a sample whose frame or block of samples reached the
// recording whole, and the other way round. The CSV file's first record is its header. With either file not
// open nothing is done. False when a file could not be cut back.
bool keepCommonSamples(Kestravion::Utils::RecordFile& statistics, Kestravion::Utils::RecordFile& recording);
bool keepCommonSamples(Kestravion::Utils::RecordFile& statistics, Kestravion::Utils::WaveWriter& recording);

// A line of a CSV file (a header, a row) as one record; false when a write failed.
bool writeCsvLine(Kestravion::Utils::RecordFile& out, const char* line);
// A row of the depth or audio file ("%d,%f,%f,%f,%d,%d"); false when a write failed.
bool writeStatisticsRow(Kestravion::Utils::RecordFile& out, std::int32_t frame, const SampleTimes& times,
                        std::int64_t origin, std::int32_t dropped, std::int32_t totalDropped);
// A row of the colour file, with the compressed size and the compression ratio.
bool writeColorStatisticsRow(Kestravion::Utils::RecordFile& out, std::int32_t frame, const SampleTimes& times,
                             std::int64_t origin, std::int32_t dropped, std::int32_t totalDropped,
                             std::int32_t compressedSize, float compressionRatio);

} // namespace Benchmark
