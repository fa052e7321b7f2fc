// Tests of the public processing helper: which pixels each map kind gives up at low confidence, and what
// it writes in their place.
#include "ProjectionTestParameters.h"

#include <Kestravion/ProcessingHelper.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace Kestravion;

// A helper over a one-row depth camera of `width` pixels.
StereoCameraParameters row(int width, int height = 1)
{
    // The colour camera stays at 4 x 4 whatever the width asked for, so the number of pixels a
    // test sees handled can only follow the depth camera's size.
    return StereoCameraParameters(Kestravion::Test::pinhole(width, height, 100, 0, 0),
                                  Kestravion::Test::pinhole(4, 4, 100, 0, 0),
                                  Kestravion::Test::identityExtrinsics());
}

using Kestravion::Test::s_invalidUV;

// Each pixel: its confidence, its value, and the value expected after thresholding at 100.
template <typename Value>
struct Pixel
{
    std::int16_t confidence;
    Value value;
    Value expected;
};

// Runs the same pixels through three calls: separate input and output, the two-argument overload
// that works in place, and one pointer passed as both input and output. All must agree with the
// expected values. The comparison is by ==, so a NaN can't be expected here.
template <typename Value>
void expectThresholded(const std::vector<Pixel<Value>>& pixels)
{
    // One row as wide as the list, so the helper's pixel count equals the length of each vector
    // handed to it.
    const ProcessingHelper helper(row(static_cast<int>(pixels.size())), 100);
    std::vector<std::int16_t> confidence;
    std::vector<Value> input, expected;
    for (const Pixel<Value>& pixel : pixels) {
        confidence.push_back(pixel.confidence);
        input.push_back(pixel.value);
        expected.push_back(pixel.expected);
    }
    // The in-place and aliased buffers are copied from the input before the calls, because those
    // calls overwrite them.
    std::vector<Value> copied(pixels.size()), inPlace = input, aliased = input;
    helper.applyConfidenceThreshold(confidence.data(), input.data(), copied.data());
    helper.applyConfidenceThreshold(confidence.data(), inPlace.data());
    helper.applyConfidenceThreshold(confidence.data(), aliased.data(), aliased.data());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i);
        EXPECT_EQ(copied[i], expected[i]);
        EXPECT_EQ(inPlace[i], expected[i]);
        EXPECT_EQ(aliased[i], expected[i]);
    }
}

TEST(ProcessingHelperTest, IntegerDepthKeepsMarkedPixels)
{
    // Every value from 32000 up that is listed here survives low confidence, while 31999 becomes
    // 32001. Confidence is compared as a signed number: -32768 is below 100 and 32767 above it.
    expectThresholded<std::int16_t>({
            {100, 1500, 1500}, // at the threshold: kept
            {99, 1500, 32001}, // below: replaced
            {-1, 0, 32001},    // a zero depth is a value, not a mark
            {0, 31999, 32001},
            {0, 32000, 32000},
            {0, 32003, 32003},
            {0, -7, 32001}, // negative integer depths are not marks
            {-32768, 200, 32001},
            {32767, 200, 200},
    });
}

TEST(ProcessingHelperTest, FloatDepthReplacesOnlyPositiveValues)
{
    // NaN never equals itself, so this test checks its pixels one by one instead of using
    // expectThresholded.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ProcessingHelper helper(row(5), 100);
    const std::int16_t confidence[] = {10, 10, 10, 10, 200};
    const float depth[] = {1.5f, 0.0f, -2.0f, nan, 1.5f};
    float out[5];
    helper.applyConfidenceThreshold(confidence, depth, out);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], -2.0f);
    EXPECT_TRUE(std::isnan(out[3]));
    EXPECT_EQ(out[4], 1.5f);
}

TEST(ProcessingHelperTest, VerticesFollowTheirZ)
{
    // Integer vertices follow the integer depth rule on z: a zero z is replaced, a z of 32002 is
    // kept together with its x and y.
    expectThresholded<Vertex>({
            {5, {10, 20, 1000}, {0, 0, 32001}},
            {500, {10, 20, 1000}, {10, 20, 1000}},
            {5, {10, 20, 32002}, {10, 20, 32002}},
            {5, {10, 20, 0}, {0, 0, 32001}},
    });
    // Float vertices are replaced only when z is positive, so a vertex with z = 0 keeps its x and
    // y even at low confidence.
    expectThresholded<FPVertex>({
            {5, {0.1f, 0.2f, 1.0f}, {0.0f, 0.0f, -1.0f}},
            {500, {0.1f, 0.2f, 1.0f}, {0.1f, 0.2f, 1.0f}},
            {5, {0.1f, 0.2f, 0.0f}, {0.1f, 0.2f, 0.0f}},
            {5, {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -3.0f}},
    });
}

TEST(ProcessingHelperTest, UVsAreAlwaysReplaced)
{
    expectThresholded<UV>({
            {5, {0.25f, 0.5f}, s_invalidUV},
            {5, s_invalidUV, s_invalidUV},
            {100, {0.25f, 0.5f}, {0.25f, 0.5f}},
    });
}

TEST(ProcessingHelperTest, ThresholdZeroReplacesOnlyNegativeConfidence)
{
    // The comparison is strict: confidence 0 is not below a threshold of 0, so only the -1 pixel
    // is lost.
    const ProcessingHelper helper(row(3), 0);
    const std::int16_t confidence[] = {0, 1, -1};
    std::int16_t depth[] = {100, 100, 100};
    helper.applyConfidenceThreshold(confidence, depth);
    EXPECT_EQ(depth[0], 100);
    EXPECT_EQ(depth[1], 100);
    EXPECT_EQ(depth[2], 32001);
}

TEST(ProcessingHelperTest, AnEmptyDepthCameraTouchesNothing)
{
    // Confidence and maps are single values: a write or a read beyond them would show under the sanitizers.
    for (const auto& [width, height] : {std::pair{0, 240}, std::pair{320, 0}, std::pair{-4, 4}}) {
        // The last size multiplies to -16 pixels, which would become a huge count if it were taken
        // as unsigned.
        const ProcessingHelper helper(row(width, height), 100);
        // Confidence 0 is below the threshold of 100, so a loop that ran even once would put 32001
        // in place of the 7.
        const std::int16_t confidence = 0;
        const std::int16_t depth = 500;
        std::int16_t out = 7;
        UV uv(0.5f, 0.5f);
        helper.applyConfidenceThreshold(&confidence, &depth, &out);
        helper.applyConfidenceThreshold(&confidence, &uv);
        EXPECT_EQ(out, 7);
        EXPECT_EQ(uv, UV(0.5f, 0.5f));
    }
}

TEST(ProcessingHelperTest, SetParametersReplacesSizeAndThreshold)
{
    ProcessingHelper helper(row(1), 100);
    // Confidence 50 fails the old threshold but passes the new one, and the second pixel lies
    // outside the old one-pixel row, so each expectation below depends on one of the two replaced
    // settings.
    helper.setParameters(row(2), 10);
    const std::int16_t confidence[] = {50, 5};
    std::int16_t depth[] = {100, 100};
    helper.applyConfidenceThreshold(confidence, depth);
    EXPECT_EQ(depth[0], 100);
    EXPECT_EQ(depth[1], 32001);
}

} // namespace
