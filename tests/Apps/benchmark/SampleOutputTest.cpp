// What the benchmark prints and writes per sample, on small maps: the rate arithmetic, the CSV rows, the
// raw records (whatever size the maps have) and the console line's reads inside its maps.
#include "SampleOutput.h"
#include "NodeStats.h"

#include "support/FileBytes.h"
#include "support/FillingDisk.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Benchmark;
using namespace Kestravion;

// A memory stream whose text a test reads after the writes.
class MemoryStream
{
public:
    MemoryStream()
        : m_file(open_memstream(&m_buffer, &m_size))
    {}
    ~MemoryStream()
    {
        if (m_file)
            std::fclose(m_file);
        std::free(m_buffer);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* get() const { return m_file; }
    std::string text()
    {
        std::fflush(m_file);
        return std::string(m_buffer, m_size);
    }

private:
    char* m_buffer = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_file;
};

// A file of records in a scratch folder whose bytes a test reads after the writes.
class RecordedFile
{
public:
    explicit RecordedFile(Utils::RecordFile::WriteCall write = {})
        : m_file(std::move(write))
    {
        EXPECT_TRUE(m_file.open(m_path, 1));
    }

    Utils::RecordFile& get() { return m_file; }
    std::string text()
    {
        m_file.close();
        std::ifstream file(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

private:
    Test::ScratchDirectory m_scratch;
    const std::string m_path = m_scratch.file("recorded");
    Utils::RecordFile m_file;
};

template <typename T>
MapView<T> viewOf(const std::vector<T>& map)
{
    return {map.data(), static_cast<int>(map.size())};
}

TEST(FrameRate, IsMeasuredOverMoreThanASecondWithTruncation)
{
    std::int64_t first = -1;
    NodeStats stats;
    stats.count(5'000'000, first);
    EXPECT_EQ(first, 5'000'000);
    EXPECT_EQ(stats.periodStart, 5'000'000);
    // 59 more samples within exactly one second: no line yet.
    for (int k = 1; k < 60; ++k)
        stats.count(5'000'000 + k * 16'949, first);
    EXPECT_FALSE(stats.measureRate(6'000'000, first));
    stats.count(6'000'001, first);
    const std::optional<FrameRate> rate = stats.measureRate(6'000'001, first);
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->rate, 60);    // 61 frames × 10^6 / 1000001
    EXPECT_EQ(rate->average, 60); // the same since the first sample
    EXPECT_EQ(stats.periodFrames, 0);
    EXPECT_EQ(stats.periodStart, 6'000'001);
    EXPECT_EQ(stats.frameCount, 61);

    // A second node that starts later keeps the run's origin: its average counts from the first sample
    // of any node.
    NodeStats later;
    later.count(6'500'000, first);
    EXPECT_EQ(first, 5'000'000);
    for (int k = 1; k < 30; ++k)
        later.count(6'500'000 + k * 33'333, first);
    const std::optional<FrameRate> laterRate = later.measureRate(7'600'000, first);
    ASSERT_TRUE(laterRate);
    EXPECT_EQ(laterRate->rate, 27);    // 30 × 10^6 / 1100000
    EXPECT_EQ(laterRate->average, 11); // 30 × 10^6 / 2600000
}

TEST(StatisticsRows, GiveSecondsSinceTheRunsFirstEvent)
{
    RecordedFile out;
    ASSERT_TRUE(writeStatisticsRow(out.get(), 3, {1'250'000, 1'500'000, 2'000'000}, 1'000'000, 1, 4));
    ASSERT_TRUE(writeColorStatisticsRow(out.get(), 7, {900'000, 1'000'000, 1'000'001}, 1'000'000, 0, 0, 1000,
                                        2.5F));
    EXPECT_EQ(out.text(), "3,0.250000,0.500000,1.000000,1,4\n"
                          "7,-0.100000,0.000000,0.000001,0,0,1000,2.500000\n");
    EXPECT_EQ(std::string(depthCsvHeader),
              "Frame,Time of Capture,Time of Arrival,Time of Event,Dropped,Total Dropped\n");
    EXPECT_EQ(std::string(colorCsvHeader),
              "Frame,Time of Capture,Time of Arrival,Time of Event,Dropped,Total "
              "Dropped,Compressed size,Compression ratio\n");
}

TEST(StatisticsRows, ReportAFailedWrite)
{
    RecordedFile out([](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_FALSE(writeStatisticsRow(out.get(), 1, {}, 0, 0, 0));
    EXPECT_EQ(out.text(), "");
}

TEST(StatisticsRows, TakeTheLongestValues)
{
    RecordedFile out;
    const std::int64_t half = std::numeric_limits<std::int64_t>::max() / 2;
    ASSERT_TRUE(writeColorStatisticsRow(
            out.get(), std::numeric_limits<std::int32_t>::min(), {half, -half, half}, -half, -1, -1,
            std::numeric_limits<std::int32_t>::min(), -std::numeric_limits<float>::max()));
    // The times in single precision, as the columns take them.
    EXPECT_EQ(out.text(), "-2147483648,9223372013568.000000,0.000000,9223372013568.000000,-1,-1,-2147483648,"
                          "-340282346638528859811704183484516925440.000000\n");
}

// A fixture of a 4x2 resolution whose record must always be the enabled maps' full size.
class RawRecord : public testing::Test
{
protected:
    static constexpr int width = 4;
    static constexpr int height = 2;

    std::string record(const DepthMaps& maps)
    {
        RecordedFile out;
        EXPECT_TRUE(writeDepthRawRecord(out.get(), settings, maps, width, height));
        return out.text();
    }

    BenchmarkSettings settings;
};

TEST_F(RawRecord, HoldsTheEnabledMapsInTheirOrder)
{
    settings.computeConfidence = true;
    settings.computeDepthFP = true;
    settings.computeUv = true;
    const std::vector<std::int16_t> confidence{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::int16_t> phase(8, 9);
    const std::vector<float> depth(8, 1.5F);
    const std::vector<UV> uv(8, UV(0.25F, 0.75F));
    DepthMaps maps;
    maps.confidence = viewOf(confidence);
    maps.phase = viewOf(phase); // not enabled: not written
    maps.depthFloatingPoint = viewOf(depth);
    maps.uv = viewOf(uv);
    const std::string bytes = record(maps);
    ASSERT_EQ(bytes.size(), 8u * (2 + 4 + 8));
    EXPECT_EQ(std::memcmp(bytes.data(), confidence.data(), 16), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 16, depth.data(), 32), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 48, uv.data(), 64), 0);
}

TEST_F(RawRecord, CompletesShortAndAbsentMapsWithZeros)
{
    settings.computeDepth = true;
    settings.computeVertices = true;
    settings.computeVerticesFP = true;
    const std::vector<std::int16_t> shortDepth{7, 7, 7};
    const std::vector<Vertex> longVertices(20, Vertex(1, 2, 3));
    DepthMaps maps;
    maps.depth = viewOf(shortDepth);
    maps.vertices = viewOf(longVertices);
    const std::string bytes = record(maps);
    ASSERT_EQ(bytes.size(), 8u * (2 + 6 + 12));
    EXPECT_EQ(std::memcmp(bytes.data(), shortDepth.data(), 6), 0);
    EXPECT_EQ(bytes.substr(6, 10), std::string(10, '\0'));
    EXPECT_EQ(std::memcmp(bytes.data() + 16, longVertices.data(), 48), 0);
    EXPECT_EQ(bytes.substr(64), std::string(96, '\0'));
}

TEST_F(RawRecord, IsEmptyWithNoMapEnabled)
{
    const std::vector<std::int16_t> depth(8, 1);
    DepthMaps maps;
    maps.depth = viewOf(depth);
    EXPECT_EQ(record(maps), "");
}

// The console line of a 4x4 record: centre pixel 4 × 2 + 2 = 10, corners 0, 3, 15 and 12.
class DepthLine : public testing::Test
{
protected:
    DepthLine()
    {
        stats.width = 4;
        stats.height = 4;
        stats.frameCount = 12;
        stats.totalDropped = 3;
        stats.range = 2.0F;
    }

    std::string line(const DepthMaps& maps, DepthNodeValues::Acceleration acceleration = {})
    {
        MemoryStream out;
        printDepthLine(out.get(), settings, stats, maps, 1, acceleration);
        return out.text();
    }

    BenchmarkSettings settings;
    NodeStats stats;
};

TEST_F(DepthLine, ShowsTheCentreValues)
{
    settings.computeDepth = true;
    settings.showAccelerometer = true;
    std::vector<std::int16_t> confidence(16, 0);
    std::vector<std::int16_t> phase(16, 0);
    std::vector<std::int16_t> depth(16, 0);
    std::vector<float> depthFP(16, 0);
    confidence[10] = 321;
    phase[10] = 16384;
    depth[10] = 1000;
    depthFP[10] = 1.25F;
    DepthMaps maps;
    maps.confidence = viewOf(confidence);
    maps.phase = viewOf(phase);
    maps.depth = viewOf(depth);
    maps.depthFloatingPoint = viewOf(depthFP);
    EXPECT_EQ(line(maps, DepthNodeValues::Acceleration(0.5F, -1.0F, 9.75F)),
              "# 12 (dropped last=1 total=3) | conf=321 | phase=1.00m [16384] | depth=1000 | depthFP=1.250000"
              " | accel=(0.500000,-1.000000,9.750000)\n");
}

TEST_F(DepthLine, ShowsTheFiveVertices)
{
    std::vector<Vertex> vertices(16, Vertex(0, 0, 0));
    vertices[10] = Vertex(3, 4, 12);
    vertices[15] = Vertex(-16384, 0, 16384);
    DepthMaps maps;
    maps.vertices = viewOf(vertices);
    EXPECT_EQ(line(maps),
              "# 12 (dropped last=1 total=3)"
              "\n (Xc,Yc,Zc)=( 0.00 [     3],  0.00 [     4],  0.00 [    12])m ->  0.00m [    13]"
              "\n (X0,Y0,Z0)=( 0.00 [     0],  0.00 [     0],  0.00 [     0])m ->  0.00m [     0]"
              "\n (X1,Y1,Z1)=( 0.00 [     0],  0.00 [     0],  0.00 [     0])m ->  0.00m [     0]"
              "\n (X2,Y2,Z2)=(-1.00 [-16384],  0.00 [     0],  1.00 [ 16384])m ->  1.41m [ 23170]"
              "\n (X3,Y3,Z3)=( 0.00 [     0],  0.00 [     0],  0.00 [     0])m ->  0.00m [     0]\n"
              "\n");
}

TEST_F(DepthLine, NeverReadsPastAShortMap)
{
    settings.computeDepth = true;
    settings.depthAscii = true;
    // Maps of 10 pixels where 16 are configured: the centre (10) and the last corners lie outside.
    const std::vector<std::int16_t> depth(10, 500);
    const std::vector<FPVertex> vertices(10, FPVertex(1, 2, 2));
    DepthMaps maps;
    maps.depth = viewOf(depth);
    maps.verticesFloatingPoint = viewOf(vertices);
    EXPECT_EQ(line(maps), "# 12 (dropped last=1 total=3)"
                          "\n (X0,Y0,Z0)=( 1.00,  2.00,  2.00)m ->  3.00m"
                          "\n (X1,Y1,Z1)=( 1.00,  2.00,  2.00)m ->  3.00m\n");
}

TEST_F(DepthLine, DrawsTheDepthImageFromTheFloatingPointMapFirst)
{
    stats.width = 8;
    stats.height = 16;
    settings.computeDepth = true;
    settings.depthAscii = true;
    // Near (0) is bright: the fixed-point map alone gives an all-white cell.
    const std::vector<std::int16_t> near(128, 0);
    DepthMaps maps;
    maps.depth = viewOf(near);
    EXPECT_NE(line(maps).find("\n\n@\n"), std::string::npos);
    // The floating-point map at the range: all dark, so a blank cell, whatever the fixed-point one says.
    const std::vector<float> far(128, 2.0F);
    maps.depthFloatingPoint = viewOf(far);
    EXPECT_NE(line(maps).find("\n\n \n"), std::string::npos);
}

TEST(ColorAscii, NeedsTheWholeImageOfItsLayout)
{
    struct Case
    {
        CompressionType compression;
        std::size_t bytes;
        std::string expected;
    };
    for (const Case& c :
         {Case{COMPRESSION_TYPE_YUY2, 8 * 16 * 2, "@\n"}, Case{COMPRESSION_TYPE_YUY2, 8 * 16 * 2 - 1, ""},
          Case{COMPRESSION_TYPE_MJPEG, 8 * 16 * 3, "@\n"}, Case{COMPRESSION_TYPE_MJPEG, 8 * 16 * 2, ""}}) {
        const std::vector<std::uint8_t> map(c.bytes, 255);
        MemoryStream out;
        printColorAscii(out.get(), {map.data(), static_cast<int>(map.size())}, c.compression, 8, 16);
        EXPECT_EQ(out.text(), c.expected) << c.bytes;
    }
    MemoryStream none;
    printColorAscii(none.get(), {}, COMPRESSION_TYPE_YUY2, 8, 16);
    EXPECT_EQ(none.text(), "");
}

// A node kind's two files after a write failed in one of them: the sample handler wrote the CSV row and
// then the frame (or block of samples) of each sample, and stopped at the first failure; both files then
// hold the same samples, a row only for a frame or block that reached its file whole and the other way
// round, whichever file filled and wherever.
struct CommonSamplesCase
{
    const char* name;
    bool wave;
    // The bytes each file's disk takes (the CSV header and the WAV header among them).
    std::uint64_t csvRoom;
    std::uint64_t recordingRoom;
    // The samples both keep; below 0: fewer than the frames written before the CSV file failed.
    int kept;
};

void PrintTo(const CommonSamplesCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommonSamples : public testing::TestWithParam<CommonSamplesCase>
{
protected:
    static constexpr std::size_t frameBytes = 1000;
    static constexpr std::size_t blockBytes = 9600;
    static constexpr int samples = 40;

    // Rows written as the handler writes them, the recording after each; the frames written before the
    // CSV file failed, if it did.
    template <typename WriteRecord>
    int writeSamples(Utils::RecordFile& csv, WriteRecord writeRecord)
    {
        EXPECT_TRUE(writeCsvLine(csv, depthCsvHeader) && csv.flush());
        for (int k = 1; k <= samples; ++k) {
            if (!writeStatisticsRow(csv, k, {k * 33'000, k * 33'000, k * 33'000}, 0, 0, 0))
                return k - 1;
            if (!writeRecord())
                break;
        }
        return samples;
    }

    static std::size_t rowsIn(const std::string& path)
    {
        std::ifstream file(path);
        std::size_t lines = 0;
        for (std::string line; std::getline(file, line);)
            ++lines;
        return lines > 0 ? lines - 1 : 0;
    }

    Kestravion::Test::ScratchDirectory scratch;
};

TEST_P(CommonSamples, HoldTheSameSamplesAfterAFailedWrite)
{
    const CommonSamplesCase& c = GetParam();
    Kestravion::Test::FillingDisk csvDisk;
    Kestravion::Test::FillingDisk recordingDisk;
    csvDisk.room = c.csvRoom;
    recordingDisk.room = c.recordingRoom;
    Utils::RecordFile csv(csvDisk.call());
    ASSERT_TRUE(csv.open(scratch.file("rows.csv"), csvRowsPerFlush));
    const std::string recordingPath = scratch.file(c.wave ? "samples.wav" : "frames.raw");
    std::size_t recorded = 0;
    int framesBeforeCsvFailed = 0;
    if (c.wave) {
        Utils::WaveWriter wave(recordingDisk.call());
        wave.open(recordingPath.c_str());
        const std::vector<std::uint8_t> block(blockBytes, 3);
        framesBeforeCsvFailed = writeSamples(
                csv, [&] { return wave.write(block.data(), static_cast<int>(blockBytes)) == 0; });
        EXPECT_TRUE(keepCommonSamples(csv, wave));
        EXPECT_EQ(wave.close(), Utils::WaveWriter::NoError);
        const Kestravion::Test::Bytes bytes = Kestravion::Test::readFileBytes(recordingPath);
        ASSERT_GE(bytes.size(), 44U);
        EXPECT_EQ(Kestravion::Test::le32(bytes, 40), bytes.size() - 44);
        recorded = (bytes.size() - 44) / blockBytes;
        EXPECT_EQ((bytes.size() - 44) % blockBytes, 0U);
    } else {
        Utils::RecordFile raw(recordingDisk.call());
        ASSERT_TRUE(raw.open(recordingPath, rawFramesPerFlush));
        const std::vector<std::uint8_t> frame(frameBytes, 5);
        framesBeforeCsvFailed =
                writeSamples(csv, [&] { return raw.append(frame.data(), frame.size()) && raw.endRecord(); });
        EXPECT_TRUE(keepCommonSamples(csv, raw));
        raw.close();
        const std::size_t size = Kestravion::Test::readFileBytes(recordingPath).size();
        recorded = size / frameBytes;
        EXPECT_EQ(size % frameBytes, 0U);
    }
    csv.close();
    const std::size_t rows = rowsIn(scratch.file("rows.csv"));
    EXPECT_EQ(rows, recorded);
    if (c.kept >= 0)
        EXPECT_EQ(rows, static_cast<std::size_t>(c.kept));
    else
        EXPECT_LT(rows, static_cast<std::size_t>(framesBeforeCsvFailed));
}

constexpr std::uint64_t roomy = 1'000'000;

INSTANTIATE_TEST_SUITE_P(
        , CommonSamples,
        testing::Values(CommonSamplesCase{"NothingFails", false, roomy, roomy, 40},
                        CommonSamplesCase{"FrameCutShort", false, roomy, 10 * 1000 + 500, 10},
                        CommonSamplesCase{"FrameRefusedWhole", false, roomy, 10 * 1000, 10},
                        CommonSamplesCase{"CsvFlushCutShort", false, 120 + 400, roomy, -1},
                        CommonSamplesCase{"BlockCutShort", true, roomy, 44 + 3 * 9600 + 10, 3},
                        CommonSamplesCase{"CsvFlushCutShortBesideTheWave", true, 120 + 400, roomy, -1}),
        [](const testing::TestParamInfo<CommonSamplesCase>& info) { return std::string(info.param.name); });

} // namespace
