// Runs one frame of each of two widths through every pass of the depth processor that the factory picks on
// this processor, with every filter, mirroring and laser geometry on, and prints its class: run under an
// emulator of an older processor, it shows that the factory picks the level the processor has and that the
// level's code uses no instruction beyond it (an illegal one ends the program with SIGILL).
#include "DepthProcessorTesting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Kestravion;

namespace {

// Every pass on one frame of the given size.
void runEveryPass(Calc::Processor& p, int width, int height)
{
    const auto n = static_cast<std::size_t>(width * height);
    // Every kernel of the filter stage: the two settings differ where filters exclude each other, and in
    // the flying-pixel walks of single pixels and of binned blocks.
    DepthProcessorData settings[2] = {Test::depthSettings(width, height), Test::depthSettings(width, height)};
    for (DepthProcessorData& data : settings) {
        data.confidenceFilterArgs.enabled = true;
        data.pixelDensityFilterArgs.enabled = true;
        data.flyingPixelRemovalFilterArgs1.enabled = true;
        data.flyingPixelRemovalFilterArgs2.enabled = true;
        data.enableDenoising = true;
        data.laserPositions = {{0.02F, 0.0F, 0.0F}, {-0.02F, 0.0F, 0.0F}};
        data.laserGeometryEnabled = true;
        data.pixelSize = 0.00002F;
    }
    settings[0].eparSmootherFilterArgs.enabled = true;
    settings[0].tapFilterArgs.enabled = true;
    settings[1].shampooFilterArgs = {true, 2, 100.0F, 15.0F, 0.1F};
    settings[1].confidenceTapFilterArgs = {true, 100, 2000, 50, 10};
    settings[1].binningArgs.mode = 1;
    const StereoCameraParameters camera = Test::cameraFor(width, height);
    p.configure({settings[0], true});
    p.setCameraParameters(camera);
    Utils::Threading::RecursiveAutoLock guard(p.lock());
    Calc::FramePass pass = p.framePass();
    auto raw = Test::alignedMap<std::uint16_t>(4 * n);
    for (std::size_t i = 0; i < 4 * n; ++i)
        raw[i] = static_cast<std::uint16_t>(i * 2654435761U >> 7);
    auto confidence = Test::alignedMap<std::int16_t>(n);
    auto phase = Test::alignedMap<std::int16_t>(n);
    auto words = Test::alignedMap<std::int16_t>(4 * n);
    auto planes = Test::alignedMap<float>(3 * n);
    auto millimetres = Test::alignedMap<std::int16_t>(3 * n);
    auto vertices = Test::alignedMap<Vertex>(n);
    auto fpVertices = Test::alignedMap<FPVertex>(n);
    auto uv = Test::alignedMap<UV>(n);
    auto counts = Test::alignedMap<std::int8_t>(4 * n);
    std::uint8_t metadata[8] = {};
    for (const Core::FourCCs format : {Core::FOURCC_PIQ, Core::FOURCC_M8IQ, Core::FOURCC_I8CP,
                                       Core::FOURCC_I8CD, Core::FOURCC_TI32, Core::FOURCC_STLR}) {
        pass.format = {format, false, 4};
        p.processRawFrame(pass, raw.get(), raw.get() + n, confidence.get(), phase.get(), planes.get());
    }
    p.configure({settings[1], true});
    p.setCameraParameters(camera);
    p.selectLaser(2);
    pass = p.framePass();
    pass.format = {Core::FOURCC_PIQ, false, 4};
    p.processRawFrame(pass, raw.get(), raw.get() + n, confidence.get(), phase.get(), planes.get());
    pass.format = {Core::FOURCC_I8CP, false, 4};
    p.decodePhaseConfidenceFrame(pass, raw.get(), confidence.get(), phase.get());
    pass.format = {Core::FOURCC_TI32, false, 4};
    p.extractUpperNibbles(pass, raw.get(), nullptr, reinterpret_cast<std::uint16_t*>(words.get()));
    p.extractMetadataBits(reinterpret_cast<const std::int16_t*>(raw.get()), metadata, 0, 8);
    p.accumulateSubFrame(reinterpret_cast<const std::int16_t*>(raw.get()), words.get(), counts.get());
    p.computeIQ(words.get(), millimetres.get());
    p.deinterleaveBlocks(words.get(), millimetres.get());
    p.smoothPhaseMap(phase.get());
    p.computeFPVertexPlanes(phase.get(), planes.get());
    p.computeDepthMap(phase.get(), confidence.get());
    p.convertVerticesToMillimetres(planes.get(), millimetres.get());
    p.interleaveVertices(millimetres.get(), vertices.get());
    p.interleaveFPVertices(planes.get(), fpVertices.get());
    p.computeUVMap(planes.get(), uv.get(), &camera);
}

} // namespace

// Usage: depth_level_smoke <expected class>
int main(int argc, char** argv)
{
    const std::unique_ptr<Calc::Processor> processor = Calc::createProcessor(0);
    if (!processor) {
        std::puts("no processor");
        return 1;
    }
    Calc::Processor& p = *processor;
    // Rows of whole blocks of 8 pixels, and rows that end in half a block.
    runEveryPass(p, 32, 8);
    runEveryPass(p, 28, 8);
    Utils::Threading::RecursiveAutoLock guard(p.lock());
    p.selectLaser(2);
    const char* chosen = Test::classOf(p).first;
    std::printf("%s\n", chosen);
    if (argc > 1 && std::strcmp(argv[1], chosen) != 0) {
        std::printf("expected %s\n", argv[1]);
        return 1;
    }
    return 0;
}
