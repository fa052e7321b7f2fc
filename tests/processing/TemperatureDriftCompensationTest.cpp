// Tests of temperature drift compensation: the three models' corrections, the once-a-run report and its
// texts, the frames that are left uncompensated, and the laser temperature interpolator.
#include "processing/calibration/TemperatureDriftCompensation.h"

#include "CalibrationTesting.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Kestravion;
using Calc::DriftCompensationState;
using Calc::LaserTemperatureState;
using Kestravion::Test::Readings;

using Kestravion::Test::sensorReadings;
using Kestravion::Test::temperatureCompensation;

// Differs from 0 and from the stale 7 used below, so an offset put back to calibration can be told
// from one that was cleared or left alone.
constexpr int16_t s_calibrationOffset = 100;
constexpr float s_nan = std::numeric_limits<float>::quiet_NaN();
// As long as "setTemperatureDriftCompensation: ", so that the further lines of a report line up
// under the text of its first line.
const std::string s_indent(33, ' ');

// A one-factor camera: sensor 0x10 calibrated at 40 degrees, 0.01 rad a degree.
TemperatureCompensation oneFactor()
{
    // The arguments are the algorithm, its parameters, the sensor ids it reads, and the
    // calibration temperature of each sensor.
    return temperatureCompensation(ROM::TEMP_ONE_FACTOR, {0.01f}, {0x10}, {{0x10, 40.0f}});
}

// A depth processor's drift state just after configuration.
struct Drift
{
    // Both offsets start at the calibration value. The last number is the frame count: it counts
    // uncompensated frames, and is -1 once a run of compensated frames has been reported.
    DriftCompensationState state{s_calibrationOffset, s_calibrationOffset, 0};
    // Kept between frames because the smoothing model refines a temperature from the readings that
    // came before.
    LaserTemperatureState laser;

    // Plays one frame and updates both states in place, so successive calls on one Drift behave
    // like successive frames of a camera.
    void frame(const TemperatureCompensation& model, const Readings& readings)
    {
        Calc::compensateTemperatureDrift(model, sensorReadings(readings), state, laser);
    }
};

// Keeps the order of logging and drops every other level, so tests can compare the whole list
// exactly.
std::vector<std::string> infoLines(const Kestravion::Test::WarningLog& log)
{
    std::vector<std::string> lines;
    for (const Kestravion::Test::LogEntry& entry : log.entries()) {
        if (entry.level == "INFO:")
            lines.push_back(entry.text);
    }
    return lines;
}

TEST(TemperatureDriftTest, EachModelMovesThePhaseOffsetByItsCorrection)
{
    struct Case
    {
        const char* name;
        TemperatureCompensation model;
        Readings readings;
        // The calibration offset less the correction, which is first cut to a whole number of
        // units. One radian is 32768 / 2π, about 5215.19 units. So the first case gives 100 -
        // (-260) = 360, the second 100 + 52 = 152 and the third 100 - 521 = -421. In the last, 100
        // + 32699 = 32799 is past 32767 and becomes 32799 - 65536 = -32737.
        int16_t phaseOffset;
    };
    // With two factors the lists run in opposite order: the first parameter, 0.02, belongs to the
    // second sensor id, 0x11, and the second parameter, 0.01, to the first id, 0x10. The smoothing
    // model takes its factor from the third parameter and its calibration temperature from sensor
    // 12.
    const Case cases[] = {
            // (40 - 45) * 0.01 = -0.05 rad = -260.76 units, truncated to -260.
            {"one factor", oneFactor(), {{0x10, 45.0f}}, 360},
            // (50 - 48) * 0.02 + (40 - 45) * 0.01 = -0.01 rad = -52.15 units.
            {"two factors",
             temperatureCompensation(ROM::TEMP_TWO_FACTORS, {0.02f, 0.01f}, {0x10, 0x11},
                                     {{0x10, 40.0f}, {0x11, 50.0f}}),
             {{0x10, 45.0f}, {0x11, 48.0f}},
             152},
            // First interpolation gives 40.0: (41 - 40) * 0.1 = 0.1 rad = 521.5 units.
            {"smoothing",
             temperatureCompensation(ROM::TEMP_SMOOTHING_FACTORS, {0.0f, 0.0f, 0.1f}, {12, 0x112},
                                     {{12, 41.0f}, {0x112, 0.0f}}),
             {{12, 40.4f}, {0x112, 1000.0f}},
             -421},
            // A correction past 16 bits of offset wraps in the 16-bit subtraction.
            // -6.27 rad = -32699 units: 100 + 32699 wraps in the 16-bit subtraction.
            {"one factor, offset wraps",
             temperatureCompensation(ROM::TEMP_ONE_FACTOR, {1.254f}, {0x10}, {{0x10, 40.0f}}),
             {{0x10, 45.0f}},
             -32737},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drift drift;
        drift.frame(c.model, c.readings);
        EXPECT_EQ(drift.state.phaseOffset, c.phaseOffset);
        // The calibration offset must stay as it was, since each frame's correction is taken from
        // it and not from the previous frame's result.
        EXPECT_EQ(drift.state.calibrationPhaseOffset, s_calibrationOffset);
        EXPECT_EQ(drift.state.frameCount, -1);
    }
}

TEST(TemperatureDriftTest, FramesThatCannotBeCompensatedKeepTheCalibrationOffset)
{
    struct Case
    {
        const char* name;
        TemperatureCompensation model;
        Readings readings;
    };
    // With oneFactor() this reading does give a correction, so in the cases that use it the model
    // alone is what prevents compensation.
    const Readings usable{{0x10, 45.0f}};
    // "Correction past 16 bits" is (40 - 45) * 10 = -50 rad, about -260760 units, which no 16-bit
    // number holds, so the frame is left alone. That differs from the wrapping case above, where
    // the correction of -32699 still fits and only the subtraction from the offset goes past the
    // range.
    const Case cases[] = {
            {"no reading of the sensor", oneFactor(), {{0x11, 45.0f}}},
            {"no readings at all", oneFactor(), {}},
            {"zero reading", oneFactor(), {{0x10, 0.0f}}},
            {"zero calibration temperature",
             temperatureCompensation(ROM::TEMP_ONE_FACTOR, {0.01f}, {0x10}, {{0x10, 0.0f}}), usable},
            {"no calibration temperatures",
             temperatureCompensation(ROM::TEMP_ONE_FACTOR, {0.01f}, {0x10}, {}), usable},
            {"no parameter", temperatureCompensation(ROM::TEMP_ONE_FACTOR, {}, {0x10}, {{0x10, 40.0f}}),
             usable},
            {"no sensor id", temperatureCompensation(ROM::TEMP_ONE_FACTOR, {0.01f}, {}, {{0x10, 40.0f}}),
             usable},
            {"reading not a number", oneFactor(), {{0x10, s_nan}}},
            {"infinite reading", oneFactor(), {{0x10, std::numeric_limits<float>::infinity()}}},
            {"correction past 16 bits",
             temperatureCompensation(ROM::TEMP_ONE_FACTOR, {10.0f}, {0x10}, {{0x10, 40.0f}}), usable},
            {"two factors, one sensor id",
             temperatureCompensation(ROM::TEMP_TWO_FACTORS, {0.02f, 0.01f}, {0x10}, {{0x10, 40.0f}}), usable},
            {"two factors, one parameter",
             temperatureCompensation(ROM::TEMP_TWO_FACTORS, {0.02f}, {0x10, 0x11},
                                     {{0x10, 40.0f}, {0x11, 50.0f}}),
             {{0x10, 45.0f}, {0x11, 48.0f}}},
            {"two factors, main reading zero",
             temperatureCompensation(ROM::TEMP_TWO_FACTORS, {0.02f, 0.01f}, {0x10, 0x11},
                                     {{0x10, 40.0f}, {0x11, 50.0f}}),
             {{0x10, 45.0f}, {0x11, 0.0f}}},
            {"smoothing, two parameters",
             temperatureCompensation(ROM::TEMP_SMOOTHING_FACTORS, {0.0f, 0.1f}, {12, 0x112},
                                     {{12, 41.0f}, {0x112, 0.0f}}),
             {{12, 40.0f}, {0x112, 1000.0f}}},
            {"smoothing without the laser sensor",
             temperatureCompensation(ROM::TEMP_SMOOTHING_FACTORS, {0.0f, 0.0f, 0.1f}, {13, 0x112},
                                     {{13, 41.0f}, {0x112, 0.0f}}),
             {{13, 40.0f}, {0x112, 1000.0f}}},
            {"n factors", temperatureCompensation(ROM::TEMP_N_FACTORS, {0.01f}, {0x10}, {{0x10, 40.0f}}),
             usable},
            {"invalid", temperatureCompensation(ROM::TEMP_INVALID, {0.01f}, {0x10}, {{0x10, 40.0f}}), usable},
            {"unknown algorithm",
             temperatureCompensation(static_cast<ROM::TemperatureAlgorithmID>(9), {0.01f}, {0x10},
                                     {{0x10, 40.0f}}),
             usable},
            {"no current mode", TemperatureCompensation(), usable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drift drift;
        drift.state.phaseOffset = 7; // left over from an earlier frame
        drift.frame(c.model, c.readings);
        // The stale 7 must be gone: a frame without compensation goes back to the calibration
        // offset and does not keep the last corrected one.
        EXPECT_EQ(drift.state.phaseOffset, s_calibrationOffset);
        EXPECT_EQ(drift.state.frameCount, 1);
    }
}

TEST(TemperatureDriftTest, EachRunOfCompensatedFramesIsReportedOnceWithTheFramesBeforeIt)
{
    struct Case
    {
        const char* name;
        // A frame marked false gets a zero reading, which counts as no reading.
        std::vector<bool> usable; // frame by frame
        std::vector<std::string> reports;
        // The count after the last frame: -1 if that frame was compensated, otherwise the length
        // of the uncompensated run at the end.
        int frameCount;
    };
    const std::string header = "setTemperatureDriftCompensation: compensationDone after ";
    // In the gap of two frames the count goes from 0 to -1 with the first report, then to 1 and 2,
    // and the fourth frame reports 2 and sets -1 again. The first uncompensated frame after a
    // report therefore counts as 1, not as 0.
    const Case cases[] = {
            {"three frames without a reading first",
             {false, false, false, true, true, true},
             {header + "3 frames"},
             -1},
            {"a gap of one frame", {true, true, false, true}, {header + "0 frames", header + "1 frames"}, -1},
            {"a gap of two frames",
             {true, false, false, true},
             {header + "0 frames", header + "2 frames"},
             -1},
            {"never usable", {false, false}, {}, 2},
            {"usable, then not", {true, false}, {header + "0 frames"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kestravion::Test::WarningLog log;
        Drift drift;
        for (const bool usable : c.usable)
            drift.frame(oneFactor(), {{0x10, usable ? 45.0f : 0.0f}});
        std::vector<std::string> reports;
        for (const std::string& line : infoLines(log)) {
            // Only a report's first line starts with this prefix; its other lines are indented.
            // Finding it at position 0 is a test for the start of the line.
            if (line.rfind("setTemperatureDriftCompensation:", 0) == 0)
                reports.push_back(line);
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(drift.state.frameCount, c.frameCount);
    }
}

TEST(TemperatureDriftTest, ReportsCarryEachModelsLines)
{
    struct Case
    {
        const char* name;
        TemperatureCompensation model;
        Readings readings;
        std::vector<std::string> lines;
    };
    // Whole lines are compared, so the wording counts: the two-factor header says "compensation
    // done", the other two "compensationDone". Sensor ids are printed in hexadecimal. The
    // two-factor correction is (50 - 48) * 0.5 + (40 - 44) * 0.25 = 0, which shows that a
    // correction of zero is still reported as compensation. In the smoothing case the reading
    // 40.25 is corrected to 40, giving (41 - 40) * 0.5 = 0.5.
    const Case cases[] = {
            {"one factor",
             oneFactor(),
             {{0x10, 45.0f}},
             {"setTemperatureDriftCompensation: compensationDone after 0 frames",
              s_indent + "driftCompensation_rad = -0.05", s_indent + "C = 0.01",
              s_indent + "calibTemperature = 40", s_indent + "temperature = 45",
              s_indent + "sensor ID = 0x10"}},
            {"two factors",
             temperatureCompensation(ROM::TEMP_TWO_FACTORS, {0.5f, 0.25f}, {0x10, 0x1a},
                                     {{0x10, 40.0f}, {0x1a, 50.0f}}),
             {{0x10, 44.0f}, {0x1a, 48.0f}},
             {"setTemperatureDriftCompensation: compensation done after 0 frames",
              s_indent + "driftCompensation_rad = 0", s_indent + "Cmain = 0.5",
              s_indent + "mainCalibTemperature = 50", s_indent + "mainTemperature = 48",
              s_indent + "main sensor ID = 0x1a", s_indent + "Claser = 0.25",
              s_indent + "laserCalibTemperature = 40", s_indent + "laserTemperature = 44",
              s_indent + "laser sensor ID = 0x10"}},
            {"smoothing",
             temperatureCompensation(ROM::TEMP_SMOOTHING_FACTORS, {0.0f, 0.0f, 0.5f}, {12, 0x112},
                                     {{12, 41.0f}, {0x112, 0.0f}}),
             {{12, 40.25f}, {0x112, 1000.0f}},
             {"setTemperatureDriftCompensation: compensationDone after 0 frames",
              s_indent + "driftCompensation_rad = 0.5",
              s_indent + "temperature compensation coefficient = 0.5", s_indent + "calibTemperature = 41",
              s_indent + "laser sensor temperature = 40.25", s_indent + "corrected temperature = 40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kestravion::Test::WarningLog log;
        Drift drift;
        drift.frame(c.model, c.readings);
        // The second frame continues the same run, so it must add no lines.
        drift.frame(c.model, c.readings);
        EXPECT_EQ(infoLines(log), c.lines);
    }
}

TEST(TemperatureDriftTest, NoCompensationIsLoggedOnceAfterConfiguration)
{
    Kestravion::Test::WarningLog log;
    // The model holds no parameters or sensors at all; the reading passed with it must have no
    // effect on the offset.
    const TemperatureCompensation none = temperatureCompensation(ROM::TEMP_NONE, {}, {}, {});
    Drift drift;
    for (int frame = 0; frame < 3; ++frame)
        drift.frame(none, {{0x10, 45.0f}});
    // Setting the count back to 0 is enough to have the message logged once more, so the list
    // below holds it twice for four frames.
    drift.state.frameCount = 0; // configured again
    drift.frame(none, {{0x10, 45.0f}});
    const std::string line = "setTemperatureDriftCompensation: no compensation done";
    EXPECT_EQ(infoLines(log), (std::vector<std::string>{line, line}));
    EXPECT_EQ(drift.state.phaseOffset, s_calibrationOffset);
}

TEST(TemperatureDriftTest, SmoothingWarnsOnEveryFrameWhoseSensorCountDiffers)
{
    Kestravion::Test::WarningLog log;
    // The model knows three sensors while each frame brings four readings. Both laser readings, 12
    // and 0x112, are present and there are three parameters, so the differing count is the only
    // thing that stops compensation.
    const TemperatureCompensation model =
            temperatureCompensation(ROM::TEMP_SMOOTHING_FACTORS, {0.0f, 0.0f, 0.1f}, {12, 0x112, 0x10},
                                    {{12, 41.0f}, {0x112, 0.0f}, {0x10, 0.0f}});
    Drift drift;
    const Readings four{{12, 40.0f}, {0x112, 1000.0f}, {0x10, 1.0f}, {0x11, 1.0f}};
    drift.frame(model, four);
    drift.frame(model, four);
    const std::string warning =
            "no temperature compensation done: temperature sensor count does not match with "
            "calibration/metadata";
    // One warning for each frame, unlike the information lines, which appear once a run.
    EXPECT_EQ(log.warnings(), (std::vector<std::string>{warning, warning}));
    EXPECT_EQ(drift.state.phaseOffset, s_calibrationOffset);
    EXPECT_EQ(drift.state.frameCount, 2);
}

// Sensor 12 gives the temperature in whole degrees and 0x112 a finer raw value. The result is a
// base degree plus the raw change since the last change of degree, divided by the step, which is
// the raw span taken as one degree.
TEST(LaserTemperatureTest, RefinesTheWholeDegreeByTheRawReadingWithinIt)
{
    struct Step
    {
        float whole;
        float raw;
        float temperature;
        // Starts at 32 raw units a degree and is replaced when a later change of degree gives a
        // measured span.
        uint16_t step; // after the call
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // In "rising", 40.4 rounds to 40 and raw 1000 becomes the reference, so 1016 gives 40 + 16 /
    // 32 = 40.5. The change to 41 at 1040 makes the step 1040 - 1000 = 40, and 1060 gives 41 + 20
    // / 40 = 41.5. In "falling", the base after the fall to 39 is the degree just left, so 980
    // gives 40 and 996 gives 40 + 16 / 32 = 40.5. With a step of 0 there is nothing to divide by,
    // and the result stays at the base of 41.
    const Case cases[] = {
            {"rising",
             {{40.4f, 1000, 40.0f, 32},
              {40.0f, 1016, 40.5f, 32},
              {41.0f, 1040, 41.0f, 40}, // the step becomes the raw span since the last change
              {41.0f, 1060, 41.5f, 40}}},
            {"clamped to one degree",
             {{40.0f, 1000, 40.0f, 32}, {40.0f, 1048, 41.0f, 32}, {40.0f, 952, 39.0f, 32}}},
            {"falling",
             {{40.0f, 1000, 40.0f, 32},
              {39.0f, 980, 40.0f, 32}, // a first fall keeps the step: the previous change was at 40 itself
              {39.0f, 996, 40.5f, 32}}},
            {"two changes at one raw reading leave no step",
             {{40.0f, 1000, 40.0f, 32},
              {41.0f, 1000, 41.0f, 0},
              {41.0f, 1010, 41.0f, 0},
              {41.0f, 1000, 41.0f, 0}}},
            {"half degrees round away from zero", {{40.5f, -7.5f, 41.0f, 32}, {41.0f, -23.5f, 40.5f, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One state for all steps of a case, since each expected value depends on the steps before
        // it.
        LaserTemperatureState state;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            // The call also updates the state, so the step is checked after it.
            EXPECT_FLOAT_EQ(
                    Calc::interpolateLaserTemperature(state, sensorReadings({{12, s.whole}, {0x112, s.raw}})),
                    s.temperature);
            EXPECT_EQ(state.fractionStep, s.step);
        }
    }
}

TEST(LaserTemperatureTest, ReadingsOutOfEveryRangeGiveAFiniteTemperature)
{
    // Fits a float but is beyond every standard integer type, and converting such a value to an
    // integer without a range check is undefined in C++.
    const float huge = 1e20f;
    // Besides NaN and infinity, raw values of 70000 and -70000 lie outside 16 bits, and the last
    // case has no reading for either sensor.
    const Readings cases[] = {
            {{12, s_nan}, {0x112, s_nan}},
            {{12, huge}, {0x112, -huge}},
            {{12, -huge}, {0x112, huge}},
            {{12, std::numeric_limits<float>::infinity()}, {0x112, 70000.0f}},
            {{12, 300.0f}, {0x112, -70000.0f}},
            {},
    };
    // Shared by all cases and given one ordinary frame first, so each odd reading meets a state
    // with a history, including what the earlier odd readings left in it.
    LaserTemperatureState state;
    Calc::interpolateLaserTemperature(state, sensorReadings({{12, 40.0f}, {0x112, 1000.0f}}));
    for (const Readings& readings : cases) {
        EXPECT_TRUE(std::isfinite(Calc::interpolateLaserTemperature(state, sensorReadings(readings))));
        // The same readings again: this call starts from the state the first one left, so a
        // repeated bad reading is covered as well as a sudden one.
        EXPECT_TRUE(std::isfinite(Calc::interpolateLaserTemperature(state, sensorReadings(readings))));
    }
}

} // namespace
