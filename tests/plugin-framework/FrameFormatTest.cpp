// Tests of the frame-format sizes and the FourCC codes: both conversions of a frame format, every FourCC's
// packed code and description, and the text form of a FourCC.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/configurations/FrameFormats.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Kestravion {
namespace {

// Checks the frame-format and FourCC conversions against two tables written by hand. One test
// walks each table row by row, and SCOPED_TRACE names the row when a check fails. Further tests
// pass values that no row holds: an unknown frame format or size must throw
// ArgumentPluginException, while an unlisted FourCC quietly gives a zeroed description and an
// empty name. The tests share no changing state, so they can run in any order.
struct SizeCase
{
    int format;
    int width;
    int height;
};

// Written out independently of the product table.
constexpr SizeCase sizeCases[] = {
        {1, 160, 120},  {2, 176, 144},  {3, 240, 160},  {4, 320, 240},  {5, 352, 288},
        {6, 480, 320},  {7, 640, 480},  {8, 1280, 720}, {9, 320, 120},  {10, 1024, 768},
        {11, 800, 600}, {12, 636, 480}, {13, 640, 240}, {14, 640, 360}, {15, 320, 480},
};

TEST(FrameFormats, EveryFormatConvertsToItsSizeAndBack)
{
    for (const SizeCase& size : sizeCases) {
        SCOPED_TRACE(size.format);
        // -1 occurs in no row, so a conversion that wrote nothing would fail the comparison.
        int width = -1;
        int height = -1;
        Plugin::FrameFormat_toResolution(static_cast<FrameFormat>(size.format), &width, &height);
        EXPECT_EQ(width, size.width);
        EXPECT_EQ(height, size.height);
        EXPECT_EQ(Plugin::FrameFormat_fromResolution(size.width, size.height), size.format);
    }
}

TEST(FrameFormats, FormatWithoutSizeIsRefusedAndWritesNothing)
{
    // 0 and 16 lie just outside the table's first and last formats, 1 and 15, and -1 covers a
    // negative number.
    for (const int format : {0, 16, -1}) {
        // Two different preset values, checked after the exception, show that neither output was
        // touched before the refusal.
        int width = 7;
        int height = 9;
        try {
            Plugin::FrameFormat_toResolution(static_cast<FrameFormat>(format), &width, &height);
            ADD_FAILURE() << "format " << format << " accepted";
        } catch (const Plugin::ArgumentPluginException& failure) {
            EXPECT_EQ(failure.message(), "unsupported frame format \"" + std::to_string(format) + "\"");
        }
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 9);
    }
}

TEST(FrameFormats, UnknownSizeIsRefusedWidthFirst)
{
    try {
        // 240 is the width of format 3 and 320 the height of format 6, but no row pairs them.
        // 320x240 is format 4, so a lookup that ignored the order of the sides would accept this
        // size.
        Plugin::FrameFormat_fromResolution(240, 320);
        ADD_FAILURE() << "240x320 accepted";
    } catch (const Plugin::ArgumentPluginException& failure) {
        EXPECT_EQ(failure.message(), "resolution 240x320 is unsupported");
    }
}

struct FourCCCase
{
    const char* name;
    // For "PIQ", 'P' 0x50, 'I' 0x49 and 'Q' 0x51 give 0x00514950; the missing fourth character
    // leaves the top byte zero.
    uint32_t code;
    bool flag;
    int32_t bytesPerPixel;
};

// The codes as the cameras write them: the first character in the lowest byte.
constexpr FourCCCase fourCCCases[] = {
        {"PIQ", 0x00514950, false, 4},  {"TI32", 0x32334954, true, 4},  {"ABAB", 0x42414241, false, 8},
        {"I8CD", 0x44433849, true, 4},  {"I8CP", 0x50433849, true, 4},  {"D8IQ", 0x51493844, true, 8},
        {"I8IQ", 0x51493849, true, 4},  {"M8IQ", 0x5149384D, true, 4},  {"DPIQ", 0x51495044, false, 8},
        {"STLR", 0x524C5453, false, 1}, {"STSR", 0x52535453, false, 1},
};

TEST(FourCCs, EveryCodeHasItsDescriptionAndName)
{
    for (const FourCCCase& entry : fourCCCases) {
        SCOPED_TRACE(entry.name);
        const auto code = static_cast<Core::FourCCs>(entry.code);
        EXPECT_EQ(Core::packFourCC(entry.name), entry.code);
        // The parentheses around the braced value keep the macro from splitting it at its commas.
        EXPECT_EQ(Core::createFourCC(code), (FourCC{entry.code, entry.flag, entry.bytesPerPixel}));
        EXPECT_EQ(Core::FourCCs_toString(code), entry.name);
    }
}

TEST(FourCCs, UnlistedCodeHasNoDescriptionAndNoName)
{
    const auto unlisted = static_cast<Core::FourCCs>(Core::packFourCC("ZZZZ"));
    EXPECT_EQ(Core::createFourCC(unlisted), (FourCC{0, false, 0}));
    EXPECT_EQ(Core::FourCCs_toString(unlisted), "");
    // FOURCC_UNKNOWN has the same zeroed description as an unlisted code, so only the name tells
    // the two apart.
    EXPECT_EQ(Core::createFourCC(Core::FOURCC_UNKNOWN), (FourCC{0, false, 0}));
    EXPECT_EQ(Core::FourCCs_toString(Core::FOURCC_UNKNOWN), "UNKNOWN");
}

TEST(FourCCs, TextFormNamesTheCode)
{
    const auto text = [](const FourCC& fourCC) {
        std::ostringstream stream;
        stream << fourCC;
        return stream.str();
    };
    EXPECT_EQ(text(Core::createFourCC(Core::FOURCC_DPIQ)), "[ DPIQ, 0, 8]");
    EXPECT_EQ(text(Core::createFourCC(Core::FOURCC_I8CP)), "[ I8CP, 1, 4]");
    // A description built by hand around an unlisted code still prints its flag and size; only the
    // name is left blank.
    EXPECT_EQ(text(FourCC{Core::packFourCC("ZZZZ"), true, 2}), "[ , 1, 2]");
}

} // namespace
} // namespace Kestravion
