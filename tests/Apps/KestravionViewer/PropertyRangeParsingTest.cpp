// Reading the range out of the library's refusals: the fields the editors take, and refusals that keep the
// caller's values.
#include "panels/PropertyRangeParsing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// In rows with parsed false, the three numbers are the caller's own values, not fields of the
// message.
struct IntRangeRow
{
    const char* message;
    bool parsed;
    int minimum;
    int maximum;
    int step;
};

// Parsing is all or nothing: a missing step or closing bracket also leaves minimum at 7, although
// its field was readable. The fields must come in the order min, max, step. Text after a number is
// ignored, so "1x" reads as 1, but 99999999999 does not fit an int and the whole message is
// rejected.
TEST(PropertyRangeParsingTest, IntegerRefusalsGiveTheirFieldsOrKeepTheCallersValues)
{
    // Without a parse the caller's values (7, 8, 9) stay.
    const IntRangeRow rows[] = {
            {"out of range (min: 1, max: 100, step: 1): asked 2147483647", true, 1, 100, 1},
            {"out of range (min: 0, max: 32767, step: 1): asked -2147483648", true, 0, 32767, 1},
            {"out of range (min: -5, max: 255, step: 5): asked 1", true, -5, 255, 5},
            {"value refused: out of range (min: 0, max: 3, step: 1): asked 9", true, 0, 3, 1},
            {"not supported", false, 7, 8, 9},
            {"out of range (max: 3, min: 0, step: 1)", false, 7, 8, 9},
            {"out of range (min: 1, max: 100)", false, 7, 8, 9},
            {"out of range (min: 1, max: 100, step: 1", false, 7, 8, 9},
            {"out of range (min: one, max: 100, step: 1)", false, 7, 8, 9},
            {"out of range (min: 1x, max: 100 units, step: 1)", true, 1, 100, 1},
            {"out of range (min: 99999999999, max: 100, step: 1)", false, 7, 8, 9},
            {"out of range (min: , max: 100, step: 1)", false, 7, 8, 9},
            {"", false, 7, 8, 9},
    };
    for (const IntRangeRow& row : rows) {
        // Set afresh for each row, to values that no parsed row expects, so a result left
        // unwritten shows up.
        int minimum = 7;
        int maximum = 8;
        int step = 9;
        EXPECT_EQ(parseIntRange(row.message, minimum, maximum, step), row.parsed) << row.message;
        EXPECT_EQ(minimum, row.minimum) << row.message;
        EXPECT_EQ(maximum, row.maximum) << row.message;
        EXPECT_EQ(step, row.step) << row.message;
    }
}

TEST(PropertyRangeParsingTest, FloatRefusalsReadTheLibrarysNumberForms)
{
    float minimum = -1000.0f;
    float maximum = 1000.0f;
    float step = 1.0f;
    ASSERT_TRUE(parseFloatRange("out of range (min: 0.01, max: 15, step: 0): asked 3.40282e+38", minimum,
                                maximum, step));
    EXPECT_FLOAT_EQ(minimum, 0.01f);
    EXPECT_FLOAT_EQ(maximum, 15.0f);
    // A step of 0 is passed on as read; keeping the editor's step instead is left to the range
    // probe.
    EXPECT_FLOAT_EQ(step, 0.0f);
    // Exponents are read in both forms: -1e+06 is -1000000 and 2.5e-3 is 0.0025.
    ASSERT_TRUE(parseFloatRange("out of range (min: -1e+06, max: 2.5e-3, step: 0.5): asked 1", minimum,
                                maximum, step));
    EXPECT_FLOAT_EQ(minimum, -1e6f);
    EXPECT_FLOAT_EQ(maximum, 0.0025f);
    EXPECT_FLOAT_EQ(step, 0.5f);
    // The library writes some float limits with a suffix.
    ASSERT_TRUE(parseFloatRange("argument \"inputMixerLevel\": out of range (min: 0.0f, max: 1.0f, step: 1): "
                                "asked 3.40282e+38",
                                minimum, maximum, step));
    // The text before "out of range" is skipped, and the f after a number is ignored just like the
    // x in "1x" above.
    EXPECT_FLOAT_EQ(minimum, 0.0f);
    EXPECT_FLOAT_EQ(maximum, 1.0f);
    EXPECT_FALSE(
            parseFloatRange("out of range (min: nan-ish, max: 1, step: 1): asked 2", minimum, maximum, step));
    // The refused message has the same max and step as the one before, so minimum is where a
    // partial write would show. It keeps the 0 read earlier.
    EXPECT_FLOAT_EQ(minimum, 0.0f);
}

} // namespace
