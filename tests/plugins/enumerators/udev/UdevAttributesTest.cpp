// The attribute readers of the udev enumerators: what sscanf's conversions read, and what they would get
// wrong refused.
#include "plugins/common/udev/UdevAttributes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Kestravion::Plugin::UdevAttributes {
namespace {

// Each text goes through all three parsers, so a row shows where they part. "07a9" is 0x7A9 in
// hex, but the decimal readers stop at the letter and give 7.
TEST(UdevAttributes, NumbersReadAsTheirConversionsDoAndOverflowsAreRefused)
{
    struct Case
    {
        std::string text;
        std::optional<uint32_t> hex;
        std::optional<uint32_t> decimal;
        // Empty for a value above 255 as well as for a text without a number: "256" has a decimal
        // value but no byte.
        std::optional<uint8_t> byte;
    };
    // The last row needs its explicit length of 3, since a std::string made from the bare literal
    // would end at the NUL and never hold the "2" behind it.
    const Case cases[] = {
            {"6d1a", 0x6D1A, 6, 6},
            {"0A11\n", 0x0A11, 0, 0},
            {"0x0a11", 0x0A11, 0, 0},
            // A prefix without a digit after it: the 0 before it.
            {"0x", 0, 0, 0},
            {"0709", 0x709, 709, std::nullopt},
            {"07a9", 0x7A9, 7, 7},
            {"0a12", 0xA12, 0, 0},
            {" \t+12", 0x12, 12, 12},
            {"255", 0x255, 255, 255},
            {"256", 0x256, 256, std::nullopt},
            {"ffffffff", 0xFFFFFFFF, std::nullopt, std::nullopt},
            {"100000000", std::nullopt, 100000000, std::nullopt},
            {"4294967295", std::nullopt, 4294967295U, std::nullopt},
            {"4294967296", std::nullopt, std::nullopt, std::nullopt},
            {"-1", std::nullopt, std::nullopt, std::nullopt},
            {"", std::nullopt, std::nullopt, std::nullopt},
            {"g1", std::nullopt, std::nullopt, std::nullopt},
            {std::string("1\0"
                         "2",
                         3),
             1, 1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + test.text + "\"");
        EXPECT_EQ(parseHex(test.text), test.hex);
        EXPECT_EQ(parseDecimal(test.text), test.decimal);
        EXPECT_EQ(parseByte(test.text), test.byte);
    }
}

// The four start values differ, so a field that was wrongly written or swapped shows up in the
// comparison.
TEST(UdevAttributes, MissingOrRefusedIdsLeaveTheirFields)
{
    HardwareIDs ids{1, 2, 3, 4};
    parseUsbIds("6d1a", nullptr, "zz", ids);
    EXPECT_EQ(ids, (HardwareIDs{0x6D1A, 2, 3, 4}));
    // The refused "-5" leaves the vendor id of the call before, and the interface stays 4 because
    // no text is passed for it.
    parseUsbIds("-5", "0a11", "0709", ids);
    EXPECT_EQ(ids, (HardwareIDs{0x6D1A, 0x0A11, 709, 4}));
}

TEST(UdevAttributes, InterfaceNumbersFitAnIntAndComeFromTheFirstBytes)
{
    EXPECT_EQ(parseInterfaceNumber("2147483647"), 2147483647);
    EXPECT_EQ(parseInterfaceNumber("2147483648"), std::nullopt);
    // The zeros fill all but one of the bytes that count, so the "1" is the last one read and the
    // result is 1, not 12.
    EXPECT_EQ(parseInterfaceNumber(std::string(interfaceNumberBytes - 1, '0') + "12"), 1);
    // Blanks use up the whole limit and the digit lies just past it, which leaves no number at
    // all.
    EXPECT_EQ(parseInterfaceNumber(std::string(interfaceNumberBytes, ' ') + "1"), std::nullopt);
}

} // namespace
} // namespace Kestravion::Plugin::UdevAttributes
