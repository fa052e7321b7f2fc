// Tests of the legacy KV290 mode dump: its output for the two expected boards, the record counts of four
// boards, its refusals of a bad command line, and the writer's number and record forms.
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/sleepRequest.h"
#include "tools/emulation/support/EmulatedCamera.h"
#include "tools/kv290-legacy-modes/ModeDumpWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Runs the dump with arguments inside this test's sandbox (the model back end and the node's plug-in, the
// generated FPGA images); its standard error is left out.
ProgramOutput runDump(const std::string& arguments)
{
    // The inner shell drops standard error before runProgram's outer redirection joins the two
    // streams, so text holds only what the dump writes to standard output. runProgram puts this
    // command between single quotes, so arguments must not contain one.
    return runProgram(std::string("KESTRAVION_KV290_LEGACY_MODES_SANDBOXED=1 ") +
                      KESTRAVION_KV290_LEGACY_MODES + " " + arguments + " 2>/dev/null");
}

std::string expectedFile(const std::string& name)
{
    // A file that cannot be opened gives an empty string, not an error, so the callers have to
    // check what they get.
    std::ifstream file(std::filesystem::path(KESTRAVION_KV290_LEGACY_MODES_EXPECTED) / name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
    // The line ends are dropped, and a final one adds no empty element: "a\nb\n" and "a\nb" both
    // give {"a", "b"}. Equal vectors therefore do not prove equal texts.
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The boards of the expected files, as the dump's arguments.
const std::map<std::string, std::string> boards{
        {"standard", ""},
        {"standard-0x200", "--depth-flags 0x200"},
        {"runa-0-0-2", "--eeprom tagged --lens 0 --sensor 0 --illumination 2"},
        {"runa-1-1-3", "--eeprom tagged --lens 1 --sensor 1 --illumination 3"},
};

TEST(KV290LegacyModeDump, PrintsTheExpectedDumps)
{
    // These two boards are compared in full; the other two of the table are covered only by their
    // record counts in the next test.
    for (const std::string name : {"standard-0x200", "runa-1-1-3"}) {
        SCOPED_TRACE(name);
        const ProgramOutput run = runDump(boards.at(name));
        EXPECT_EQ(run.status, 0);
        const std::string expected = expectedFile(name + ".txt");
        ASSERT_FALSE(expected.empty());
        // Line by line first, so that a difference names its line.
        const std::vector<std::string> got = lines(run.text);
        const std::vector<std::string> want = lines(expected);
        // The shorter list bounds the loop, so surplus lines on either side pass here and are
        // caught by the comparison of the whole texts below.
        for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
            ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
        EXPECT_EQ(run.text, expected);
    }
}

TEST(KV290LegacyModeDump, RecordCountsOfFourBoards)
{
    // counts.txt: "<board> <mode> <records>" a line.
    std::map<std::string, std::map<std::string, std::string>> expected;
    for (const std::string& line : lines(expectedFile("counts.txt"))) {
        std::istringstream fields(line);
        std::string board;
        std::string mode;
        std::string records;
        fields >> board >> mode >> records;
        expected[board][mode] = records;
    }
    // An unreadable counts file leaves the map empty and stops the test here. Equal sizes do not
    // prove equal names, but a board missing from the file gets an empty map from operator[] below
    // and fails as soon as its dump has a counted mode.
    ASSERT_EQ(expected.size(), boards.size());
    for (const auto& [board, arguments] : boards) {
        SCOPED_TRACE(board);
        const ProgramOutput run = runDump(arguments);
        ASSERT_EQ(run.status, 0);
        std::map<std::string, std::string> seen;
        std::string mode;
        for (const std::string& line : lines(run.text)) {
            // The six characters after "mode " are the key, so counts.txt must spell its modes in
            // that form. A records line belongs to the last mode line before it; its prefix is 10
            // characters long, so "  records 12" gives "12".
            if (line.starts_with("mode "))
                mode = line.substr(5, 6);
            else if (line.starts_with("  records "))
                seen[mode] = line.substr(10);
        }
        // Whole maps are compared, so a missing or an additional mode fails as well as a wrong
        // count. Counts are compared as text.
        EXPECT_EQ(seen, expected[board]);
    }
}

TEST(KV290LegacyModeDump, ABadCommandLineIsRefusedWithItsUsage)
{
    // The value 0x10000 is 65536, one more than 16 bits can hold. "--illumination 2" is well
    // formed, but stands here without the "--eeprom tagged" that accompanies it in the board
    // table.
    for (const std::string arguments :
         {"--lens", "--lens x", "--lens 0x10000", "--colour 1", "--eeprom flash", "--depth-flags -1",
          "--illumination 2", "--product 0x10000"}) {
        SCOPED_TRACE(arguments);
        const ProgramOutput run = runDump(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.text.empty());
    }
}

TEST(KV290LegacyModeDump, AnInvalidCombinationPrintsAnEmptyList)
{
    // Unlike the refused command lines above, this one is accepted: the status is 0 and the empty
    // result is reported on standard output.
    const ProgramOutput run = runDump("--lens 1");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, "configurations 0 default none applied none\n");
}

TEST(KV290LegacyModeDumpWriter, FloatsAndOtherRecords)
{
    struct Case
    {
        float value;
        std::string text;
    };
    // Whole numbers keep a ".0", and longer fractions are cut to nine significant digits, enough
    // to tell any two floats apart: 1041.6669921875 becomes 1041.66699.
    const std::vector<Case> cases{
            {48.0F, "48.0"},
            {0.0F, "0.0"},
            {37.5F, "37.5"},
            {1041.6669921875F, "1041.66699"},
            {1e-10F, "1.00000001e-10"},
            {std::numeric_limits<float>::quiet_NaN(), "nan"},
            {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tools::ModeDumpWriter::floatText(c.value), c.text);
    // The five arguments appear in order. The third is printed in hexadecimal and the fifth in
    // decimal, both under the name "value".
    EXPECT_EQ(Tools::ModeDumpWriter::recordLine(IO::setI2CRegisterRequest(0x51, 7, 0xAB, 2, 1)),
              "i2c slave=0x51 register=7 value=0xab address=2 value=1");
    EXPECT_EQ(Tools::ModeDumpWriter::recordLine(IO::setI2CRegisterRequest(0x42, 12, 5, 1, 4)),
              "i2c slave=0x42 register=12 value=0x5 address=1 value=4")
            << "a whole sensor register is no field";
    EXPECT_EQ(Tools::ModeDumpWriter::recordLine(IO::setI2CRegisterRequest(0x42, 2434, 5, 1, 4)),
              "i2c slave=0x42 register=2434 value=0x5 address=1 value=4")
            << "no field 434";
    EXPECT_EQ(Tools::ModeDumpWriter::recordLine(IO::sleepRequest(150)), "sleep 150");
}

} // namespace
} // namespace Kestravion::Test
