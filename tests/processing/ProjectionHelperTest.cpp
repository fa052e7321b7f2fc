// Tests of the public projection helper: back-projection, projection onto either image, UV mapping, the
// coordinate systems, and the distortion table's index.
#include "ProjectionTestParameters.h"
#include "processing/projection/CalcProjectionHelper.h"
#include "processing/simd/DepthProcessors.h"

#include <Kestravion/ProjectionHelper.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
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

// The parameters as a depth node in that coordinate system gives them (its samples' and its device's).
StereoCameraParameters inSystem(StereoCameraParameters rightHanded, CoordinateSystemType type)
{
    if (type != COORDINATE_SYSTEM_TYPE_RIGHT_HANDED)
        Calc::CalcProjectionHelper::fixStereoCameraParameters(rightHanded);
    return rightHanded;
}

// A helper in a coordinate system, given the right-handed parameters in that system's form.
std::unique_ptr<ProjectionHelper> helperIn(const StereoCameraParameters& rightHanded,
                                           CoordinateSystemType type)
{
    auto helper = std::make_unique<ProjectionHelper>(inSystem(rightHanded, type));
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
    // Equal cameras at one place: a depth pixel's UV is its own position; the left-handed system, given the
    // parameters in its form, must not mirror rows about the principal point (row v onto 2·cy − v).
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

// One physical scene seen through the distorted, rotated pair, each system given the parameters in its own
// form: each must put every point on the same colour and depth pixel and give every depth pixel the same UV.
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
        Calc::CalcProjectionHelper calculator(inSystem(parameters, type));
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

// The depth pipeline's UV map of a frame whose pixel (u, v) lies at depth z(u, v) (metres along the depth
// camera's axis), as a depth node computes it from the camera's own (right-handed) parameters, in either
// coordinate system.
std::vector<UV> pipelineUvMap(const StereoCameraParameters& camera, const std::function<float(int, int)>& z)
{
    const int width = camera.depthIntrinsics.width;
    const int height = camera.depthIntrinsics.height;
    const auto n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    DepthProcessorData settings;
    settings.width = width;
    settings.height = height;
    settings.range = 5.0f;
    Calc::SSEProcessor processor(0);
    processor.configure(settings);
    processor.setCameraParameters(camera);
    Calc::AlignedBuffer<float> planes = Calc::allocateAligned<float>(3 * n);
    std::memset(planes.get(), 0, 3 * n * sizeof(float));
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u)
            planes[2 * n + static_cast<std::size_t>(v * width + u)] = z(u, v);
    Calc::AlignedBuffer<UV> uv = Calc::allocateAligned<UV>(n);
    {
        Utils::Threading::RecursiveAutoLock guard(processor.lock());
        processor.computeUVMap(planes.get(), uv.get(), &camera);
    }
    return std::vector<UV>(uv.get(), uv.get() + n);
}

// The emulated KV150's calibration: a QQVGA depth camera with radial distortion and a VGA colour camera
// 20 cm aside, turned by a few degrees.
StereoCameraParameters kv150Pair()
{
    const IntrinsicParameters depth(160, 120, 166.0f, 166.0f, 80.0f, 60.0f, -0.43f, 0.11f, 0.22f, 0.0f, 0.0f);
    const IntrinsicParameters color(640, 480, 781.5f, 772.0f, 320.0f, 240.0f, 0.24f, -1.07f, 1.98f, 0.0f,
                                    0.0f);
    const ExtrinsicParameters extrinsics(0.9996f, 0.0016f, 0.028f, 0.0003f, 0.9978f, -0.066f, -0.028f,
                                         0.0659f, 0.9974f, 0.0175f, 0.00057f, 0.2043f);
    return StereoCameraParameters(depth, color, extrinsics);
}

// A program that feeds the helper a depth node's own sample (its parameters and floating-point depth map, in
// the node's coordinate system) gets the node's UV map: the same colour pixel, v running down the colour
// image in both systems. Only the back-projection differs (the helper's coarse radial table against the
// node's exact ray tables), by well under a colour pixel.
TEST(ProjectionHelperTest, TheNodesOwnSampleGivesTheNodesUvMapInBothSystems)
{
    const StereoCameraParameters camera = kv150Pair();
    const int width = camera.depthIntrinsics.width;
    const int height = camera.depthIntrinsics.height;
    // A plane leaning back from the camera.
    const auto z = [](int u, int v) { return 1.1f + 0.002f * static_cast<float>(u) + 0.001f * v; };
    const std::vector<UV> node = pipelineUvMap(camera, z);
    std::vector<FPExtended2DPoint> pixels;
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u)
            pixels.emplace_back(Point2D(static_cast<float>(u), static_cast<float>(v)), z(u, v));
    const int count = static_cast<int>(pixels.size());
    for (const CoordinateSystemType type :
         {COORDINATE_SYSTEM_TYPE_LEFT_HANDED, COORDINATE_SYSTEM_TYPE_RIGHT_HANDED}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const auto helper = helperIn(camera, type);
        std::vector<UV> uv(pixels.size());
        helper->getUVMapping(pixels.data(), uv.data(), count);
        int compared = 0;
        int apart = 0;
        for (int i = 0; i < count; ++i) {
            if (node[i] == s_invalidUV || uv[i] == s_invalidUV)
                continue;
            ++compared;
            apart += std::fabs(uv[i].u - node[i].u) > 1e-3f || std::fabs(uv[i].v - node[i].v) > 1e-3f;
        }
        // The colour camera sees about three quarters of the depth image.
        EXPECT_GT(compared, count * 2 / 3);
        EXPECT_EQ(apart, 0);
    }
}

// A pinhole pair, the colour camera 5 cm to the right of the depth camera and 2 cm below it, looking at a
// plane 1 m away. The depth camera's principal pixel sees the point on its axis, which the colour camera
// sees 20 pixels right of and 8 below its principal point; the pixel 30 rows lower sees a point 0.3 m lower
// (y = -0.3 m left-handed, where y runs up), 128 colour rows lower still. The node's UV map, the helper in
// each system and the helper's projection of the node's vertex all name these colour pixels.
TEST(ProjectionHelperTest, AKnownPointOfAPlaneLandsOnItsColourPixel)
{
    const StereoCameraParameters camera(pinhole(160, 120, 100.0f, 80.0f, 60.0f),
                                        pinhole(640, 480, 400.0f, 320.0f, 240.0f),
                                        ExtrinsicParameters(1, 0, 0, 0, 1, 0, 0, 0, 1, 0.05f, 0.02f, 0.0f));
    struct Case
    {
        Point2D pixel;
        Point2D colour;
        float leftHandedY;
    };
    const Case cases[] = {{{80, 60}, {340, 248}, 0.0f}, {{80, 90}, {340, 368}, -0.3f}};
    const std::vector<UV> node = pipelineUvMap(camera, [](int, int) { return 1.0f; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.pixel.x << ", " << c.pixel.y << ")");
        const UV expected(c.colour.x / 640.0f, c.colour.y / 480.0f);
        const UV& fromNode = node[static_cast<std::size_t>(c.pixel.y * 160 + c.pixel.x)];
        EXPECT_NEAR(fromNode.u, expected.u, 1e-5f);
        EXPECT_NEAR(fromNode.v, expected.v, 1e-5f);
        for (const CoordinateSystemType type :
             {COORDINATE_SYSTEM_TYPE_LEFT_HANDED, COORDINATE_SYSTEM_TYPE_RIGHT_HANDED}) {
            SCOPED_TRACE(testing::Message() << "type " << type);
            const auto helper = helperIn(camera, type);
            const FPExtended2DPoint point(c.pixel, 1.0f);
            UV uv;
            helper->getUVMapping(&point, &uv, 1);
            EXPECT_NEAR(uv.u, expected.u, 1e-5f);
            EXPECT_NEAR(uv.v, expected.v, 1e-5f);
            FPVertex vertex;
            helper->get3DCoordinates(&point, &vertex, 1);
            const float y = type == COORDINATE_SYSTEM_TYPE_LEFT_HANDED ? c.leftHandedY : -c.leftHandedY;
            EXPECT_NEAR(vertex.y, y, 1e-6f);
            Point2D colour;
            helper->get2DCoordinates(&vertex, &colour, 1, CAMERA_PLANE_COLOR);
            EXPECT_NEAR(colour.x, c.colour.x, 1e-3f);
            EXPECT_NEAR(colour.y, c.colour.y, 1e-3f);
        }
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
