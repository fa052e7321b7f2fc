// Tests of the phase-delay table of the older cameras: how its two constructors fill it and which delay a
// configuration gets.
#include "rom/calibration/CalibrationData.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::IO {
namespace {

constexpr auto closeMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
constexpr auto longRange = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE;

// Varies only the rate and the mode, the two inputs the delay is chosen by in these tests; the
// other arguments stay fixed.
Utils::SmartPtr<DepthBaseConfiguration> configuration(int framerate,
                                                      DepthNodeEnumerationValues::CameraMode mode)
{
    return Utils::makeCounted<DepthConfiguration>(FRAME_FORMAT_QVGA, framerate, mode, false,
                                                  Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, 0);
}

struct DelayCase
{
    // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
    // accepts there, without spaces.
    std::string name;
    std::vector<short> delays; // empty: the (12, 7) constructor
    int framerate;
    DepthNodeEnumerationValues::CameraMode mode;
    int16_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DelayCase.
void PrintTo(const DelayCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class PhaseDelay : public testing::TestWithParam<DelayCase>
{};

TEST_P(PhaseDelay, IsTheEntryOfTheRateAndMode)
{
    const DelayCase& c = GetParam();
    // An empty list picks the other constructor because the vector constructor would throw on it,
    // as TooFewDelaysAreRefusedWithTheCount shows.
    const CalibrationData table = c.delays.empty() ? CalibrationData(12, 7) : CalibrationData(c.delays);
    // The table has eight entries whichever constructor filled it and however many delays were
    // given.
    EXPECT_EQ(table.elements.size(), 8U);
    EXPECT_EQ(table.getPhaseDelay(configuration(c.framerate, c.mode)), c.expected);
}

// The first four entries serve close mode and the last four long range. Rate 50 is the third of
// its group, so {1..8} gives 7 in long range. Four delays are used for both groups, which gives 3
// in either mode. Of six delays the last two are ignored, so long range at 60 gives 4. An unlisted
// rate or an unknown mode gives 0.
INSTANTIATE_TEST_SUITE_P(
        Tables, PhaseDelay,
        testing::Values(
                DelayCase{"TwoDelaysCloseMode30", {}, 30, closeMode, 12},
                DelayCase{"TwoDelaysLongRange60", {}, 60, longRange, 7},
                DelayCase{"TwoDelaysUnlistedRate", {}, 15, closeMode, 0},
                DelayCase{"FourDelaysCloseMode50", {1, 2, 3, 4}, 50, closeMode, 3},
                DelayCase{"FourDelaysLongRange50", {1, 2, 3, 4}, 50, longRange, 3},
                DelayCase{"EightDelaysLongRange50", {1, 2, 3, 4, 5, 6, 7, 8}, 50, longRange, 7},
                DelayCase{"EightDelaysCloseMode25", {1, 2, 3, 4, 5, 6, 7, 8}, 25, closeMode, 1},
                DelayCase{"SixDelaysLongRangeRepeatsTheFirstFour", {1, 2, 3, 4, 5, 6}, 60, longRange, 4},
                DelayCase{"UnknownCameraMode",
                          {1, 2, 3, 4},
                          25,
                          DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN,
                          0}),
        [](const testing::TestParamInfo<DelayCase>& info) { return info.param.name; });

TEST(CalibrationData, TooFewDelaysAreRefusedWithTheCount)
{
    for (const std::vector<short>& delays : {std::vector<short>{1, 2, 3}, std::vector<short>{}}) {
        // Written as try and catch because the message is checked too. An exception of another
        // type passes this handler and fails the test.
        try {
            CalibrationData table(delays);
            ADD_FAILURE() << delays.size() << " delays accepted";
        } catch (const Plugin::ArgumentPluginException& refusal) {
            EXPECT_STREQ(refusal.what(),
                         ("a phase delay table needs at least 4 values, got " + std::to_string(delays.size()))
                                 .c_str());
        }
    }
}

TEST(CalibrationData, NoConfigurationAndAnEmptyTableAnswerZero)
{
    CalibrationData table(12, 7);
    EXPECT_EQ(table.getPhaseDelay({}), 0);
    // With the table filled, this configuration would get 12, so the 0 below shows that an empty
    // table is noticed before it is indexed.
    table.elements.clear();
    EXPECT_EQ(table.getPhaseDelay(configuration(30, closeMode)), 0);
}

} // namespace
} // namespace Kestravion::IO
