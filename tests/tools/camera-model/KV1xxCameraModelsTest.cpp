// How the KV1xx cameras behind the OV0570 and VC0258 bridges measure the scene as the host programs them:
// the modulation their controller's clock register holds, the delay of their phase table for the mode and the
// rate they stream at, the layout of each mode's frames, and the KV17Xv3's calibration sections with the
// drift their temperature compensation describes.
#include "camera-model/KV170V1CameraModel.h"
#include "camera-model/KV17Xv3CameraModel.h"
#include "camera-model/KV1xxCameraModel.h"
#include "camera-model/frames/FrameMetadata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace Kestravion::CameraModel {
namespace {

// A TOF controller register write as the host's chip object frames it: device 2, 16-bit address and data.
void writeTofRegister(OV0570BridgeModel& camera, uint16_t address, uint16_t value)
{
    camera.send(OV0570BridgeModel::unit, OV0570BridgeModel::registerSelector,
                std::vector<uint8_t>{0x32, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                     static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0});
}

// What each mode and rate reads from the table: the mode register 9 selects, the rate the video node was
// asked for, the modulation register 0's clock counts give, and each mode's layout (the KV160's frames are
// I8IQ in both). Until the host writes them, 60 MHz close mode.
TEST(KV1xxCameraModelsTest, TheKV1xxMeasuresInTheModeAndAtTheRateItsRegistersAndNodeProgram)
{
    constexpr KV1xxCameraDescription kv170v2{.phaseDelays = {1, 2, 3, 4, 5, 6, 7, 8}};
    constexpr KV1xxCameraDescription kv160{.phaseDelays = {1, 2, 3, 4, 5, 6, 7, 8},
                                           .longRangeFourCC = i8iqFourCC};
    struct Case
    {
        const KV1xxCameraDescription& description;
        std::optional<uint16_t> clock;
        std::optional<uint16_t> mode;
        uint32_t framesPerSecond;
        float modulationMHz;
        int delay;
        uint32_t layout;
    };
    const Case cases[] = {
            {kv170v2, std::nullopt, std::nullopt, 30, 60.0F, 2, i8iqFourCC},
            {kv170v2, 0x0A0A, 0x0010, 30, 60.0F, 2, i8iqFourCC},
            {kv170v2, 0x0A0A, 0x0010, 50, 60.0F, 3, i8iqFourCC},
            {kv170v2, 0x0A0A, 0x0020, 60, 60.0F, 8, m8iqFourCC},
            {kv170v2, 0x0A0A, 0x0020, 30, 60.0F, 6, m8iqFourCC},
            {kv170v2, 0x1E1E, 0x0020, 25, 20.0F, 5, m8iqFourCC},
            {kv170v2, 0x0000, 0x0010, 60, 0.0F, 4, i8iqFourCC},
            {kv160, 0x0A0A, 0x0020, 30, 60.0F, 6, i8iqFourCC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.clock.value_or(0xFFFF) << " "
                                        << c.mode.value_or(0xFFFF) << std::dec << " " << c.framesPerSecond);
        KV1xxCameraModel camera(c.description);
        if (c.clock) {
            writeTofRegister(camera, KV1xxCameraModel::modulationRegister, *c.clock);
            writeTofRegister(camera, KV1xxCameraModel::modulationRegister + 1, *c.clock);
        }
        if (c.mode)
            writeTofRegister(camera, KV1xxCameraModel::modeRegister, *c.mode);
        camera.setFrameInterval(1, c.framesPerSecond);
        Kestravion::Test::DepthScene scene;
        EXPECT_EQ(camera.measureScene(m8iqFourCC, scene), c.layout);
        EXPECT_FLOAT_EQ(scene.frequency1, c.modulationMHz);
        EXPECT_EQ(scene.phaseOffset1, c.delay);
    }
}

// The KV170V1's long range is its 20 MHz clock (0x1E1E, as meta address 1004 programs it through the VC0258's
// sensor-control frames), close mode its power-on 60 MHz; its delay that of the rate it streams at.
TEST(KV1xxCameraModelsTest, TheKV170V1MeasuresAtTheClockItsControllerIsProgrammedFor)
{
    struct Case
    {
        std::optional<uint16_t> clock;
        uint32_t framesPerSecond;
        float modulationMHz;
        int delay;
    };
    const Case cases[] = {
            {std::nullopt, 60, 60.0F, 4},
            {0x1E1E, 60, 20.0F, 8},
            {0x1E1E, 25, 20.0F, 5},
            {0x0A0A, 30, 60.0F, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.clock.value_or(0xFFFF) << std::dec << " " << c.framesPerSecond);
        KV170V1CameraModel camera({.phaseDelays = {1, 2, 3, 4, 5, 6, 7, 8}});
        // The sensor-control frames go through once the bridge knows their size.
        camera.setBridgeRegister(0x8102, 9);
        if (c.clock) {
            for (const uint8_t reg : {0, 1})
                camera.send(4, 16,
                            std::vector<uint8_t>{0x43, 1, 0x12, reg, 0, 0, static_cast<uint8_t>(*c.clock),
                                                 static_cast<uint8_t>(*c.clock >> 8), 0});
        }
        camera.setFrameInterval(1, c.framesPerSecond);
        Kestravion::Test::DepthScene scene;
        camera.measureScene('P' | 'I' << 8 | 'Q' << 16, scene);
        EXPECT_FLOAT_EQ(scene.frequency1, c.modulationMHz);
        EXPECT_EQ(scene.phaseOffset1, c.delay);
        EXPECT_EQ(scene.width, 320);
        EXPECT_EQ(scene.height, 240);
    }
}

// The KV17Xv3 measures in the settings of the section its register 40 names: that section's phase offset and
// the drift its temperature compensation describes at the camera's temperatures, which a node applying that
// section's compensation takes away again. Section 11 (two factors: 0.5 rad a degree of sensor 11 below 31,
// 0.25 of sensor 12 below 30) drifts by 0.5 rad at the camera's 31 and 32 degrees, 2608 units; section 10
// (0.3 rad a degree of sensor 12 below 32) by none. A section the ROM lacks, or none, adds nothing. The
// frames' metadata names the section and the temperatures.
TEST(KV1xxCameraModelsTest, TheKV17Xv3MeasuresInTheSettingsOfTheSectionItsHostNames)
{
    struct Case
    {
        std::optional<uint16_t> section;
        // Register 5: sensors 12 (low byte) and 13.
        uint16_t sensors12And13;
        int phaseOffset;
    };
    const Case cases[] = {
            {std::nullopt, 0x2120, 0},
            {10, 0x2120, 120},
            {11, 0x2120, 140 + 2608},
            // Sensor 12 at 34: section 11 drifts by 1 rad (5215 units), section 10 by 0.6 (3129).
            {11, 0x2122, 140 + 5215},
            {10, 0x2122, 120 + 3129},
            {12, 0x2122, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section.value_or(0) << " " << std::hex << c.sensors12And13);
        KV17Xv3CameraModel camera({});
        camera.setRegister(KV17Xv3CameraModel::tofIndex, 5, c.sensors12And13);
        if (c.section)
            writeTofRegister(camera, 40, *c.section);
        Kestravion::Test::DepthScene scene;
        camera.measureScene(m8iqFourCC, scene);
        EXPECT_FLOAT_EQ(scene.frequency1, 60.0F);
        EXPECT_EQ(scene.phaseOffset1, c.phaseOffset);
        Kestravion::Test::FrameMetadata metadata;
        camera.reportMetadata(metadata);
        EXPECT_EQ(metadata.sectionUID, c.section.value_or(0));
        EXPECT_EQ(metadata.sensor103B, 31);
        EXPECT_EQ(metadata.sensor103C, static_cast<int8_t>(c.sensors12And13 & 0xFF));
    }
    // Its modulation is register 74's clock.
    KV17Xv3CameraModel camera({});
    writeTofRegister(camera, 74, 0x1E1E);
    Kestravion::Test::DepthScene scene;
    camera.measureScene(m8iqFourCC, scene);
    EXPECT_FLOAT_EQ(scene.frequency1, 20.0F);
}

} // namespace
} // namespace Kestravion::CameraModel
