// The colour processor on a test host with real shared memory: MJPEG frames made by cjpeg and read back
// against djpeg, raw frames, frames that do not fit, and records of another kind.
#include "processing/GenericColorNodeDataProcessor.h"
#include "foundation/system/SharedMemoryManager.h"
#include "processing/HostFixture.h"
#include "processing/ObservedProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

constexpr unsigned char colorCanary = 0xa5;
constexpr int colorBufferSize = 1 << 20;
constexpr int colorRawCapacity = 1 << 19;
constexpr int compressedFlag = 0x01;
constexpr int imageFlag = 0x100;

std::vector<unsigned char> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Red, green and blue ramps with a little texture, so every subsampling shows in the decoded pixels.
std::vector<unsigned char> testImage(int width, int height)
{
    std::vector<unsigned char> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<unsigned char>(x * 255 / width));
            rgb.push_back(static_cast<unsigned char>((x * 7 + y * 13) % 256));
            rgb.push_back(static_cast<unsigned char>(y * 255 / height));
        }
    return rgb;
}

// The cjpeg frame and djpeg's fast-upsampled reading of it, blue first.
struct MjpegFrame
{
    std::vector<unsigned char> jpeg;
    std::vector<unsigned char> bgr;
};

class JpegScratchDirectory
{
public:
    JpegScratchDirectory()
        : m_path(std::filesystem::temp_directory_path() / ("kestravion-color-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~JpegScratchDirectory() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

MjpegFrame makeMjpeg(int width, int height, const std::string& sampling)
{
    JpegScratchDirectory scratch;
    const auto ppm = scratch.path() / "in.ppm";
    const auto jpg = scratch.path() / "frame.jpg";
    const auto out = scratch.path() / "out.ppm";
    {
        std::ofstream file(ppm, std::ios::binary);
        file << "P6\n" << width << ' ' << height << "\n255\n";
        const auto rgb = testImage(width, height);
        file.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
    const std::string encode =
            "cjpeg -quality 85 -sample " + sampling + " -outfile " + jpg.string() + ' ' + ppm.string();
    const std::string decode = "djpeg -nosmooth -ppm -outfile " + out.string() + ' ' + jpg.string();
    EXPECT_EQ(std::system(encode.c_str()), 0) << encode;
    EXPECT_EQ(std::system(decode.c_str()), 0) << decode;
    MjpegFrame frame{readFile(jpg), readFile(out)};
    // The PPM header is three lines; the pixels follow.
    std::size_t start = 0;
    for (int lines = 0; lines < 3 && start < frame.bgr.size(); ++start)
        lines += frame.bgr[start] == '\n';
    frame.bgr.erase(frame.bgr.begin(), frame.bgr.begin() + static_cast<std::ptrdiff_t>(start));
    for (std::size_t pixel = 0; pixel + 2 < frame.bgr.size(); pixel += 3)
        std::swap(frame.bgr[pixel], frame.bgr[pixel + 2]);
    return frame;
}

// Cameras leave out the Huffman tables and rely on the standard ones, which cjpeg uses by default.
std::vector<unsigned char> withoutHuffmanTables(const std::vector<unsigned char>& jpeg)
{
    std::vector<unsigned char> stripped(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff && jpeg[at + 1] != 0xda) {
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (jpeg[at + 1] != 0xc4)
            stripped.insert(stripped.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                            jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
    }
    stripped.insert(stripped.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return stripped;
}

using ObservedColorProcessor = ObservedProcessor<Calc::GenericColorNodeDataProcessor>;

// A colour processor's host with two contexts; each pool buffer starts filled with colorCanary.
class ColorProcessing : public HostFixture
{
protected:
    // The host with count pool buffers, each context's colour record given these capacities.
    void makeNode(int colorMapCapacity, int count = 16, FrameHost::RecordMaker makeRecord = nullptr)
    {
        if (!makeRecord)
            makeRecord = [colorMapCapacity] {
                auto* buffer = new Calc::ColorDataBuffer;
                buffer->colorMapSize = buffer->colorMapCapacity = colorMapCapacity;
                buffer->compressedDataCapacity = 1843200;
                return buffer;
            };
        node = std::make_unique<FrameHost>(
                [](Calc::ProcessorHost& owner) { return std::make_unique<ObservedColorProcessor>(owner); },
                std::move(makeRecord), colorRawCapacity, count, colorBufferSize);
        for (int index = 0; index < count; ++index)
            std::memset(segment(index), colorCanary, colorBufferSize);
        node->addContext(*first);
        node->addContext(*second);
    }

    // What a client maps for the segment and buffer a record names.
    static unsigned char* segment(std::uint64_t id, int index, int size)
    {
        return static_cast<unsigned char*>(Utils::SharedMemoryManager::get(
                Utils::SharedMemoryManager::getName(id), static_cast<unsigned int>(index),
                static_cast<unsigned int>(size)));
    }
    unsigned char* segment(int index) { return segment(processor().poolId(), index, colorBufferSize); }
    ObservedColorProcessor& processor() { return static_cast<ObservedColorProcessor&>(node->processor()); }

    void pass(const FrameContext& context) { node->dispatch(context); }

    Calc::ColorDataBuffer& record(const FrameContext& context)
    {
        return *dynamic_cast<Calc::ColorDataBuffer*>(node->record(context));
    }

    static bool allCanary(const unsigned char* from, const unsigned char* to)
    {
        return std::all_of(from, to, [](unsigned char byte) { return byte == colorCanary; });
    }
};

struct MjpegCase
{
    const char* name;
    int width;
    int height;
    const char* sampling;
    bool stripHuffmanTables;
    friend std::ostream& operator<<(std::ostream& out, const MjpegCase& c) { return out << c.name; }
};

class ColorMjpeg : public ColorProcessing, public ::testing::WithParamInterface<MjpegCase>
{};

// The image a client maps is djpeg's fast-upsampled reading, blue first, and nothing is written behind it.
TEST_P(ColorMjpeg, ReadsBackAsDjpegDecodesItWithNothingBehindTheImage)
{
    const MjpegCase& c = GetParam();
    MjpegFrame frame = makeMjpeg(c.width, c.height, c.sampling);
    ASSERT_FALSE(frame.jpeg.empty());
    if (c.stripHuffmanTables)
        frame.jpeg = withoutHuffmanTables(frame.jpeg);
    const int capacity = c.width * c.height * 3;
    makeNode(capacity);
    node->processor().setColorSettings(Calc::GenericColorNodeDataProcessor::mjpegCompression, c.width,
                                       c.height, imageFlag);
    ASSERT_TRUE(node->offer(frame.jpeg, 1));
    pass(*first);

    const Calc::ColorDataBuffer& buffer = record(*first);
    ASSERT_FALSE(buffer.notReady);
    EXPECT_EQ(buffer.compressedDataSize, static_cast<int>(frame.jpeg.size()));
    EXPECT_EQ(buffer.bufferSize, colorBufferSize);
    EXPECT_EQ(buffer.timeOfCapture, 1001);
    const unsigned char* mapped = segment(buffer.sharedMemoryId, buffer.bufferIndex, buffer.bufferSize);
    ASSERT_EQ(frame.bgr.size(), static_cast<std::size_t>(capacity));
    EXPECT_TRUE(std::equal(frame.bgr.begin(), frame.bgr.end(), mapped));
    EXPECT_TRUE(allCanary(mapped + capacity, mapped + colorBufferSize));
}

INSTANTIATE_TEST_SUITE_P(Subsamplings, ColorMjpeg,
                         ::testing::Values(MjpegCase{"s420", 64, 48, "2x2", false},
                                           MjpegCase{"s422", 64, 48, "2x1", false},
                                           MjpegCase{"s444", 64, 48, "1x1", false},
                                           MjpegCase{"oddSize", 37, 23, "2x2", false},
                                           MjpegCase{"noHuffmanTables", 64, 48, "2x1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorProcessing, ASecondContextSharesTheDecodedBufferWithoutDecodingAgain)
{
    const MjpegFrame frame = makeMjpeg(32, 16, "2x1");
    makeNode(32 * 16 * 3);
    node->processor().setColorSettings(Calc::GenericColorNodeDataProcessor::mjpegCompression, 0, 0,
                                       imageFlag);
    ASSERT_TRUE(node->offer(frame.jpeg, 1));
    pass(*first);
    unsigned char* mapped = segment(record(*first).bufferIndex);
    mapped[0] ^= 0xff; // a second decode would put the pixel back
    pass(*second);
    EXPECT_EQ(record(*second).bufferIndex, record(*first).bufferIndex);
    EXPECT_FALSE(record(*second).notReady);
    EXPECT_EQ(record(*second).compressedDataSize, static_cast<int>(frame.jpeg.size()));
    EXPECT_EQ(mapped[0], static_cast<unsigned char>(frame.bgr[0] ^ 0xff));
    EXPECT_EQ(node->processor().getBufferUsers(record(*first).bufferIndex), 2);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

// Frames that do not fit, or are not frames, leave every byte of the buffer as it was and say not ready.
struct ColorUnfitCase
{
    const char* name;
    int compression;
    int flags;
    int colorMapCapacity;
    int frameBytes; // 0: an MJPEG frame of width x height
    int width = 64;
    int height = 48;
    friend std::ostream& operator<<(std::ostream& out, const ColorUnfitCase& c) { return out << c.name; }
};

class ColorUnfit : public ColorProcessing, public ::testing::WithParamInterface<ColorUnfitCase>
{};

TEST_P(ColorUnfit, WritesNothingAndIsNotReady)
{
    const ColorUnfitCase& c = GetParam();
    const std::vector<unsigned char> bytes =
            c.frameBytes ? std::vector<unsigned char>(static_cast<std::size_t>(c.frameBytes), 0x3c)
                         : makeMjpeg(c.width, c.height, "2x2").jpeg;
    ASSERT_LE(bytes.size(), static_cast<std::size_t>(colorRawCapacity));
    makeNode(c.colorMapCapacity);
    node->processor().setColorSettings(c.compression, 64, 48, c.flags);
    ASSERT_TRUE(node->offer(bytes, 1));
    pass(*first);
    const Calc::ColorDataBuffer& buffer = record(*first);
    EXPECT_TRUE(buffer.notReady);
    EXPECT_EQ(buffer.compressedDataSize, static_cast<int>(bytes.size()));
    const unsigned char* mapped = segment(buffer.bufferIndex);
    EXPECT_TRUE(allCanary(mapped, mapped + colorBufferSize));
    // The other context gets the stored verdict, not a second try.
    pass(*second);
    EXPECT_TRUE(record(*second).notReady);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

INSTANTIATE_TEST_SUITE_P(
        Frames, ColorUnfit,
        ::testing::Values(
                ColorUnfitCase{"imageAboveCapacity", 1, imageFlag, 64 * 48 * 3 - 1, 0},
                ColorUnfitCase{"imageAbovePoolBuffer", 1, imageFlag, 640 * 560 * 3, 0, 640, 560},
                ColorUnfitCase{"notAJpeg", 1, imageFlag, 64 * 48 * 3, 4096},
                // Smaller than the configuration's 64 x 48: it fits, but is not the image the samples say.
                ColorUnfitCase{"imageOfAnotherSize", 1, imageFlag, 64 * 48 * 3, 0, 32, 24},
                ColorUnfitCase{"rawOfAnotherSize", 0, imageFlag, 64 * 48 * 2, 64 * 48 * 2 - 2},
                ColorUnfitCase{"rawAbovePoolBuffer", 0, imageFlag, colorBufferSize + 2, colorRawCapacity},
                ColorUnfitCase{"compressedBehindPoolBuffer", 1, compressedFlag, colorBufferSize - 100, 0}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorProcessing, ARawFrameIsCopiedAsItCame)
{
    const int capacity = 40 * 30 * 2;
    std::vector<unsigned char> yuy2(static_cast<std::size_t>(capacity));
    for (std::size_t at = 0; at < yuy2.size(); ++at)
        yuy2[at] = static_cast<unsigned char>(at * 31 + 7);
    makeNode(capacity);
    // Keeping the frame as received is for MJPEG only.
    node->processor().setColorSettings(0, 40, 30, imageFlag | compressedFlag);
    ASSERT_TRUE(node->offer(yuy2, 1));
    pass(*first);
    const Calc::ColorDataBuffer& buffer = record(*first);
    EXPECT_FALSE(buffer.notReady);
    const unsigned char* mapped = segment(buffer.bufferIndex);
    EXPECT_TRUE(std::equal(yuy2.begin(), yuy2.end(), mapped));
    EXPECT_TRUE(allCanary(mapped + capacity, mapped + colorBufferSize));
}

TEST_F(ColorProcessing, TheFrameAsReceivedIsKeptBehindTheRoundedCapacityAlone)
{
    const MjpegFrame frame = makeMjpeg(16, 16, "2x2");
    const int capacity = 16 * 16 * 3 + 5; // rounds up to a multiple of 32 that is not the capacity
    makeNode(capacity);
    node->processor().setColorSettings(Calc::GenericColorNodeDataProcessor::mjpegCompression, 16, 16,
                                       compressedFlag);
    ASSERT_TRUE(node->offer(frame.jpeg, 1));
    pass(*first);
    const Calc::ColorDataBuffer& buffer = record(*first);
    EXPECT_FALSE(buffer.notReady);
    const unsigned char* mapped = segment(buffer.bufferIndex);
    const int offset = (capacity + 31) / 32 * 32;
    EXPECT_TRUE(allCanary(mapped, mapped + offset)); // the image was not wanted
    EXPECT_TRUE(std::equal(frame.jpeg.begin(), frame.jpeg.end(), mapped + offset));
    EXPECT_TRUE(allCanary(mapped + offset + frame.jpeg.size(), mapped + colorBufferSize));
}

// With every buffer held by another context the frame reaches this one as no data, never as buffer -1.
TEST_F(ColorProcessing, AContextFindingEveryBufferHeldGetsNoDataThatTurn)
{
    const MjpegFrame frame = makeMjpeg(16, 16, "2x2");
    makeNode(16 * 16 * 3, 1);
    node->processor().setColorSettings(Calc::GenericColorNodeDataProcessor::mjpegCompression, 16, 16,
                                       imageFlag);
    ASSERT_TRUE(node->offer(frame.jpeg, 1));
    pass(*first);
    ASSERT_TRUE(node->offer(frame.jpeg, 2));
    pass(*second);
    const Calc::ColorDataBuffer& buffer = record(*second);
    EXPECT_TRUE(buffer.notReady);
    EXPECT_EQ(buffer.bufferSize, 0);
    EXPECT_EQ(buffer.bufferIndex, 0);
    EXPECT_EQ(node->processor().getBufferUsers(0), 1);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

TEST_F(ColorProcessing, ARecordOfAnotherKindGetsNothingAndTheSampleGoesBack)
{
    makeNode(0, 16, [] { return new Calc::DataBuffer; });
    node->processor().setColorSettings(0, 4, 4, imageFlag);
    ASSERT_TRUE(node->offer(std::vector<unsigned char>(32, 1), 1));
    pass(*first);
    EXPECT_EQ(node->record(*first)->bufferSize, 0);
    EXPECT_TRUE(allCanary(segment(0), segment(0) + colorBufferSize));
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

} // namespace
} // namespace Kestravion::Test
