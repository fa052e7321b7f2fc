// The deviation accumulator: against numpy's sample standard deviation, one frame, a constant input, the
// ring of 100 frames, and frame counts from a hand-edited store held to 1-100.
#include "ViewerTestSupport.h"

#include "app/NodeData.h"
#include "app/Preferences.h"
#include "render/StandardDeviation.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Kestravion::Test {
namespace {

// Each test sets the region on the fixture's node, builds a StandardDeviation on that node, feeds
// it whole frames and calls compute before it reads sigma, mean or average. Settings are the only
// state that could outlast a test, so they are reset on both sides of it.
class StandardDeviationTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { useScratchSettings(); }
    void SetUp() override { Preferences::remove(""); }
    void TearDown() override
    {
        Preferences::remove("");
        // The node is reference counted, so the fixture gives up its reference instead of deleting
        // it. The test's own StandardDeviation is a local and is already gone by now.
        m_node->unref();
    }

    // Stores one frame of the region's size, every value from the generator.
    template <typename Value>
    void feed(StandardDeviation& deviation, Value value)
    {
        // The frame is filled in place and counts only once advance is called, so the order
        // matters. Values are asked for in index order, which lets a generator record them as they
        // are stored.
        float* frame = deviation.writeFrame();
        for (int i = 0; i < deviation.valueCount(); ++i)
            frame[i] = value(i);
        deviation.advance();
    }

    NodeData* m_node = RefCounted::create<NodeData>(Kestravion::Node(), nullptr,
                                                    std::vector<Kestravion::PropertyBase>());
};

TEST_F(StandardDeviationTest, SigmaEqualsNumpysSampleDeviation)
{
    // Both corners belong to the region: 11 - 2 + 1 = 10 columns and 7 - 3 + 1 = 5 rows.
    m_node->roi = {2, 3, 11, 7}; // 10 x 5
    StandardDeviation deviation(m_node);
    ASSERT_EQ(deviation.valueCount(), 50);
    std::mt19937 random(27);
    std::normal_distribution<float> depth(1.5f, 0.02f);
    std::vector<float> frames;
    for (int f = 0; f < 7; ++f) {
        // Keeps a copy of the values in feeding order, 7 x 50 = 350 floats, which is the layout
        // the script reshapes.
        feed(deviation, [&](int) {
            frames.push_back(depth(random));
            return frames.back();
        });
    }
    deviation.compute();

    ScratchDirectory scratch;
    writeFile(scratch.file("frames"), frames.data(), frames.size() * 4);
    writeFile(scratch.file("sigma"), deviation.getSigmaImage(), 50 * 4);
    // With ddof=1 the squares are divided by 7 - 1 = 6. The exit status carries the verdict, and
    // the printed largest difference ends up in the failure message.
    const std::string script = "import numpy as np, sys\n"
                               "f = np.fromfile(sys.argv[1], dtype=np.float32).reshape(7, 50)\n"
                               "s = np.fromfile(sys.argv[2], dtype=np.float32)\n"
                               "ok = np.allclose(s, f.std(axis=0, ddof=1), rtol=1e-4, atol=1e-7)\n"
                               "print(np.abs(s - f.std(axis=0, ddof=1)).max())\n"
                               "sys.exit(0 if ok else 1)\n";
    writeFile(scratch.file("check.py"), script.data(), script.size());
    const CommandResult check = runCommand("/usr/bin/python3 " + scratch.file("check.py") + " " +
                                           scratch.file("frames") + " " + scratch.file("sigma"));
    EXPECT_EQ(check.status, 0) << check.output;
    double mean = 0;
    for (float v : frames)
        mean += v;
    // Every pixel has the same seven frames, so the average over the region equals the plain mean
    // of all 350 values.
    EXPECT_NEAR(deviation.getAverage(), mean / frames.size(), 1e-5);
}

TEST_F(StandardDeviationTest, OneFrameGivesZerosAndAConstantGivesItsValue)
{
    m_node->roi = {0, 0, 3, 3};
    StandardDeviation deviation(m_node);
    // A single frame has no n - 1 to divide by; the expected result is zeros, not NaN.
    feed(deviation, [](int i) { return static_cast<float>(i); });
    deviation.compute();
    EXPECT_EQ(deviation.getCount(), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(deviation.getSigmaImage()[i], 0.0f);

    // Drops the first frame, otherwise the count below would be 6 and the ramp would spoil the
    // constant.
    deviation.resetRoi();
    for (int f = 0; f < 5; ++f)
        feed(deviation, [](int) { return 0.75f; });
    deviation.compute();
    EXPECT_EQ(deviation.getCount(), 5);
    // 0.75 and its small multiples are exact in binary, so equality can be tested without a
    // tolerance.
    EXPECT_EQ(deviation.getAverage(), 0.75f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(deviation.getSigmaImage()[i], 0.0f);
}

TEST_F(StandardDeviationTest, TheRingHoldsTheLastFramesUpToTheLimit)
{
    m_node->roi = {0, 0, 0, 0};
    StandardDeviation deviation(m_node);
    // 150 frames of their own index: the ring keeps the last 100 (50-149).
    for (int f = 0; f < 150; ++f)
        feed(deviation, [f](int) { return static_cast<float>(f); });
    deviation.compute();
    EXPECT_EQ(deviation.getCount(), 100);
    // The mean of 50 to 149 is (50 + 149) / 2 = 99.5; all 150 frames would give 74.5.
    EXPECT_EQ(deviation.getMean()[0], 99.5f);

    struct Row
    {
        QVariant stored;
        int limit;
    };
    const Row rows[] = {{QVariant("abc"), 1},
                        {QVariant(0), 1},
                        {QVariant(-5), 1},
                        {QVariant(150), 100},
                        {QVariant(10), 10}};
    for (const Row& row : rows) {
        Preferences::setValue("view2d/sdNumFrames", row.stored);
        EXPECT_EQ(StandardDeviation::frameLimit(), row.limit) << row.stored.toString().toStdString();
        // Starts each row from an empty ring; 120 frames are more than any limit in the table, so
        // the count must stop at the limit.
        deviation.resetRoi();
        for (int f = 0; f < 120; ++f)
            feed(deviation, [f](int) { return static_cast<float>(f); });
        EXPECT_EQ(deviation.getCount(), row.limit);
    }
    // Lowering the count takes effect at the next frame.
    Preferences::setValue("view2d/sdNumFrames", 4);
    // The last row left 10 frames in the ring; one more frame under the limit of 4 leaves 4, not
    // 11.
    feed(deviation, [](int) { return 1.0f; });
    EXPECT_EQ(deviation.getCount(), 4);
}

TEST_F(StandardDeviationTest, RegionsAreHeldToAWholeFrame)
{
    StandardDeviation deviation(m_node);
    // The region is changed after construction, and valueCount follows it: 10001 x 10001 values
    // are cut to MaxValues.
    m_node->roi = {0, 0, 10000, 10000};
    EXPECT_EQ(deviation.valueCount(), StandardDeviation::MaxValues);
    // The right edge lies left of the left edge, 4 - 5 + 1 = 0 columns, so the region is empty.
    // Advancing and computing must still work and give an average of 0.
    m_node->roi = {5, 5, 4, 9};
    EXPECT_EQ(deviation.valueCount(), 0);
    deviation.advance();
    deviation.compute();
    EXPECT_EQ(deviation.getAverage(), 0.0f);
}

} // namespace
} // namespace Kestravion::Test
