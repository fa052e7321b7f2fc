// The colour camera controls' range test and the defaults a node opens with, as tables.
#include "core/nodes/ColorCameraControls.h"

#include <gtest/gtest.h>

#include <climits>

namespace Kestravion::Test {
namespace {

using Core::isInControlRange;

// Builds a range marked available; members not set here, such as the default value and the auto
// flags, keep the record's initial values.
CameraControlRange range(int32_t min, int32_t max, int32_t step)
{
    CameraControlRange range;
    range.available = true;
    range.min = min;
    range.max = max;
    range.step = step;
    return range;
}

// A value passes when it lies within min and max and its distance from min is a multiple of step.
// With range(-10, 10, 5), -5 is 5 above min and passes, -7 is 3 above and fails, and 15 is on the
// grid but beyond max.
TEST(ColorControlRange, AcceptsTheGridOfItsRangeOnly)
{
    struct Case
    {
        CameraControlRange range;
        // Wider than the range's own 32-bit members, matching the 64-bit distance that the extreme
        // rows need.
        std::int64_t value;
        bool accepted;
    };
    // In the rows with step INT_MAX, INT_MAX - 1 lies 4294967294 above INT_MIN, exactly two steps,
    // so it passes; INT_MAX lies one further and fails. A zero or negative step, INT_MIN included,
    // drops the grid test and leaves only the bounds.
    const Case cases[] = {
            {range(0, 255, 1), 0, true},
            {range(0, 255, 1), 255, true},
            {range(0, 255, 1), 256, false},
            {range(0, 255, 1), -1, false},
            {range(-10, 10, 5), -5, true},
            {range(-10, 10, 5), 0, true},
            {range(-10, 10, 5), 10, true},
            {range(-10, 10, 5), -7, false},
            {range(-10, 10, 5), 15, false},
            // A device reporting no step: every value of the range.
            {range(-10, 10, 0), 7, true},
            {range(-10, 10, 0), 11, false},
            {range(-10, 10, -3), -9, true},
            // min above max refuses every value, its ends included.
            {range(10, -10, 1), 0, false},
            {range(10, -10, 1), 10, false},
            // The full int range: (value - min) needs 64 bits.
            {range(INT_MIN, INT_MAX, 1), INT_MAX, true},
            {range(INT_MIN, INT_MAX, 2), INT_MAX, false},
            {range(INT_MIN, INT_MAX, INT_MAX), INT_MAX - 1, true},
            {range(INT_MIN, INT_MAX, INT_MAX), INT_MAX, false},
            {range(INT_MIN, INT_MAX, INT_MIN), 5, true},
            {range(0, 255, 1), INT_MIN, false},
            {range(INT_MIN, INT_MIN, 1), INT_MIN, true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message() << "[" << one.range.min << ", " << one.range.max << "] step "
                                        << one.range.step << ", value " << one.value);
        EXPECT_EQ(isInControlRange(one.range, one.value), one.accepted);
    }
}

TEST(ColorControlRange, TheMessageCarriesTheRecordsMinMaxAndStep)
{
    EXPECT_EQ(Core::controlRangeMessage(range(0, 255, 1), 256),
              "out of range (min: 0, max: 255, step: 1): asked 256");
    // -7 is inside the bounds and only off the grid, yet the wording is the same as for a value
    // beyond max.
    EXPECT_EQ(Core::controlRangeMessage(range(-10, 10, 5), -7),
              "out of range (min: -10, max: 10, step: 5): asked -7");
}

// The table can be indexed by a control's enumerator value only while its rows keep the
// enumerators' order, so a row inserted out of place fails here.
TEST(ColorControlTable, EveryRowSitsAtItsControlsIndexAndStoresWhereItReads)
{
    for (std::size_t index = 0; index < Core::colorControlTable.size(); ++index) {
        const Core::ColorControlRow& row = Core::colorControlTable[index];
        SCOPED_TRACE(row.property);
        EXPECT_EQ(static_cast<std::size_t>(row.control), index);
        CameraControls controls;
        // The value 1 reads back unchanged from an int or a bool field alike.
        Core::writeControl(controls, row.control, 1);
        EXPECT_EQ(Core::readControl(controls, row.control), 1);
        CameraControls untouched;
        // The read-back alone would pass if two controls shared one field. Comparing the others
        // with a fresh record exposes that, as long as the shared field does not start at 1.
        for (const Core::ColorControlRow& other : Core::colorControlTable) {
            if (other.control == row.control)
                continue;
            EXPECT_EQ(Core::readControl(controls, other.control), Core::readControl(untouched, other.control))
                    << other.property;
        }
    }
}

TEST(ColorControlDefaults, RangeDefaultsAndTheAutoModesTheDeviceReports)
{
    // These values differ from the range defaults set below, so each result shows whether it came
    // from the plug-in or from the ranges.
    CameraControls plugin;
    plugin.brightness = 1;
    plugin.gain = 7;
    plugin.powerLineFrequency = 2;
    plugin.exposureAuto = 3;
    plugin.whiteBalanceAuto = true;
    plugin.exposureAutoPriority = true;
    struct Case
    {
        bool exposureAuto;
        bool exposureAutoDefault;
        bool whiteBalanceAutoDefault;
        bool priorityAvailable;
        int32_t expectedExposureAuto;
        bool expectedPriority;
    };
    // When exposure auto is available, its default decides between 2 and 0. In the last row it is
    // not, so the auto default of true is ignored and the plug-in's 3 stays. An available priority
    // becomes false; otherwise the plug-in's true stays.
    const Case cases[] = {
            {true, true, true, true, 2, false},
            {true, false, false, true, 0, false},
            {false, true, true, false, 3, true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message()
                     << "auto " << one.exposureAuto << " default " << one.exposureAutoDefault);
        CameraControlRanges ranges;
        // A distinct default per index makes a control that reads its neighbour's range fail.
        for (int index = 0; index < CameraControlRanges::COUNT; ++index)
            ranges.ranges[index].defaultValue = 100 + index;
        ranges.ranges[CameraControlRanges::EXPOSURE].autoAvailable = one.exposureAuto;
        ranges.ranges[CameraControlRanges::EXPOSURE].autoDefault = one.exposureAutoDefault;
        ranges.ranges[CameraControlRanges::WHITE_BALANCE].autoDefault = one.whiteBalanceAutoDefault;
        ranges.ranges[CameraControlRanges::EXPOSURE_AUTO_PRIORITY].available = one.priorityAvailable;
        const CameraControls controls = Core::defaultControlValues(plugin, ranges);
        EXPECT_EQ(controls.brightness, 100 + CameraControlRanges::BRIGHTNESS);
        EXPECT_EQ(controls.whiteBalance, 100 + CameraControlRanges::WHITE_BALANCE);
        EXPECT_EQ(controls.exposure, 100 + CameraControlRanges::EXPOSURE);
        EXPECT_EQ(controls.sharpness, 100 + CameraControlRanges::SHARPNESS);
        EXPECT_EQ(controls.gain, 7) << "gain keeps the plug-in's default";
        EXPECT_EQ(controls.powerLineFrequency, 2);
        EXPECT_EQ(controls.exposureAuto, one.expectedExposureAuto);
        // Follows the auto default in each row, although the test never sets autoAvailable for
        // white balance; the second row turns the plug-in's true into false.
        EXPECT_EQ(controls.whiteBalanceAuto, one.whiteBalanceAutoDefault);
        EXPECT_EQ(controls.exposureAutoPriority, one.expectedPriority);
    }
}

} // namespace
} // namespace Kestravion::Test
