// Tests of Utils::Format: placeholders, integer codes and widths, argument families and error messages.
#include "foundation/messages/Format.h"
#include "foundation/messages/UException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace Kestravion::Utils {
namespace {

enum class ScopedCode : std::uint8_t
{
    Seven = 7,
};

enum class NamedCode
{
    Red,
};

std::ostream& operator<<(std::ostream& stream, NamedCode)
{
    return stream << "RED";
}

struct FormatCase
{
    const char* name;
    const char* format;
    std::function<void(Format&)> fill;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class FormatOutput : public testing::TestWithParam<FormatCase>
{};

TEST_P(FormatOutput, GivesTheText)
{
    const FormatCase& c = GetParam();
    Format format(c.format);
    c.fill(format);
    EXPECT_EQ(std::string(format), c.expected);
}

const char* const nullText = nullptr;

INSTANTIATE_TEST_SUITE_P(
        Format, FormatOutput,
        testing::Values(
                FormatCase{"NoPlaceholder", "plain text", [](Format&) {}, "plain text"},
                FormatCase{"DoubledPercent", "100%% done", [](Format&) {}, "100% done"},
                FormatCase{"DoubledPercentThenPlaceholder", "a%%b%", [](Format& f) { f % 7; }, "a%b7"},
                FormatCase{"LonePercentAtEnd", "x=%", [](Format& f) { f % 5; }, "x=5"},
                FormatCase{"EmptyBraces", "[%{}]", [](Format& f) { f % 5; }, "[5]"},
                FormatCase{"TwoArguments", "resolution %x% is unsupported", [](Format& f) { f % 320 % 240; },
                           "resolution 320x240 is unsupported"},
                FormatCase{"Hex", "%{:x}", [](Format& f) { f % 255; }, "ff"},
                FormatCase{"UpperHexWidth", "%{:X4}", [](Format& f) { f % 255; }, "00FF"},
                FormatCase{"WidthFillsLeftOfSign", "%{:8}", [](Format& f) { f % -42; }, "00000-42"},
                FormatCase{"NegativeIntHex", "%{:x}", [](Format& f) { f % -1; }, "ffffffff"},
                FormatCase{"NegativeShortHex", "%{:x}", [](Format& f) { f % short(-1); }, "ffff"},
                FormatCase{"UnsignedCharIsCharacter", "%{:x}",
                           [](Format& f) { f % static_cast<unsigned char>(65); }, "A"},
                FormatCase{"SignedCharWidth", "%{:3}", [](Format& f) { f % static_cast<signed char>(65); },
                           "00A"},
                FormatCase{"PlainChar", "%", [](Format& f) { f % 'c'; }, "c"},
                FormatCase{"SettingsHoldForOneArgument", "%{:x4} % %{:X}",
                           [](Format& f) { f % 255 % 255 % 255; }, "00ff 255 FF"},
                // 64-bit builds: long, unsigned long and the 64-bit types are integers.
                FormatCase{"LongHex", "%{:x}", [](Format& f) { f % 0x123456789aL; }, "123456789a"},
                FormatCase{"NegativeLongHex", "%{:x}", [](Format& f) { f % -1L; }, "ffffffffffffffff"},
                FormatCase{"SizeWidth", "%{:4}", [](Format& f) { f % std::size_t(7); }, "0007"},
                FormatCase{"UInt64Hex", "%{:X10}", [](Format& f) { f % std::uint64_t(0xabcdef); },
                           "0000ABCDEF"},
                FormatCase{"Int64Decimal", "%", [](Format& f) { f % std::int64_t(-5000000000); },
                           "-5000000000"},
                FormatCase{"BoolTrue", "%", [](Format& f) { f % true; }, "true"},
                FormatCase{"BoolFalse", "%", [](Format& f) { f % false; }, "false"},
                FormatCase{"String", "<%>", [](Format& f) { f % std::string("a %{:x} b"); }, "<a %{:x} b>"},
                FormatCase{"CharacterString", "<%>", [](Format& f) { f % "text"; }, "<text>"},
                FormatCase{"NullCharacterStringWritesNothing", "[%] %", [](Format& f) { f % nullText % 5; },
                           "[] 5"},
                FormatCase{"Double", "%", [](Format& f) { f % 1.5; }, "1.5"},
                FormatCase{"Pointer", "%", [](Format& f) { f % reinterpret_cast<const void*>(0x1234); },
                           "0x1234"},
                FormatCase{"ScopedEnumAsNumber", "%", [](Format& f) { f % ScopedCode::Seven; }, "7"},
                FormatCase{"EnumWithTextForm", "%", [](Format& f) { f % NamedCode::Red; }, "RED"}),
        [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

struct FormatErrorCase
{
    const char* name;
    std::function<void()> run;
    const char* message;
};

void PrintTo(const FormatErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class FormatError : public testing::TestWithParam<FormatErrorCase>
{};

TEST_P(FormatError, ThrowsTheMessage)
{
    const FormatErrorCase& c = GetParam();
    try {
        c.run();
        FAIL() << "no exception";
    } catch (const UFormatException& error) {
        EXPECT_EQ(error.message(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
        Format, FormatError,
        testing::Values(
                FormatErrorCase{"Unterminated", [] { Format("a %{:x b"); }, "unterminated format item"},
                FormatErrorCase{"WidthNotANumber", [] { Format("%{:y}"); },
                                "invalid format item \":y\": invalid width \"y\""},
                FormatErrorCase{"NegativeWidth", [] { Format("%{:x-2}"); },
                                "invalid format item \":x-2\": invalid width \"-2\""},
                FormatErrorCase{"WidthWithTrailingText", [] { Format("%{:4 }"); },
                                "invalid format item \":4 \": invalid width \"4 \""},
                FormatErrorCase{"NoColon", [] { Format("%{x}"); },
                                "invalid format item \"x\": \":\" expected"},
                FormatErrorCase{"ColonAlone", [] { Format("%{:}"); },
                                "invalid format item \":\": format code or width expected after \":\""},
                FormatErrorCase{"CodeWithString", [] { Format("%{:x}") % std::string("s"); },
                                "format code \"x\" is only valid for integer arguments"},
                FormatErrorCase{"UpperCodeWithDouble", [] { Format("%{:X}") % 1.0; },
                                "format code \"X\" is only valid for integer arguments"},
                FormatErrorCase{"WidthWithString", [] { Format("%{:4}") % "s"; },
                                "the format width can only be specified for integer arguments"},
                FormatErrorCase{"TooManyArguments", [] { Format("% %") % 1 % 2 % 3; },
                                "too many format arguments"},
                FormatErrorCase{"NotEnoughArguments", [] { const std::string text = Format("% %") % 1; },
                                "not enough format arguments"}),
        [](const testing::TestParamInfo<FormatErrorCase>& info) { return std::string(info.param.name); });

TEST(Format, CanBeFilledAgainAfterConversion)
{
    Format format("n=%");
    EXPECT_EQ(std::string(format % 1), "n=1");
    EXPECT_EQ(std::string(format % 2), "n=2");
}

TEST(Format, ParsesFormatItems)
{
    const Format::Segment item = Format::parseFormatItem(": 12");
    EXPECT_EQ(item.code(), '\0');
    EXPECT_EQ(item.width(), 12);
    EXPECT_TRUE(item.text().empty());
}

TEST(UFormatException, FillsItsFormatText)
{
    EXPECT_EQ(UFormatException("code \"%\"", 'x').message(), "code \"x\"");
    EXPECT_EQ(UFormatException("% and %", std::string("a"), std::string("b")).message(), "a and b");
    EXPECT_STREQ(UFormatException("plain").what(), "plain");
}

} // namespace
} // namespace Kestravion::Utils
