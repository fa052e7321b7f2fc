// Frames on one thread while another rebuilds the depth processor's tables (new sizes, new camera
// parameters, laser switches): the processor's lock keeps every pass on tables of its own frame's size.
#include "DepthProcessorTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Kestravion::Test {
namespace {

using Utils::Threading::RecursiveAutoLock;

TEST(ProcessorRebuildThreads, FramesNeverSeeAHalfRebuiltProcessor)
{
    const std::unique_ptr<Calc::Processor> processor = Calc::createProcessor(0);
    ASSERT_TRUE(processor);
    Calc::Processor& p = *processor;
    p.configure(depthSettings(16, 2));
    p.setCameraParameters(cameraFor(16, 2));
    constexpr int s_rebuilds = 150;
    std::atomic<bool> rebuilding{true};

    std::thread rebuilder([&] {
        const int sizes[][2] = {{16, 2}, {64, 8}, {32, 4}};
        for (int i = 0; i < s_rebuilds; ++i) {
            const auto& size = sizes[i % 3];
            DepthProcessorData data = depthSettings(size[0], size[1]);
            data.laserPositions = {{1.0F, 0.0F, 0.0F}, {-1.0F, 0.0F, 0.0F}};
            data.laserGeometryEnabled = true;
            data.pixelSize = 0.01F;
            p.configure(data);
            p.setCameraParameters(cameraFor(size[0], size[1]));
            p.selectLaser(1 + i % 2);
        }
        rebuilding = false;
    });

    int frames = 0;
    while (rebuilding || frames == 0) {
        // One frame, as the depth data processor runs it: the lock across every pass.
        RecursiveAutoLock guard(p.lock());
        const std::size_t n = static_cast<std::size_t>(p._pixelCount);
        auto phase = alignedMap<std::int16_t>(n);
        for (std::size_t i = 0; i < n; ++i)
            phase[i] = static_cast<std::int16_t>(4000 + i);
        auto planes = alignedMap<float>(3 * n);
        auto depth = alignedMap<std::int16_t>(n);
        auto uv = alignedMap<UV>(n);
        const StereoCameraParameters camera = cameraFor(p._processorData.width, p._processorData.height);
        p.computeFPVertexPlanes(phase.get(), planes.get());
        p.computeDepthMap(phase.get(), depth.get());
        p.computeUVMap(planes.get(), uv.get(), &camera);
        p.smoothPhaseMap(phase.get());
        p.selectLaser(frames % 3);
        ++frames;
    }
    rebuilder.join();
    EXPECT_GT(frames, 0);
}

} // namespace
} // namespace Kestravion::Test
