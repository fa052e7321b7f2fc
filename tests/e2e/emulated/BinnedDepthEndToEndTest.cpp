// Binning end to end: the KV290 USB camera on its product rows streams the QVGA I8CP frames of a bright
// board's edge before a wall ("kv290-product-edge", docs/emulation.md) unbinned, then binned in fixed 2 x 2
// blocks, then adaptively, as the depth node's high-sensitivity properties ask while it streams; each
// sample's confidence and depth maps are held to what binning and decoding make of the words the camera sends
// for that scene, worked out here from the scene alone: a binning step that reads the words wrongly (their
// amplitude or their phase) or sums the wrong pixels reads another confidence or depth.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Pointer.h>

#include "core/CountedDepthStream.h"
#include "e2e/emulated/ContextLoop.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {
// The suites of this folder are compiled together: this file's names keep to a namespace of their own.
namespace binnedEdge {

// The scene as docs/emulation.md gives it, in the columns of the camera's frames: a wall 2.0 m away with an
// echo of 1,500, and left of column 161 a board 1.0 m away whose echo is 6,000. The QVGA configurations
// measure it at 48 MHz.
struct Surface
{
    double metres;
    int echo;
};
constexpr Surface board{1.0, 6000};
constexpr Surface wall{2.0, 1500};
constexpr int edgeColumn = 161;
constexpr int frameWidth = 320;
constexpr int frameHeight = 240;
constexpr double megahertz = 48.0;
constexpr const char* configuration = "ID_0B90_0101_FPS60_QVGA_SHORTRANGE";

// The adaptive binning's threshold (highSensitivityModeParameter1) and largest block
// (highSensitivityModeParameter2): the board's echo is strong, the wall's weak until four times four of its
// pixels are summed.
constexpr int threshold = 4000;
constexpr int largestBlock = 4;

double rangeMetres()
{
    constexpr double speedOfLight = 299792458.0;
    return speedOfLight / (2.0 * megahertz * 1e6);
}

struct Pair
{
    double i;
    double q;
};

Pair operator+(Pair a, Pair b)
{
    return {a.i + b.i, a.q + b.q};
}

Pair operator*(double k, Pair a)
{
    return {k * a.i, k * a.q};
}

// The I/Q pair binning makes of a pixel of the surface: the camera's confidence word is the echo, its phase
// word half the phase in 1/32768 of a turn (14 bits); the pair lies on the phase word's angle, its |I| + |Q|
// the echo, each truncated toward zero.
Pair pairOf(const Surface& surface)
{
    const long phase = std::lround(surface.metres / rangeMetres() * 32768.0) & 0x7FFF;
    const double angle = static_cast<double>(phase >> 1) * 2.0 * std::numbers::pi / 16384.0;
    const double norm = std::fabs(std::sin(angle)) + std::fabs(std::cos(angle));
    return {std::trunc(std::cos(angle) / norm * surface.echo),
            std::trunc(-std::sin(angle) / norm * surface.echo)};
}

// What decoding reads of a pair: its confidence |I| + |Q| and the distance its phase (−atan2(Q, I)) stands
// for, in millimetres (the depth near the optical axis, where the pixels read here lie).
struct Reading
{
    double confidence;
    double millimetres;
};

Reading readingOf(Pair pair)
{
    double angle = -std::atan2(pair.q, pair.i);
    if (angle < 0.0)
        angle += 2.0 * std::numbers::pi;
    return {std::fabs(pair.i) + std::fabs(pair.q), angle / (2.0 * std::numbers::pi) * rangeMetres() * 1000.0};
}

// What one sample showed; maps of width x height, row by row.
struct Maps
{
    int width = 0;
    int height = 0;
    std::vector<short> confidence;
    std::vector<short> depth;
};

class LastSample
{
public:
    void read(Depth::SampleData& sample)
    {
        const Pointer<short> confidence = sample.getConfidenceMap();
        const Pointer<short> depth = sample.getDepthMap();
        const IntrinsicParameters lens = sample.getStereoCameraParameters().depthIntrinsics;
        const std::size_t pixels =
                static_cast<std::size_t>(lens.width) * static_cast<std::size_t>(lens.height);
        if (lens.width <= 0 || lens.height <= 0 || confidence.size() != static_cast<int>(pixels) ||
            depth.size() != static_cast<int>(pixels))
            return;
        const short* c = confidence;
        const short* d = depth;
        const std::lock_guard lock(m_lock);
        m_maps = {lens.width, lens.height, std::vector<short>(c, c + pixels),
                  std::vector<short>(d, d + pixels)};
        ++m_count;
    }

    void clear()
    {
        const std::lock_guard lock(m_lock);
        m_count = 0;
    }

    int count()
    {
        const std::lock_guard lock(m_lock);
        return m_count;
    }

    Maps maps()
    {
        const std::lock_guard lock(m_lock);
        return m_maps;
    }

private:
    std::mutex m_lock;
    Maps m_maps;
    int m_count = 0;
};

// Pixels of the frame's columns first to last on the rows the binned blocks of every size share near the
// middle, and what each must read.
struct Patch
{
    const char* what;
    int first;
    int last;
    Reading expected;
};

constexpr int firstRow = 112;
constexpr int lastRow = 127;
constexpr double confidenceTolerance = 8;
constexpr double depthTolerance = 3;

// Every pixel of the patch within the tolerances; the maps of I8CP frames are mirrored, their columns running
// from the frame's last.
void expectPatch(const Maps& maps, const Patch& patch)
{
    int wrong = 0;
    std::string first;
    double worstConfidence = 0;
    double worstDepth = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = patch.first; column <= patch.last; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * frameWidth + (frameWidth - 1 - column);
            const double confidence = std::fabs(maps.confidence[at] - patch.expected.confidence);
            const double depth = std::fabs(maps.depth[at] - patch.expected.millimetres);
            worstConfidence = std::max(worstConfidence, confidence);
            worstDepth = std::max(worstDepth, depth);
            if (confidence <= confidenceTolerance && depth <= depthTolerance)
                continue;
            if (wrong++ == 0)
                first = "column " + std::to_string(column) + ", row " + std::to_string(row) +
                        ": confidence " + std::to_string(maps.confidence[at]) + ", " +
                        std::to_string(maps.depth[at]) + " mm";
        }
    }
    EXPECT_EQ(wrong, 0) << patch.what << ": expected confidence " << patch.expected.confidence << " and "
                        << patch.expected.millimetres << " mm, first " << first;
    std::printf("%s: confidence %.0f and %.1f mm expected, every pixel within %.0f and %.1f mm\n", patch.what,
                patch.expected.confidence, patch.expected.millimetres, worstConfidence, worstDepth);
}

struct Binning
{
    const char* name;
    int mode;
    std::vector<Patch> patches;
};

// Unbinned, each pixel reads its own surface. Fixed, each 2 x 2 block reads the sum of its four pairs
// halved: the board's and the wall's twice their pair, and the blocks of columns 160 and 161 two pairs of
// each, mixed by their strengths. Adaptive, the board's strong pixels keep their own pairs; the wall's weak
// ones are filled from the first block size whose sum over the square root of its weak pixels reaches the
// threshold: 4 x 4 blocks of 16 (four times a pair), and beside the edge the twelve weak pixels of columns
// 161 to 163.
std::vector<Binning> binnings()
{
    const Pair b = pairOf(board);
    const Pair p = pairOf(wall);
    const Reading boardAlone{static_cast<double>(board.echo), board.metres * 1000.0};
    const Reading wallAlone{static_cast<double>(wall.echo), wall.metres * 1000.0};
    return {
            {"unbinned",
             0,
             {{"board", 136, 151, boardAlone},
              {"board at the edge", edgeColumn - 1, edgeColumn - 1, boardAlone},
              {"wall at the edge", edgeColumn, edgeColumn, wallAlone},
              {"wall", 164, 179, wallAlone}}},
            {"fixed",
             1,
             {{"board", 136, 151, readingOf(2.0 * b)},
              {"the blocks across the edge", edgeColumn - 1, edgeColumn, readingOf(b + p)},
              {"wall", 164, 179, readingOf(2.0 * p)}}},
            {"adaptive",
             2,
             {{"board", 136, 151, readingOf(b)},
              {"board at the edge", edgeColumn - 1, edgeColumn - 1, readingOf(b)},
              {"wall beside the edge", edgeColumn, edgeColumn + 2, readingOf((12.0 / std::sqrt(12.0)) * p)},
              {"wall", 164, 179, readingOf(4.0 * p)}}},
    };
}

constexpr int controlWaitMs = 5000;
// Samples read after each setting before the last of them is judged: the first may have been processed
// before the setting.
constexpr int samplesRead = 3;

class BinnedDepthEndToEnd : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(rigCommand("plug"), "ok") << "not under the camera rig"; }
};

TEST_F(BinnedDepthEndToEnd, TheBoardsEdgeReadsAsTheBinningOfItsWordsMakesIt)
{
    Context context = Context::createStandalone();
    DepthNode depth = listedDepthNode(context);
    ASSERT_TRUE(depth.isSet()) << "the camera's depth node";
    LastSample last;
    depth.setEnableDepthMap(true);
    depth.setEnableConfidenceMap(true);
    depth.newSampleReceived2Event().connect(new CallHandler<DepthNode, DepthNode::NewSampleReceived2Data>(
            [&last](DepthNode, DepthNode::NewSampleReceived2Data data) { last.read(data.sampleData); }));
    context.registerNode(depth);
    const ContextLoop loop(context);
    context.requestControl(depth, controlWaitMs);
    depth.setConfigurationByName(configuration);
    depth.setHighSensitivityModeParameter1(threshold);
    depth.setHighSensitivityModeParameter2(largestBlock);
    context.releaseControl(depth);
    context.startNodes();
    for (const Binning& binning : binnings()) {
        SCOPED_TRACE(binning.name);
        std::printf("%s\n", binning.name);
        context.requestControl(depth, controlWaitMs);
        depth.setHighSensitivityMode(binning.mode);
        context.releaseControl(depth);
        last.clear();
        ASSERT_TRUE(eventually([&] { return last.count() >= samplesRead; })) << "samples";
        const Maps maps = last.maps();
        ASSERT_EQ(maps.width, frameWidth);
        ASSERT_EQ(maps.height, frameHeight);
        for (const Patch& patch : binning.patches)
            expectPatch(maps, patch);
    }
    context.stopNodes();
    context.unregisterNode(depth);
}

} // namespace binnedEdge
} // namespace
} // namespace Kestravion::Test
