// The 22 generated modes of the legacy KV290 boards as rows: identity, picture, timing arguments,
// illumination, accumulation, calibration and default mark, and the two families they belong to.
#pragma once

#include "plugin-framework/configurations/FourCC.h"

#include "include/Kestravion/EnumerationValues.h"

#include <array>
#include <cstdint>

namespace Kestravion::Plugin::LegacyModes {

enum class Range : uint8_t
{
    Short,
    Long
};

// What every mode of a family shares.
struct ModeFamily
{
    DepthNodeEnumerationValues::CameraMode cameraMode;
    Core::FourCCs fourCC;
    bool dealiasing;
    float modulationFrequency1;
    float modulationFrequency2;
};

inline constexpr ModeFamily shortRangeFamily{DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                                             Core::FOURCC_I8CP, false, 48.0F, 0.0F};
inline constexpr ModeFamily longRangeFamily{DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                                            Core::FOURCC_D8IQ, true, 37.5F, 25.0F};

// Which sensor sequence a mode appends after its frame set-up.
enum class SensorTiming : uint8_t
{
    ShortRange,
    HqvgaShortRange,
    LongRange
};

enum class Illumination : uint8_t
{
    Standard,
    HighPower
};

// Quad and burst lengths in microseconds. The name pattern takes the product id, then the mode id.
struct ModeRow
{
    uint16_t id;
    const char* namePattern;
    Range range;
    FrameFormat frameFormat;
    int framerate;
    SensorTiming timing;
    int microFrameCount;
    float quadLength;
    float burstLength;
    int microFrameDeadTime;
    int frameDeadTime;
    bool spare3Pulse;
    // The auto-dealiasing mode: both timing sets, its flag in the frame set-up and the sensor timing.
    bool autoDealiasing;
    Illumination illumination;
    int accumulation;
    bool autoswitch;
    uint16_t calibrationUid;
    bool marksDefault;
};

// The single-precision value of 1041.667 us: a quad of exactly 50000 ticks.
inline constexpr float robustQuadLength = 1041.6669921875F;

// clang-format off
inline constexpr std::array<ModeRow, 22> modeTable{{
    // Short range, standard list (QVGA).
    {0x101, "ID_%{:X4}_%{:X4}_FPS60_QVGA_SHORTRANGE", Range::Short, FRAME_FORMAT_QVGA, 60,
     SensorTiming::ShortRange, 2, 2083.0F, 500.0F, 0, 0, false, false, Illumination::Standard, 1, false, 0x101, false},
    {0x102, "ID_%{:X4}_%{:X4}_FPS30_QVGA_SHORTRANGE", Range::Short, FRAME_FORMAT_QVGA, 30,
     SensorTiming::ShortRange, 4, 2083.0F, 400.0F, 0, 0, false, false, Illumination::Standard, 1, false, 0x102, false},
    {0x103, "ID_%{:X4}_%{:X4}_FPS25_QVGA_SHORTRANGE", Range::Short, FRAME_FORMAT_QVGA, 25,
     SensorTiming::ShortRange, 4, 2500.0F, 400.0F, 0, 0, false, false, Illumination::Standard, 1, false, 0x103, true},
    {0x104, "ID_%{:X4}_%{:X4}_FPS50_QVGA_SHORTRANGE", Range::Short, FRAME_FORMAT_QVGA, 50,
     SensorTiming::ShortRange, 2, 2500.0F, 500.0F, 0, 0, false, false, Illumination::Standard, 1, false, 0x104, false},
    // Long range, standard list with depth flag 0x200.
    {0x220, "ID_%{:X4}_%{:X4}_FPS5_HQVGA_LONGRANGE_DEALIAS_SENSITIVE", Range::Long, FRAME_FORMAT_HQVGA, 5,
     SensorTiming::LongRange, 1, 12500.0F, 2500.0F, 0, 0, false, false, Illumination::Standard, 2, false, 0x220, true},
    {0x221, "ID_%{:X4}_%{:X4}_FPS5_HQVGA_LONGRANGE_DEALIAS_ROBUST", Range::Long, FRAME_FORMAT_HQVGA, 5,
     SensorTiming::LongRange, 4, robustQuadLength, 208.0F, 0, 0, false, false, Illumination::Standard, 6, false, 0x221, false},
    // The AUTO mode runs the SENSITIVE mode's timing and takes its calibration.
    {0x222, "ID_%{:X4}_%{:X4}_FPS5_HQVGA_LONGRANGE_DEALIAS_AUTO", Range::Long, FRAME_FORMAT_HQVGA, 5,
     SensorTiming::LongRange, 1, 12500.0F, 2500.0F, 0, 0, false, true, Illumination::Standard, 2, true, 0x220, false},
    {0x223, "ID_%{:X4}_%{:X4}_FPS30_HQVGA_LONGRANGE_DEALIAS", Range::Long, FRAME_FORMAT_HQVGA, 30,
     SensorTiming::LongRange, 4, robustQuadLength, 208.0F, 0, 0, false, false, Illumination::Standard, 1, false, 0x223, false},
    {0x224, "ID_%{:X4}_%{:X4}_FPS10_HQVGA_LONGRANGE_DEALIAS", Range::Long, FRAME_FORMAT_HQVGA, 10,
     SensorTiming::LongRange, 1, 12500.0F, 2500.0F, 0, 0, false, false, Illumination::Standard, 1, false, 0x224, false},
    // RUNA illumination boards: short range (HPLaser).
    {0xF01, "ID_%{:X4}_%{:X4}_FPS30_HQVGA_SHORTRANGE_HPLaser_MP", Range::Short, FRAME_FORMAT_HQVGA, 30,
     SensorTiming::HqvgaShortRange, 4, 0.0F, 215.0F, 0, 0, false, false, Illumination::HighPower, 1, false, 0xF01, true},
    {0xF02, "ID_%{:X4}_%{:X4}_FPS30_HQVGA_SHORTRANGE_HPLaser_LP", Range::Short, FRAME_FORMAT_HQVGA, 30,
     SensorTiming::HqvgaShortRange, 4, 0.0F, 125.0F, 0, 0, false, false, Illumination::HighPower, 1, false, 0xF02, false},
    {0xF03, "ID_%{:X4}_%{:X4}_FPS30_HQVGA_SHORTRANGE_HPLaser_HP", Range::Short, FRAME_FORMAT_HQVGA, 30,
     SensorTiming::HqvgaShortRange, 4, 0.0F, 400.0F, 0, 0, false, false, Illumination::HighPower, 1, false, 0xF03, false},
    // RUNA illumination boards: long range (ISL LP, then HP).
    {0xF04, "ID_%{:X4}_%{:X4}_FPS5_HQVGA_LONGRANGE_RUNA_ISL_LP_DEALIAS_SENSITIVE", Range::Long, FRAME_FORMAT_HQVGA, 5,
     SensorTiming::LongRange, 1, 12500.0F, 1500.0F, 0, 0, true, false, Illumination::HighPower, 2, false, 0xF04, false},
    {0xF05, "ID_%{:X4}_%{:X4}_FPS5_HQVGA_LONGRANGE_RUNA_ISL_LP_DEALIAS_ROBUST", Range::Long, FRAME_FORMAT_HQVGA, 5,
     SensorTiming::LongRange, 4, robustQuadLength, 112.0F, 0, 0, true, false, Illumination::HighPower, 6, false, 0xF05, false},
    {0xF06, "ID_%{:X4}_%{:X4}_FPS30_HQVGA_LONGRANGE_RUNA_ISL_LP_DEALIAS", Range::Long, FRAME_FORMAT_HQVGA, 30,
     SensorTiming::LongRange, 4, robustQuadLength, 112.0F, 0, 0, true, false, Illumination::HighPower, 1, false, 0xF06, false},
    {0xF07, "ID_%{:X4}_%{:X4}_FPS10_HQVGA_LONGRANGE_RUNA_ISL_LP_DEALIAS", Range::Long, FRAME_FORMAT_HQVGA, 10,
     SensorTiming::LongRange, 1, 12500.0F, 1500.0F, 0, 0, true, false, Illumination::HighPower, 1, false, 0xF07, false},
    {0xF08, "ID_%{:X4}_%{:X4}_FPS5_HQVGA_LONGRANGE_RUNA_ISL_HP_DEALIAS_SENSITIVE", Range::Long, FRAME_FORMAT_HQVGA, 5,
     SensorTiming::LongRange, 1, 12500.0F, 2220.0F, 0, 0, false, false, Illumination::HighPower, 2, false, 0xF08, false},
    {0xF09, "ID_%{:X4}_%{:X4}_FPS5_HQVGA_LONGRANGE_RUNA_ISL_HP_DEALIAS_ROBUST", Range::Long, FRAME_FORMAT_HQVGA, 5,
     SensorTiming::LongRange, 4, robustQuadLength, 172.0F, 0, 0, false, false, Illumination::HighPower, 6, false, 0xF09, false},
    {0xF0A, "ID_%{:X4}_%{:X4}_FPS30_HQVGA_LONGRANGE_RUNA_ISL_HP_DEALIAS", Range::Long, FRAME_FORMAT_HQVGA, 30,
     SensorTiming::LongRange, 4, robustQuadLength, 172.0F, 0, 0, false, false, Illumination::HighPower, 1, false, 0xF0A, false},
    {0xF0B, "ID_%{:X4}_%{:X4}_FPS10_HQVGA_LONGRANGE_RUNA_ISL_HP_DEALIAS", Range::Long, FRAME_FORMAT_HQVGA, 10,
     SensorTiming::LongRange, 1, 12500.0F, 2220.0F, 0, 0, false, false, Illumination::HighPower, 1, false, 0xF0B, false},
    // RUNA illumination boards: short range (QVGA HPLaser, with the spare-3 pulse).
    {0xF0C, "ID_%{:X4}_%{:X4}_FPS50_QVGA_SHORTRANGE_HPLaser_MP", Range::Short, FRAME_FORMAT_QVGA, 50,
     SensorTiming::ShortRange, 2, 2500.0F, 215.0F, 0, 0, true, false, Illumination::HighPower, 1, false, 0xF0C, false},
    {0xF0D, "ID_%{:X4}_%{:X4}_FPS60_QVGA_SHORTRANGE_HPLaser_MP", Range::Short, FRAME_FORMAT_QVGA, 60,
     SensorTiming::ShortRange, 2, 2083.0F, 215.0F, 0, 0, true, false, Illumination::HighPower, 1, false, 0xF0D, false},
}};
// clang-format on

// The auto-dealiasing mode's two timing sets: the SENSITIVE mode's timing in set 0, the ROBUST mode's in 1.
struct TimingSetRow
{
    unsigned int setIndex;
    int microFrameCount;
    float quadLength;
    float burstLength;
};

inline constexpr std::array<TimingSetRow, 2> autoDealiasingSets{{
        {0, 1, 12500.0F, 2500.0F},
        {1, 4, robustQuadLength, 208.0F},
}};

// The row of a mode id; a missing id does not compile where the lookup is constant.
constexpr const ModeRow& modeRow(uint16_t id)
{
    for (const ModeRow& row : modeTable) {
        if (row.id == id)
            return row;
    }
    throw "no such mode";
}

constexpr const ModeFamily& familyOf(const ModeRow& row)
{
    return row.range == Range::Short ? shortRangeFamily : longRangeFamily;
}

} // namespace Kestravion::Plugin::LegacyModes
