// Tests of the depth scene's relief, the MJPEG frames without Huffman tables and the ring of pre-rendered
// frames.
#include "camera-model/frames/ColorFrames.h"
#include "camera-model/frames/DepthScene.h"
#include "camera-model/frames/FrameRing.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Kestravion::Test {
namespace {

DepthScene reliefScene()
{
    DepthScene scene;
    scene.distance = 2.0;
    scene.slopePerColumn = 0.01;
    scene.stepHeight = -0.5;
    scene.width = 90;
    scene.height = 30;
    return scene;
}

TEST(DepthSceneTest, TheReliefSlopesAcrossTheColumnsWithABoxInTheMiddle)
{
    const DepthScene scene = reliefScene();
    EXPECT_DOUBLE_EQ(scene.pixelDistance(45, 0), 2.0);
    EXPECT_NEAR(scene.pixelDistance(46, 0) - scene.pixelDistance(45, 0), 0.01, 1e-12);
    EXPECT_NEAR(scene.pixelDistance(0, 0), 2.0 - 0.45, 1e-12);
    // The box covers the middle third of columns and rows, half a metre nearer.
    EXPECT_NEAR(scene.pixelDistance(45, 15), 1.5, 1e-12);
    EXPECT_NEAR(scene.pixelDistance(29, 15) - scene.pixelDistance(30, 15), 0.49, 1e-12);
    EXPECT_NEAR(scene.pixelDistance(45, 9), 2.0, 1e-12);
    EXPECT_NEAR(scene.pixelDistance(45, 20), 2.0, 1e-12);
}

TEST(DepthSceneTest, AnEdgeStandsABoardWithItsOwnEchoLeftOfItsColumn)
{
    DepthScene scene;
    scene.distance = 1.2;
    scene.amplitude = 1500;
    EXPECT_EQ(scene.amplitudeAt(0, 0), 1500) << "no edge";
    scene.edgeColumn = 5;
    scene.edgeHeight = -0.2;
    scene.edgeAmplitude = 6000;
    for (const int row : {0, 7}) {
        EXPECT_NEAR(scene.pixelDistance(0, row), 1.0, 1e-12);
        EXPECT_NEAR(scene.pixelDistance(4, row), 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(scene.pixelDistance(5, row), 1.2);
        EXPECT_EQ(scene.amplitudeAt(4, row), 6000);
        EXPECT_EQ(scene.amplitudeAt(5, row), 1500);
    }
}

TEST(DepthSceneTest, NoiseIsBoundedAndTheSameForTheSameSeed)
{
    DepthScene scene;
    scene.noise = 0.004;
    scene.width = 64;
    scene.height = 16;
    DepthScene other = scene;
    other.noiseSeed = 1;
    int differing = 0;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 64; ++column) {
            EXPECT_LE(std::abs(scene.relief(column, row)), 0.004);
            EXPECT_EQ(scene.relief(column, row), DepthScene(scene).relief(column, row));
            differing += scene.relief(column, row) != other.relief(column, row);
        }
    EXPECT_GT(differing, 1000);
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& jpeg, int width, int height)
{
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    const int status =
            tjDecompress2(decoder.get(), jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0);
    EXPECT_EQ(status, 0) << tjGetErrorStr2(decoder.get());
    return rgb;
}

bool hasHuffmanTable(const std::vector<uint8_t>& jpeg)
{
    for (std::size_t i = 0; i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4)
            return true;
    return false;
}

TEST(ColorFramesTest, MjpegWithoutHuffmanTablesDecodesToTheSamePicture)
{
    const ColorBars bars(320, 240);
    const std::vector<uint8_t> whole = mjpegFrame(bars);
    const std::vector<uint8_t> stripped = withoutHuffmanTables(whole);
    ASSERT_TRUE(hasHuffmanTable(whole));
    EXPECT_FALSE(hasHuffmanTable(stripped));
    EXPECT_LT(stripped.size(), whole.size());
    EXPECT_EQ(decode(stripped, 320, 240), decode(whole, 320, 240));
}

TEST(ColorFramesTest, StrippingRefusesWhatIsNoWholeJpeg)
{
    const std::vector<uint8_t> whole = mjpegFrame(ColorBars(64, 16));
    EXPECT_THROW(withoutHuffmanTables({0x00, 0x01, 0x02, 0x03}), std::invalid_argument);
    EXPECT_THROW(withoutHuffmanTables(std::vector<uint8_t>(whole.begin(), whole.begin() + 30)),
                 std::invalid_argument);
    std::vector<uint8_t> overlong = whole;
    overlong[4] = 0xFF;
    EXPECT_THROW(withoutHuffmanTables(overlong), std::invalid_argument);
}

TEST(FrameRingTest, FramesComeRoundTheRingRenderedOnce)
{
    int rendered = 0;
    const FrameRing ring(
            [&rendered](int index, long long) {
                ++rendered;
                return std::vector<uint8_t>(static_cast<std::size_t>(index + 1), static_cast<uint8_t>(index));
            },
            3);
    EXPECT_EQ(rendered, 3);
    EXPECT_EQ(ring.count(), 3);
    EXPECT_EQ(ring.largestFrame(), 3u);
    for (const long long index : {0LL, 4LL, 3000000002LL}) {
        const auto frame = ring.frame(index);
        EXPECT_EQ(frame.size(), static_cast<std::size_t>(index % 3 + 1));
        EXPECT_EQ(frame[0], index % 3);
    }
    EXPECT_EQ(rendered, 3);
    EXPECT_THROW(FrameRing([](int, long long) { return std::vector<uint8_t>{}; }, 0), std::invalid_argument);
}

} // namespace
} // namespace Kestravion::Test
