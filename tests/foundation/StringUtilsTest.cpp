// Tests of the string helpers and the utility exceptions built on them.
#include "foundation/messages/StringUtils.h"
#include "foundation/messages/UException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Parts = std::vector<std::string>;

// Quoted, with control characters escaped, so that case descriptions stay on one line.
std::string quoted(const char* text)
{
    // The text must not be null, as a std::string cannot be built from a null pointer.
    return testing::PrintToString(std::string(text));
}

struct ParseIntCase
{
    const char* text;
    int value;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// struct; without it a failing case would be shown as raw bytes.
void PrintTo(const ParseIntCase& c, std::ostream* out)
{
    *out << quoted(c.text) << " -> " << c.value;
}

class ParseIntValid : public testing::TestWithParam<ParseIntCase>
{};

TEST_P(ParseIntValid, ReadsTheNumber)
{
    EXPECT_EQ(parseInt(GetParam().text), GetParam().value);
}

// Leading blanks and a sign are accepted. A number outside the range of int is clamped to the
// nearer limit and not refused: 99999999999 gives INT_MAX.
INSTANTIATE_TEST_SUITE_P(StringUtils, ParseIntValid,
                         testing::Values(ParseIntCase{"42", 42}, ParseIntCase{" 42", 42},
                                         ParseIntCase{"+42", 42}, ParseIntCase{"-7", -7},
                                         ParseIntCase{"0", 0}, ParseIntCase{"99999999999", INT_MAX},
                                         ParseIntCase{"-99999999999999999999999", INT_MIN}));

struct ParseIntErrorCase
{
    const char* text;
    const char* message;
};

void PrintTo(const ParseIntErrorCase& c, std::ostream* out)
{
    *out << quoted(c.text) << " -> " << quoted(c.message);
}

class ParseIntInvalid : public testing::TestWithParam<ParseIntErrorCase>
{};

TEST_P(ParseIntInvalid, Throws)
{
    // The exception is caught by hand because its message is checked as well as its type. One of
    // an unrelated type passes this handler and fails the test in GoogleTest.
    try {
        parseInt(GetParam().text);
        FAIL() << "no exception";
    } catch (const UFormatException& error) {
        EXPECT_EQ(error.message(), GetParam().message);
    }
}

// The whole text must be used up: " 42" is valid but "42 " is not, and "0x10" is refused since the
// x is no decimal digit. A lone blank is not empty, so it gets the other message.
INSTANTIATE_TEST_SUITE_P(StringUtils, ParseIntInvalid,
                         testing::Values(ParseIntErrorCase{"", "string is empty"},
                                         ParseIntErrorCase{"42 ", "invalid number"},
                                         ParseIntErrorCase{"4x", "invalid number"},
                                         ParseIntErrorCase{"0x10", "invalid number"},
                                         ParseIntErrorCase{"-", "invalid number"},
                                         ParseIntErrorCase{" ", "invalid number"}));

TEST(StringUtils, ParseIntLeavesErrnoAlone)
{
    // Directory scans tell a failed read from the end by errno, around parseInt calls.
    errno = 0;
    // An overflowing number is the telling input, since the strtol family reports overflow by
    // setting errno to ERANGE.
    EXPECT_EQ(parseInt("99999999999999999999"), INT_MAX);
    EXPECT_EQ(errno, 0);
}

struct SplitCase
{
    const char* text;
    int maxParts; // 0: the form without a limit
    Parts parts;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << quoted(c.text);
    if (c.maxParts != 0)
        *out << " max " << c.maxParts;
    *out << " -> " << testing::PrintToString(c.parts);
}

class Split : public testing::TestWithParam<SplitCase>
{};

TEST_P(Split, GivesThePieces)
{
    const SplitCase& c = GetParam();
    // A limit of 0 selects the two-argument call, so the table cannot pass 0 as a real limit.
    EXPECT_EQ(c.maxParts == 0 ? split(c.text, ',') : split(c.text, ',', c.maxParts), c.parts);
}

// Empty pieces are kept inside the text but one at the end is dropped: "a,b,," would differ from
// "a,b,", which gives a and b. With a limit, the last piece takes the rest unsplit, so "a,b," with
// 2 gives "a" and "b,". Limits of 1 and -1 both leave "a,b,c" whole, and empty text gives no piece
// at all.
INSTANTIATE_TEST_SUITE_P(
        StringUtils, Split,
        testing::Values(SplitCase{"a,b,,c", 0, {"a", "b", "", "c"}}, SplitCase{"a,b,", 0, {"a", "b"}},
                        SplitCase{"", 0, {}}, SplitCase{",", 0, {""}}, SplitCase{"abc", 0, {"abc"}},
                        SplitCase{"a,b,c", 2, {"a", "b,c"}}, SplitCase{"a,b,c", 3, {"a", "b", "c"}},
                        SplitCase{"a,b,c", 4, {"a", "b", "c"}}, SplitCase{"a,b,c", 1, {"a,b,c"}},
                        SplitCase{"a,b,c", -1, {"a,b,c"}}, SplitCase{"a,b,", 2, {"a", "b,"}},
                        SplitCase{"a,b,", 3, {"a", "b"}}, SplitCase{"", 1, {}}));

TEST(StringUtils, Join)
{
    EXPECT_EQ(join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(join({"a"}, ", "), "a");
    EXPECT_EQ(join({}, ", "), "");
}

TEST(StringUtils, StripChar)
{
    std::string text = "a-b--c-";
    stripChar(text, '-');
    EXPECT_EQ(text, "abc");
}

TEST(StringUtils, RemovePrefix)
{
    EXPECT_EQ(removePrefix("prefix-name", "prefix-"), "name");
    EXPECT_EQ(removePrefix("name", "x"), "name");
    // A text shorter than the prefix comes back whole, even though it matches the prefix's start.
    EXPECT_EQ(removePrefix("pre", "prefix-"), "pre");
}

struct NewlineCase
{
    const char* text;
    const char* expected;
};

void PrintTo(const NewlineCase& c, std::ostream* out)
{
    *out << quoted(c.text) << " -> " << quoted(c.expected);
}

class RemoveNewline : public testing::TestWithParam<NewlineCase>
{};

TEST_P(RemoveNewline, CutsAtTheLastLineBreak)
{
    EXPECT_EQ(removeNewline(GetParam().text), GetParam().expected);
}

// A "\r\n" pair takes precedence over a later single "\n": "a\r\nb\n" is cut down to "a", while
// "a\nb\n" loses just its final break.
INSTANTIATE_TEST_SUITE_P(StringUtils, RemoveNewline,
                         testing::Values(NewlineCase{"line\r\n", "line"}, NewlineCase{"a\nb\n", "a\nb"},
                                         NewlineCase{"a\rb\r", "a\rb"}, NewlineCase{"a\r\nb\n", "a"},
                                         NewlineCase{"plain", "plain"}, NewlineCase{"", ""}));

TEST(StringUtils, CaseConversion)
{
    EXPECT_EQ(toLower("MiXeD 42"), "mixed 42");
    EXPECT_EQ(toUpper("MiXeD 42"), "MIXED 42");
    // Bytes above 127 are handed to the C library as unsigned values and left alone in the C locale.
    EXPECT_EQ(toUpper("\xe9t\xc3\xa9"), "\xe9T\xc3\xa9");
}

TEST(StringUtils, FormatLastErrorNamesTheSystemError)
{
    // This must be an ASSERT: had the open succeeded, errno would not hold the ENOENT that the
    // next line expects. No call that may change errno belongs between the two.
    ASSERT_EQ(open("/nonexistent/kestravion/file", O_RDONLY), -1);
    EXPECT_EQ(formatLastError("open"), std::string("open (") + std::strerror(ENOENT) + ")");
    errno = EACCES;
    EXPECT_EQ(getLastError(), std::strerror(EACCES));
}

TEST(StringUtils, Gcd)
{
    EXPECT_EQ(gcd(12, 18), 6);
    EXPECT_EQ(gcd(18, 12), 6);
    EXPECT_EQ(gcd(7, 7), 7);
    EXPECT_EQ(gcd(7, 5), 1);
    EXPECT_EQ(gcd(640, 480), 160);
}

TEST(UException, MessagesOfTheFamily)
{
    EXPECT_STREQ(UNullMessageException().what(), "NULL message received");
    EXPECT_EQ(UException().message(), "");

    // fromLastError takes its reason from errno, so errno is set directly before the call.
    errno = EPIPE;
    const UIOException error = UIOException::fromLastError("unable to send message");
    EXPECT_EQ(error.message(), std::string("unable to send message (") + std::strerror(EPIPE) + ")");

    // Callers catch the whole family by its base.
    try {
        // A type outside the family would escape the handler below and fail the test.
        throw USystemException("getsockname() failed");
    } catch (const UException& caught) {
        EXPECT_STREQ(caught.what(), "getsockname() failed");
    }
}

} // namespace
} // namespace Kestravion::Utils
