// The depth rings of an emulated camera: one for each measurement its programming asks for, rendered once,
// the most recent kept.
#include "emulation/MeasuredDepthRings.h"
#include "emulation/EmulatedScene.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Kestravion::Test {
namespace {

using Emulation::MeasuredDepthRings;

constexpr uint32_t piq = 'P' | 'I' << 8 | 'Q' << 16;
constexpr int width = 16;
constexpr int height = 4;
constexpr std::size_t frameBytes = width * height * 4;

// A camera whose programming is its modulation, the layout of its frames and the section its metadata
// names.
class ProgrammedModulation : public CameraModel::MeasuringCamera
{
public:
    uint32_t measureScene(uint32_t rawFourCC, DepthScene& scene) const override
    {
        scene.frequency1 = modulationMHz;
        return layout ? layout : rawFourCC;
    }
    void reportMetadata(FrameMetadata& metadata) const override { metadata.sectionUID = section; }
    float modulationMHz = 30.0F;
    uint32_t layout = 0;
    uint16_t section = 0;
};

DepthScene sceneAt(float modulationMHz)
{
    DepthScene scene = Emulation::emulatedScene(width, height);
    scene.frequency1 = modulationMHz;
    return scene;
}

// Each frame is served from the ring of what the camera measures with then: a measurement seen before from
// its ring, a new one from a ring rendered for it.
TEST(MeasuredDepthRingsTest, ServesTheRingOfTheMeasurementTheCameraIsProgrammedFor)
{
    ProgrammedModulation camera;
    MeasuredDepthRings rings;
    const auto ringNow = [&] { return &rings.ring(camera, sceneAt(80.0F), piq, frameBytes); };
    const Emulation::RingImage* closeMode = ringNow();
    EXPECT_EQ(closeMode->slots, Emulation::measuredDepthRing(sceneAt(30.0F), piq, frameBytes).slots);
    EXPECT_EQ(ringNow(), closeMode);
    camera.modulationMHz = 15.0F;
    const Emulation::RingImage* longRange = ringNow();
    EXPECT_EQ(longRange->slots, Emulation::measuredDepthRing(sceneAt(15.0F), piq, frameBytes).slots);
    camera.modulationMHz = 30.0F;
    EXPECT_EQ(ringNow(), closeMode);
    EXPECT_EQ(rings.rendered(), 2U);
    // A camera that sends the same measurement laid out otherwise.
    camera.layout = 'I' | '8' << 8 | 'I' << 16 | static_cast<uint32_t>('Q') << 24;
    const Emulation::RingImage* interleaved = ringNow();
    EXPECT_EQ(interleaved->slots,
              Emulation::measuredDepthRing(sceneAt(30.0F), camera.layout, frameBytes).slots);
    EXPECT_NE(interleaved->slots, closeMode->slots);
}

// M8IQ frames carry the metadata the camera reports, and a change of it alone is another ring: a camera
// that names other settings in its frames from the next one on.
TEST(MeasuredDepthRingsTest, MetadataFramesCarryWhatTheCameraReports)
{
    constexpr uint32_t m8iq = 'M' | '8' << 8 | 'I' << 16 | static_cast<uint32_t>('Q') << 24;
    // Room for the metadata block: a byte of it in every 32 bytes of the frame.
    constexpr int metadataWidth = 128;
    constexpr int metadataHeight = 64;
    constexpr std::size_t metadataFrameBytes = metadataWidth * metadataHeight * 4;
    const DepthScene scene = Emulation::emulatedScene(metadataWidth, metadataHeight);
    const auto naming = [](uint16_t section) {
        FrameMetadata metadata;
        metadata.sectionUID = section;
        return metadata;
    };
    ProgrammedModulation camera;
    MeasuredDepthRings rings;
    camera.section = 10;
    const Emulation::RingImage* first = &rings.ring(camera, scene, m8iq, metadataFrameBytes);
    DepthScene measured = scene;
    measured.frequency1 = camera.modulationMHz;
    EXPECT_EQ(first->slots,
              Emulation::measuredDepthRing(measured, m8iq, metadataFrameBytes, naming(10)).slots);
    EXPECT_NE(first->slots, Emulation::measuredDepthRing(measured, m8iq, metadataFrameBytes).slots);
    camera.section = 11;
    const Emulation::RingImage* second = &rings.ring(camera, scene, m8iq, metadataFrameBytes);
    EXPECT_EQ(second->slots,
              Emulation::measuredDepthRing(measured, m8iq, metadataFrameBytes, naming(11)).slots);
    EXPECT_EQ(rings.rendered(), 2U);
}

// A host that writes ever new values renders a ring for each, but only the most recent are kept.
TEST(MeasuredDepthRingsTest, KeepsTheMostRecentlyUsedRings)
{
    ProgrammedModulation camera;
    MeasuredDepthRings rings;
    for (std::size_t step = 0; step <= MeasuredDepthRings::keptRings; ++step) {
        camera.modulationMHz = 10.0F + static_cast<float>(step);
        rings.ring(camera, sceneAt(0.0F), piq, frameBytes);
    }
    EXPECT_EQ(rings.rendered(), MeasuredDepthRings::keptRings + 1);
    rings.ring(camera, sceneAt(0.0F), piq, frameBytes);
    EXPECT_EQ(rings.rendered(), MeasuredDepthRings::keptRings + 1) << "the newest is kept";
    camera.modulationMHz = 10.0F;
    rings.ring(camera, sceneAt(0.0F), piq, frameBytes);
    EXPECT_EQ(rings.rendered(), MeasuredDepthRings::keptRings + 2) << "the oldest was dropped";
}

// A measurement no frame of the node can show fails, and the rings rendered before stay.
TEST(MeasuredDepthRingsTest, AMeasurementThatCannotBeRenderedKeepsTheRings)
{
    ProgrammedModulation camera;
    MeasuredDepthRings rings;
    const Emulation::RingImage* first = &rings.ring(camera, sceneAt(0.0F), piq, frameBytes);
    EXPECT_THROW(rings.ring(camera, sceneAt(0.0F), piq, frameBytes / 2), std::runtime_error);
    EXPECT_THROW(rings.ring(camera, sceneAt(0.0F), 0, frameBytes), std::invalid_argument);
    EXPECT_EQ(&rings.ring(camera, sceneAt(0.0F), piq, frameBytes), first);
    EXPECT_EQ(rings.rendered(), 1U);
}

} // namespace
} // namespace Kestravion::Test
