// A plane at a known distance, synthesised in every raw format by the camera kit, comes out of the depth data
// processor at 320 x 240 on every instruction-set level this machine has, each forced by the level cap.
#include "camera-model/frames/RawDepthFrames.h"
#include "kit/support/KitCameras.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "processing/DepthProcessingTesting.h"
#include "processing/simd/DepthProcessorTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Map = Calc::DepthDataBuffer::Map;
using Record = Calc::DepthDataBuffer;

constexpr int planeWidth = 320;
constexpr int planeHeight = 240;
constexpr int planePixels = planeWidth * planeHeight;
constexpr double focalLength = 0.7 * planeWidth;

struct PlaneCase
{
    const char* name;
    Core::FourCCs code;
    bool direct;
    double distance; // metres
    int phaseOffset; // units of 1/32768 of a turn, taken away again by the formats that correct the phase
    int frames;      // raw frames a conversion takes (sub-frames of a cycle)
    // Phase steps carry a sixteenth of it in 12 bits: the strongest echo keeps their rounding below 1 mm.
    int amplitude = 1000;
    // The laser index an "M8IQ" frame's metadata reports: every 16-bit value must be safe.
    std::uint16_t laser = 0;
    // The laser the configuration selects; with 2, the first laser's gradient table would shift every
    // phase by a radian, and only the second laser's, which is empty, gives the plane.
    int activeLaser = 0;
    // A lens that distorts as a camera's does, which the ray tables undo.
    bool distorted = false;
};

// Metres of the format's own resolution at the distance: its tolerance is that plus 1 mm.
double formatStep(Core::FourCCs code, double distance, float range)
{
    switch (code) {
    case Core::FOURCC_I8CP:
        return 2.0 * range / 32768.0;
    case Core::FOURCC_TI32:
        return 8.0 * range / 32768.0;
    case Core::FOURCC_I8CD:
        return range / 16383.0;
    case Core::FOURCC_STLR: {
        const double code = std::round(43111.25 / (distance * 1000.0));
        return (43111.25 / (code - 1.0) - 43111.25 / code) / 1000.0;
    }
    default:
        return 0.0;
    }
}

struct LevelAndPlane
{
    ProcessorLevel level;
    PlaneCase plane;

    friend void PrintTo(const LevelAndPlane& c, std::ostream* stream)
    {
        *stream << c.level.name << ' ' << c.plane.name;
    }
};

class DepthPlane : public ::testing::TestWithParam<LevelAndPlane>
{
protected:
    void SetUp() override
    {
        setenv("KESTRAVION_SIMD_MAX_LEVEL", std::to_string(GetParam().level.level).c_str(), 1);
        sharedMemory = std::make_unique<SharedMemoryScope>();
        context = std::make_unique<FrameContext>();
        const bool direct = GetParam().plane.direct;
        node = std::make_unique<FrameHost>(
                [direct](Calc::ProcessorHost& owner) {
                    return std::make_unique<Calc::DepthNodeDataProcessor>(
                            owner, direct ? Calc::DepthNodeDataProcessor::phaseFramesFlag : 0, 0);
                },
                [] { return depthRecord(planePixels); }, 8 * planePixels, 2, depthBufferSize(planePixels));
        node->addContext(*context);
    }

    void TearDown() override
    {
        context.reset();
        node.reset();
        sharedMemory.reset();
        unsetenv("KESTRAVION_SIMD_MAX_LEVEL");
    }

    std::unique_ptr<SharedMemoryScope> sharedMemory;
    std::unique_ptr<FrameContext> context;
    std::unique_ptr<FrameHost> node;
};

// Float Z and the depth map on every valid pixel: within 2 mm for I/Q samples, within the format's step and
// 1 mm for the others.
TEST_P(DepthPlane, ComesOutAtItsDistance)
{
    const PlaneCase& c = GetParam().plane;
    Calc::DepthNodeDataProcessor& processor = depthProcessorOf(*node);
    ASSERT_NE(processor.processor(), nullptr);
    ASSERT_EQ(classOf(*processor.processor()).second, GetParam().level.level);

    DepthScene scene;
    scene.distance = c.distance;
    scene.focalLengthX = scene.focalLengthY = focalLength;
    scene.principalPointX = 0.5 * (planeWidth - 1);
    scene.principalPointY = 0.5 * (planeHeight - 1);
    scene.amplitude = c.amplitude;
    scene.phaseOffset1 = c.phaseOffset;
    scene.phaseOffset2 = -c.phaseOffset / 2;
    DepthProcessorData data = depthStream(c.code, planeWidth, planeHeight);
    data.range = DepthScene::unambiguousRange(scene.frequency1);
    data.mf1_mhz = scene.frequency1;
    data.mf2_mhz = scene.frequency2;
    data.maxRawDepthValue = scene.maxRawDepthValue;
    data.calibration.m_phaseOffset1.value = static_cast<std::int16_t>(scene.phaseOffset1);
    data.calibration.m_phaseOffset2.value = static_cast<std::int16_t>(scene.phaseOffset2);
    data.dealiasingMode = c.code == Core::FOURCC_D8IQ ? 1 : 0;
    if (c.activeLaser != 0) {
        data.activeLaser = c.activeLaser;
        data.enableGradientCorrection = true;
        std::vector<float> aRadian(21, 0.0F);
        aRadian[0] = 1.0F;
        data.calibration.gradientDistortionCorrection1({ROM::GRADIENT_DISTORTION_POLY55, aRadian})
                .gradientDistortionCorrection2(
                        {ROM::GRADIENT_DISTORTION_POLY55, std::vector<float>(21, 0.0F)});
    }
    processor.setProcessorData(data);
    StereoCameraParameters camera = cameraFor(planeWidth, planeHeight);
    if (c.distorted) {
        IntrinsicParameters& lens = camera.depthIntrinsics;
        lens.k1 = -0.17F;
        lens.k2 = 0.11F;
        lens.p1 = 0.001F;
        lens.p2 = -0.002F;
        scene.k1 = lens.k1;
        scene.k2 = lens.k2;
        scene.p1 = lens.p1;
        scene.p2 = lens.p2;
    }
    processor.setCameraParameters(camera);

    FrameMetadata metadata;
    metadata.laser = c.laser;
    const std::vector<std::uint8_t> frame = rawDepthFrame(c.code, planeWidth, planeHeight, scene, metadata);
    for (int k = 1; k <= c.frames; ++k) {
        ASSERT_TRUE(node->offer(frame, k));
        node->dispatch(*context);
    }
    const Record& out = *dynamic_cast<Record*>(node->record(*context));
    ASSERT_FALSE(out.notReady);
    ASSERT_NE(out.bufferSize, 0);
    ASSERT_EQ(out.maps[Map::fpPlanarVertices].size, 12 * planePixels);
    ASSERT_EQ(out.maps[Map::depthMap].size, 2 * planePixels);
    if (c.code == Core::FOURCC_M8IQ) {
        EXPECT_EQ(out.activeLasers, c.laser);
    }

    const auto* base = static_cast<const std::uint8_t*>(Utils::SharedMemoryManager::get(
            Utils::SharedMemoryManager::getName(out.sharedMemoryId),
            static_cast<unsigned int>(out.bufferIndex), static_cast<unsigned int>(out.bufferSize)));
    // Phase, confidence, UV, vertices and floating-point vertices come first: 30 bytes a pixel.
    const auto* planar = reinterpret_cast<const std::int16_t*>(base + 30 * planePixels);
    const auto* fpPlanar = reinterpret_cast<const float*>(base + 36 * planePixels);
    const double step = c.code == Core::FOURCC_D8IQ ? 0.0 : formatStep(c.code, c.distance, data.range);
    const double tolerance = step == 0.0 ? 0.002 : step + 0.001;
    int valid = 0;
    int worst = -1;
    double worstError = 0.0;
    for (int p = 0; p < planePixels; ++p) {
        const std::int16_t depth = planar[2 * planePixels + p];
        const float z = fpPlanar[2 * planePixels + p];
        if (depth >= 32001 || depth <= 0 || !(z > 0.0F))
            continue;
        ++valid;
        const double error = std::max(std::fabs(z - c.distance), std::fabs(depth / 1000.0 - c.distance));
        if (error > worstError) {
            worstError = error;
            worst = p;
        }
    }
    EXPECT_GE(valid, planePixels * 95 / 100);
    EXPECT_LE(worstError, tolerance) << "pixel " << worst << " (column " << worst % planeWidth << ", row "
                                     << worst / planeWidth << "): Z " << fpPlanar[2 * planePixels + worst]
                                     << " m, depth " << planar[2 * planePixels + worst] << " mm";
}

std::vector<LevelAndPlane> planeCases()
{
    const PlaneCase planes[] = {
            {"PIQ", Core::FOURCC_PIQ, false, 1.2, 300, 1},
            {"I8IQ", Core::FOURCC_I8IQ, false, 1.2, 300, 1},
            {"M8IQ", Core::FOURCC_M8IQ, false, 1.2, 300, 1},
            {"M8IQSecondLaser", Core::FOURCC_M8IQ, false, 1.2, 300, 1, 1000, 2},
            {"M8IQLaser65535", Core::FOURCC_M8IQ, false, 1.2, 300, 1, 1000, 65535},
            {"PIQSecondLaserSet", Core::FOURCC_PIQ, false, 1.2, 300, 1, 1000, 0, 2},
            {"PIQDistortedLens", Core::FOURCC_PIQ, false, 1.2, 300, 1, 1000, 0, 0, true},
            {"I8CP", Core::FOURCC_I8CP, false, 1.2, 300, 1},
            {"I8CPDirect", Core::FOURCC_I8CP, true, 1.2, 300, 1},
            {"I8CD", Core::FOURCC_I8CD, false, 1.2, 0, 1},
            {"TI32", Core::FOURCC_TI32, false, 1.2, 0, 1},
            {"STLR", Core::FOURCC_STLR, false, 1.2, 0, 1},
            {"ABAB", Core::FOURCC_ABAB, false, 1.2, 300, 4, 16000},
            // Beyond the first frequency's range at the corners, within the second's.
            {"D8IQ", Core::FOURCC_D8IQ, false, 1.8, 300, 1},
    };
    std::vector<LevelAndPlane> cases;
    for (const ProcessorLevel& level : availableLevels())
        for (const PlaneCase& plane : planes)
            cases.push_back({level, plane});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LevelsAndFormats, DepthPlane, ::testing::ValuesIn(planeCases()),
                         [](const auto& info) {
                             return info.param.level.name + "_" + std::string(info.param.plane.name);
                         });

// The kit camera's own scene, range and lens agree: in every configuration of a kit camera its plane comes
// out at its distance at the principal point and at a corner.
TEST(KitCameraPlane, ReadsAtItsDistanceInEveryConfiguration)
{
    const SharedMemoryScope sharedMemory;
    for (const KitDepthConfiguration& configuration : kitDepthConfigurations) {
        int w = 0;
        int h = 0;
        Plugin::FrameFormat_toResolution(configuration.frameFormat, &w, &h);
        SCOPED_TRACE(testing::Message() << w << "x" << h << " " << configuration.sectionUID);
        const int n = w * h;
        FrameContext context;
        auto node = std::make_unique<FrameHost>(
                [](Calc::ProcessorHost& owner) {
                    return std::make_unique<Calc::DepthNodeDataProcessor>(owner, 0, 0);
                },
                [n] { return depthRecord(n); }, 8 * n, 1, depthBufferSize(n));
        node->addContext(context);

        DepthProcessorData data = depthStream(configuration.fourCC, w, h);
        data.range = kitRange;
        depthProcessorOf(*node).setProcessorData(data);
        StereoCameraParameters camera = cameraFor(w, h);
        for (const CameraIntrinsics& intrinsics : kitDepthIntrinsics) {
            const IntrinsicParametersInternal& p = intrinsics.parameters;
            if (intrinsics.frameFormat == configuration.frameFormat)
                camera.depthIntrinsics = {p.width, p.height, p.fx, p.fy, p.cx, p.cy,
                                          p.k1,    p.k2,     p.k3, p.p1, p.p2};
        }
        depthProcessorOf(*node).setCameraParameters(camera);
        const DepthScene scene = kitDepthScene(configuration.frameFormat);
        ASSERT_TRUE(node->offer(rawDepthFrame(configuration.fourCC, w, h, scene), 1));
        node->dispatch(context);

        const Record& out = *dynamic_cast<Record*>(node->record(context));
        ASSERT_FALSE(out.notReady);
        const auto* base = static_cast<const std::uint8_t*>(Utils::SharedMemoryManager::get(
                Utils::SharedMemoryManager::getName(out.sharedMemoryId),
                static_cast<unsigned int>(out.bufferIndex), static_cast<unsigned int>(out.bufferSize)));
        const auto* z = reinterpret_cast<const float*>(base + 36 * n) + 2 * n;
        const int centre = static_cast<int>(std::lround(scene.principalPointY)) * w +
                           static_cast<int>(std::lround(scene.principalPointX));
        EXPECT_NEAR(z[centre], kitPlaneDistance, 0.001);
        EXPECT_NEAR(z[0], kitPlaneDistance, 0.001);
    }
}

} // namespace
} // namespace Kestravion::Test
