// Frames on one thread while another rebuilds the depth processor's tables (new sizes, new camera
// parameters, laser switches): the processor's lock keeps every pass on tables of its own frame's state, so
// each frame's maps are those a processor in that state gives on a single thread.
#include "DepthProcessorTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

namespace Kestravion::Test {
namespace {

using Utils::Threading::RecursiveAutoLock;

constexpr int sizes[][2] = {{16, 2}, {64, 8}, {32, 4}};

// Settings of one size with two lasers whose geometry the planes correct for.
DepthProcessorData settingsOf(int width, int height)
{
    DepthProcessorData data = depthSettings(width, height);
    data.laserPositions = {{1.0F, 0.0F, 0.0F}, {-1.0F, 0.0F, 0.0F}};
    data.laserGeometryEnabled = true;
    data.pixelSize = 0.01F;
    return data;
}

// The bytes of every map one frame gives.
std::vector<unsigned char> frameMaps(Calc::Processor& p) KESTRAVION_REQUIRES(p.lock())
{
    const std::size_t n = static_cast<std::size_t>(p.pixelCount());
    auto phase = alignedMap<std::int16_t>(n);
    for (std::size_t i = 0; i < n; ++i)
        phase[i] = static_cast<std::int16_t>(4000 + i);
    auto planes = alignedMap<float>(3 * n);
    auto depth = alignedMap<std::int16_t>(n);
    auto uv = alignedMap<UV>(n);
    const StereoCameraParameters camera = cameraFor(p.settings().width, p.settings().height);
    p.computeFPVertexPlanes(phase.get(), planes.get());
    p.computeDepthMap(phase.get(), depth.get());
    p.computeUVMap(planes.get(), uv.get(), &camera);
    p.smoothPhaseMap(phase.get());
    std::vector<unsigned char> bytes;
    const auto append = [&bytes](const void* map, std::size_t size) {
        const auto* begin = static_cast<const unsigned char*>(map);
        bytes.insert(bytes.end(), begin, begin + size);
    };
    append(phase.get(), n * sizeof(std::int16_t));
    append(planes.get(), 3 * n * sizeof(float));
    append(depth.get(), n * sizeof(std::int16_t));
    append(uv.get(), n * sizeof(UV));
    return bytes;
}

// A processor's state that decides a frame: its width, whether it has the camera parameters of that size
// (a new size drops the ray tables until they come) and the laser.
using State = std::tuple<int, bool, int>;

TEST(ProcessorRebuildThreads, EveryFrameGivesTheMapsOfOneWholeState)
{
    // Each state's maps on a single thread.
    std::map<State, std::vector<unsigned char>> expected;
    for (const auto& size : sizes) {
        for (const bool camera : {false, true}) {
            for (const int laser : {1, 2}) {
                const std::unique_ptr<Calc::Processor> single = Calc::createProcessor(0);
                ASSERT_TRUE(single);
                single->configure(settingsOf(size[0], size[1]));
                if (camera)
                    single->setCameraParameters(cameraFor(size[0], size[1]));
                RecursiveAutoLock guard(single->lock());
                single->selectLaser(laser);
                expected[{size[0], camera, laser}] = frameMaps(*single);
            }
        }
    }

    const std::unique_ptr<Calc::Processor> processor = Calc::createProcessor(0);
    ASSERT_TRUE(processor);
    Calc::Processor& p = *processor;
    p.configure(settingsOf(16, 2));
    p.setCameraParameters(cameraFor(16, 2));
    constexpr int s_rebuilds = 150;
    std::atomic<bool> rebuilding{true};

    std::thread rebuilder([&] {
        for (int i = 0; i < s_rebuilds; ++i) {
            const auto& size = sizes[i % 3];
            p.configure(settingsOf(size[0], size[1]));
            p.setCameraParameters(cameraFor(size[0], size[1]));
            p.selectLaser(1 + i % 2);
        }
        rebuilding = false;
    });

    int frames = 0;
    int mismatches = 0;
    while (rebuilding || frames == 0) {
        // One frame, as the depth data processor runs it: the lock across every pass.
        RecursiveAutoLock guard(p.lock());
        const int laser = 1 + frames % 2;
        p.selectLaser(laser);
        const State state{p.settings().width, p.hasRayTables(), laser};
        mismatches += frameMaps(p) == expected.at(state) ? 0 : 1;
        ++frames;
    }
    rebuilder.join();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(mismatches, 0) << "of " << frames << " frames";
}

} // namespace
} // namespace Kestravion::Test
