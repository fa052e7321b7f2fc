// Tests of the public projection helper: back-projection, projection onto either image, UV mapping, the
// coordinate systems, and the distortion table's index.
#include "ProjectionTestParameters.h"
#include "processing/projection/CalcProjectionHelper.h"

#include <Kestravion/ProjectionHelper.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace Kestravion;
using Test::distortedPair;
using Test::identityExtrinsics;
using Test::pinhole;

using Kestravion::Test::s_invalidPoint;
using Kestravion::Test::s_invalidUV;

StereoCameraParameters pinholePair(float f, float cx, float cy)
{
    return StereoCameraParameters(pinhole(128, 128, f, cx, cy), pinhole(128, 128, f, cx, cy),
                                  identityExtrinsics());
}

std::unique_ptr<ProjectionHelper> helperIn(const StereoCameraParameters& parameters,
                                           CoordinateSystemType type)
{
    auto helper = std::make_unique<ProjectionHelper>(parameters);
    helper->setCoordinateSystemType(type);
    return helper;
}

TEST(ProjectionHelperTest, DepthPixelsBecomeVerticesWithTheSystemsYSign)
{
    struct Case
    {
        float f, cx, cy;
        Extended2DPoint pixel;
        Vertex rightHanded;
        Vertex leftHanded;
    };
    const Case cases[] = {
            {128, 64, 64, {{80, 64}, 1000}, {125, 0, 1000}, {125, 0, 1000}},
            {128, 64, 64, {{64, 80}, 1000}, {0, 125, 1000}, {0, -125, 1000}},
            // 0.01 · 10 rounds below 0.1 in single precision: truncation gives 99, not 100.
            {100, 50, 50, {{60, 50}, 1000}, {99, 0, 1000}, {99, 0, 1000}},
            // Invalid depths pass through with x = y = 0, whatever the pixel.
            {128, 64, 64, {{10, 90}, 32001}, {0, 0, 32001}, {0, 0, 32001}},
            {128, 64, 64, {{10, 90}, 32000}, {0, 0, 32000}, {0, 0, 32000}},
            {128, 64, 64, {{10, 90}, -5}, {0, 0, -5}, {0, 0, -5}},
            {128, 64, 64, {{0, 0}, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.pixel.point.x << ", " << c.pixel.point.y
                                        << ") depth " << c.pixel.depth);
        for (const auto& [type, expected] : {std::pair{COORDINATE_SYSTEM_TYPE_RIGHT_HANDED, c.rightHanded},
                                             std::pair{COORDINATE_SYSTEM_TYPE_LEFT_HANDED, c.leftHanded}}) {
            const auto helper = helperIn(pinholePair(c.f, c.cx, c.cy), type);
            Vertex vertex;
            helper->get3DCoordinates(&c.pixel, &vertex, 1);
            EXPECT_EQ(vertex, expected)
                    << "type " << type << ": " << vertex.x << ", " << vertex.y << ", " << vertex.z;
        }
    }
}

TEST(ProjectionHelperTest, FloatDepthPixelsBecomeVertices)
{
    const auto helper = helperIn(pinholePair(128, 64, 64), COORDINATE_SYSTEM_TYPE_RIGHT_HANDED);
    const FPExtended2DPoint pixels[] = {{{80, 64}, 1.0f}, {{64, 80}, 2.0f}, {{5, 5}, -3.0f}, {{5, 5}, 0.0f}};
    FPVertex vertices[4];
    helper->get3DCoordinates(pixels, vertices, 4);
    EXPECT_EQ(vertices[0], FPVertex(0.125f, 0.0f, 1.0f));
    EXPECT_EQ(vertices[1], FPVertex(0.0f, 0.25f, 2.0f));
    EXPECT_EQ(vertices[2], FPVertex(0.0f, 0.0f, -3.0f));
    EXPECT_EQ(vertices[3], FPVertex(0.0f, 0.0f, 0.0f));
}

TEST(ProjectionHelperTest, ValidityOfVerticesDependsOnTheImage)
{
    // z = 0 is behind the depth camera's image plane but accepted by the colour projection.
    const auto helper = helperIn(pinholePair(128, 64, 64), COORDINATE_SYSTEM_TYPE_RIGHT_HANDED);
    struct Case
    {
        Vertex vertex;
        bool onDepth;
        bool onColor;
    };
    const Case cases[] = {
            {{10, 10, 0}, false, true},      {{10, 10, 1}, true, true},    {{10, 10, 31999}, true, true},
            {{10, 10, 32000}, false, false}, {{10, 10, -1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.vertex.z);
        Point2D onDepth, onColor;
        helper->get2DCoordinates(&c.vertex, &onDepth, 1, CAMERA_PLANE_DEPTH);
        helper->get2DCoordinates(&c.vertex, &onColor, 1, CAMERA_PLANE_COLOR);
        EXPECT_EQ(onDepth == s_invalidPoint, !c.onDepth);
        EXPECT_EQ(onColor == s_invalidPoint, !c.onColor);
    }
    const FPVertex floats[] = {{0.1f, 0.1f, 0.0f}, {0.1f, 0.1f, -0.5f}};
    Point2D points[2];
    helper->get2DCoordinates(floats, points, 2, CAMERA_PLANE_DEPTH);
    EXPECT_EQ(points[0], s_invalidPoint);
    EXPECT_EQ(points[1], s_invalidPoint);
    helper->get2DCoordinates(floats, points, 2, CAMERA_PLANE_COLOR);
    EXPECT_NE(points[0], s_invalidPoint);
    EXPECT_EQ(points[1], s_invalidPoint);
}

TEST(ProjectionHelperTest, AnUnknownPlaneWritesNothing)
{
    const ProjectionHelper helper(distortedPair());
    const Vertex vertex(10, 20, 1000);
    const FPVertex fpVertex(0.01f, 0.02f, 1.0f);
    Point2D untouched(7.0f, 8.0f);
    helper.get2DCoordinates(&vertex, &untouched, 1, static_cast<CameraPlane>(2));
    helper.get2DCoordinates(&fpVertex, &untouched, 1, static_cast<CameraPlane>(2));
    EXPECT_EQ(untouched, Point2D(7.0f, 8.0f));
}

TEST(ProjectionHelperTest, ParametersComeBackAsGivenAfterAnyTypeChanges)
{
    const StereoCameraParameters given = distortedPair();
    ProjectionHelper helper(given);
    EXPECT_EQ(helper.getCoordinateSystemType(), COORDINATE_SYSTEM_TYPE_LEFT_HANDED);
    EXPECT_EQ(helper.getStereoCameraParameters(), given);
    for (const CoordinateSystemType type :
         {COORDINATE_SYSTEM_TYPE_RIGHT_HANDED, COORDINATE_SYSTEM_TYPE_RIGHT_HANDED,
          COORDINATE_SYSTEM_TYPE_LEFT_HANDED, static_cast<CoordinateSystemType>(7),
          COORDINATE_SYSTEM_TYPE_RIGHT_HANDED}) {
        helper.setCoordinateSystemType(type);
        EXPECT_EQ(helper.getCoordinateSystemType(), type);
        EXPECT_EQ(helper.getStereoCameraParameters(), given);
    }
    StereoCameraParameters other = given;
    other.extrinsics.t2 = 0.5f;
    helper.setCoordinateSystemType(COORDINATE_SYSTEM_TYPE_LEFT_HANDED);
    helper.setStereoCameraParameters(other);
    EXPECT_EQ(helper.getStereoCameraParameters(), other);
}

TEST(ProjectionHelperTest, PinholeUVIsThePixelOverTheImageSizeInBothSystems)
{
    // Equal cameras at one place: a depth pixel's UV is its own position; the left-handed system must not
    // mirror rows about the principal point (row v onto 2·cy − v).
    const StereoCameraParameters parameters(pinhole(160, 120, 150, 80, 60), pinhole(160, 120, 150, 80, 60),
                                            identityExtrinsics());
    struct Case
    {
        Point2D pixel;
        UV uv;
    };
    const Case cases[] = {
            {{40, 30}, {0.25f, 0.25f}}, {{80, 90}, {0.5f, 0.75f}}, {{1, 1}, {1 / 160.0f, 1 / 120.0f}},
            {{160, 30}, s_invalidUV},   {{40, 120}, s_invalidUV},  {{-1, 30}, s_invalidUV},
    };
    for (const CoordinateSystemType type :
         {COORDINATE_SYSTEM_TYPE_RIGHT_HANDED, COORDINATE_SYSTEM_TYPE_LEFT_HANDED}) {
        const auto helper = helperIn(parameters, type);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "type " << type << " pixel (" << c.pixel.x << ", " << c.pixel.y << ")");
            const FPExtended2DPoint fp(c.pixel, 1.5f);
            const Extended2DPoint integer(c.pixel, 1500);
            UV fpUV, integerUV;
            helper->getUVMapping(&fp, &fpUV, 1);
            helper->getUVMapping(&integer, &integerUV, 1);
            for (const UV& uv : {fpUV, integerUV}) {
                EXPECT_NEAR(uv.u, c.uv.u, 1e-5f);
                EXPECT_NEAR(uv.v, c.uv.v, 1e-5f);
            }
        }
    }
}

TEST(ProjectionHelperTest, InvalidDepthsHaveNoUV)
{
    const ProjectionHelper helper(distortedPair());
    const Extended2DPoint integers[] = {{{100, 100}, 32001}, {{100, 100}, -5}};
    const FPExtended2DPoint floats[] = {{{100, 100}, -0.5f}};
    UV uv[3];
    helper.getUVMapping(integers, uv, 2);
    helper.getUVMapping(floats, uv + 2, 1);
    for (const UV& value : uv)
        EXPECT_EQ(value, s_invalidUV);
}

// One physical scene seen through the distorted, rotated pair: each system must put every point on the same
// colour and depth pixel and give every depth pixel the same UV.
class HandednessTest : public testing::Test
{
protected:
    HandednessTest()
    {
        for (int v = 4; v < 240; v += 29) {
            for (int u = 3; u < 320; u += 31) {
                pixels.emplace_back(Point2D(u, v), static_cast<std::int16_t>(600 + 7 * u + 3 * v));
                fpPixels.emplace_back(Point2D(u, v), 0.6f + 0.007f * u + 0.003f * v);
            }
        }
    }

    template <typename Pixel, typename VertexType>
    void expectSamePixels(const std::vector<Pixel>& input) const
    {
        const int count = static_cast<int>(input.size());
        std::vector<VertexType> right(count), left(count);
        rightHanded->get3DCoordinates(input.data(), right.data(), count);
        leftHanded->get3DCoordinates(input.data(), left.data(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(left[i].x, right[i].x);
            ASSERT_EQ(left[i].y, -right[i].y);
        }
        for (const CameraPlane plane : {CAMERA_PLANE_COLOR, CAMERA_PLANE_DEPTH}) {
            std::vector<Point2D> fromRight(count), fromLeft(count);
            rightHanded->get2DCoordinates(right.data(), fromRight.data(), count, plane);
            leftHanded->get2DCoordinates(left.data(), fromLeft.data(), count, plane);
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(testing::Message() << "plane " << plane << " pixel " << i);
                EXPECT_EQ(fromLeft[i], fromRight[i]);
                EXPECT_NE(fromLeft[i], s_invalidPoint);
                if (plane == CAMERA_PLANE_DEPTH) {
                    // Back near the pixel it came from: the back-projection undoes only the radial
                    // distortion, through a coarse table, so a pixel or so is all it promises.
                    EXPECT_NEAR(fromLeft[i].x, input[i].point.x, 1.5f);
                    EXPECT_NEAR(fromLeft[i].y, input[i].point.y, 1.5f);
                }
            }
        }
        std::vector<UV> uvRight(count), uvLeft(count);
        rightHanded->getUVMapping(input.data(), uvRight.data(), count);
        leftHanded->getUVMapping(input.data(), uvLeft.data(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(uvLeft[i], uvRight[i]) << "pixel " << i;
    }

    std::vector<Extended2DPoint> pixels;
    std::vector<FPExtended2DPoint> fpPixels;
    const std::unique_ptr<ProjectionHelper> rightHanded =
            helperIn(distortedPair(), COORDINATE_SYSTEM_TYPE_RIGHT_HANDED);
    const std::unique_ptr<ProjectionHelper> leftHanded =
            helperIn(distortedPair(), COORDINATE_SYSTEM_TYPE_LEFT_HANDED);
};

TEST_F(HandednessTest, IntegerPointsLandOnTheSamePixelsInBothSystems)
{
    expectSamePixels<Extended2DPoint, Vertex>(pixels);
}

TEST_F(HandednessTest, FloatPointsLandOnTheSamePixelsInBothSystems)
{
    expectSamePixels<FPExtended2DPoint, FPVertex>(fpPixels);
}

TEST_F(HandednessTest, FrameUVMapsAgreeWithThePixelUVs)
{
    // The calculator's whole-frame UV map reads vertices in the current system.
    const StereoCameraParameters parameters = distortedPair();
    const int count = parameters.depthIntrinsics.width * parameters.depthIntrinsics.height;
    std::vector<FPExtended2DPoint> frame;
    for (int v = 0; v < parameters.depthIntrinsics.height; ++v)
        for (int u = 0; u < parameters.depthIntrinsics.width; ++u)
            frame.emplace_back(Point2D(u, v), 1.25f);
    std::vector<UV> expected(count);
    rightHanded->getUVMapping(frame.data(), expected.data(), count);

    for (const CoordinateSystemType type :
         {COORDINATE_SYSTEM_TYPE_RIGHT_HANDED, COORDINATE_SYSTEM_TYPE_LEFT_HANDED}) {
        Calc::CalcProjectionHelper calculator(parameters);
        calculator.setCoordinateSystemType(type);
        std::vector<FPVertex> vertices(count);
        calculator.get3DCoordinates(frame.data(), vertices.data(), count);
        std::vector<UV> uv(count);
        calculator.getUVMapping(vertices.data(), uv.data());
        int mismatches = 0;
        for (int i = 0; i < count; ++i)
            mismatches += !(uv[i] == expected[i]);
        EXPECT_EQ(mismatches, 0) << "type " << type;
    }
}

TEST(DistortionTableTest, DirectIndexEqualsTheScanAtEveryKeyAndBetween)
{
    // The scan: the first i in 0 ... 398 with key(i) <= q < key(i + 1), else 399.
    const auto key = [](int i) { return static_cast<float>(i) * 0.78f / 400.0f; };
    const auto scan = [&](float q) {
        for (int i = 0; i < 399; ++i) {
            if (key(i) <= q && q < key(i + 1))
                return i;
        }
        return 399;
    };
    const Calc::CalcProjectionHelper helper(distortedPair());
    std::vector<float> probes = {-1.0f,
                                 -0.0f,
                                 0.77805f,
                                 0.78f,
                                 5.0f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < 400; ++i) {
        for (const float q : {key(i), std::nextafter(key(i), -1.0f), std::nextafter(key(i), 1.0f)})
            probes.push_back(q);
        probes.push_back(0.5f * (key(i) + key(i + 1)));
    }
    for (const float q : probes)
        ASSERT_EQ(helper.findIndex(q), scan(q)) << "squared radius " << q;
    EXPECT_EQ(helper.findIndex(0.77805f), 399);
}

} // namespace
