// Tests of depth calibration files and the gradient tables built from them or from the calibration's
// polynomials: which file is read, the exact-size rule, serial numbers that are not file names, and the log.
// Run in the sandbox: each test mounts a private, empty calibration folder at the installation root.
#include "processing/calibration/DepthCalibrationFile.h"
#include "processing/calibration/GradientCalibration.h"

#include "CalibrationTesting.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace Kestravion;
using Calc::CalibrationFileStatus;

// The size is kept small so that file sizes are easy to check by hand: 16 entries take 32 bytes,
// which makes 42 bytes behind a 10-byte header and 66 behind a 34-byte one.
constexpr int s_fileWidth = 8;
constexpr int s_fileHeight = 2;
constexpr std::size_t s_fileEntries = s_fileWidth * s_fileHeight;
// Tables are filled with this value (23130) before a load. No expected table here contains it, so
// finding it everywhere afterwards shows that the load wrote nothing.
constexpr int16_t s_fileUntouched = 0x5A5A;
// Four characters long, which the size tests rely on: their literal header size of 10 holds for a
// serial of this length.
const std::string s_serial = "AB12";
const std::string s_model = "KV160"; // the name of camera model 1

// A private, empty calibration folder for the test's lifetime, and files written into it.
class CalibrationFolderTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so clear() and the write
    // helpers never run against a folder that is not the private one.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.mounted()) << "a private calibration folder needs the test sandbox";
    }

    std::string path(const std::string& name) const { return m_folder.path(name); }
    // The folder is new for each test but not for each case, so tests that loop over cases call
    // this to keep one case's files from being found by the next.
    void clear() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.folder()))
            std::filesystem::remove_all(entry.path());
    }

    // A file of header bytes (0xAA) followed by the entries, little-endian, each entry's index + base.
    void write(const std::string& name, std::size_t header, std::size_t entries = s_fileEntries,
               int base = 0) const
    {
        // If header bytes were taken for entries they would read as 0xAAAA, which is -21846 and
        // matches no expected table.
        std::vector<char> bytes(header, static_cast<char>(0xAA));
        for (std::size_t i = 0; i < entries; ++i) {
            // The unsigned type makes the shift below yield the plain high byte. With base 1000,
            // entry 5 is 1005 or 0x03ED and is stored as ED 03.
            const auto value = static_cast<uint16_t>(base + static_cast<int>(i));
            bytes.push_back(static_cast<char>(value & 0xff));
            bytes.push_back(static_cast<char>(value >> 8));
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a test resizes or loads it.
        std::ofstream(path(name), std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The header length depends on the serial, so it is asked of the code under test. The file
    // therefore has the accepted size for whatever serial is passed, even an empty one.
    void writeSerialFile(const std::string& serial, int base = 0) const
    {
        write(serial + ".cal", Calc::serialFileHeaderSize(serial), s_fileEntries, base);
    }
    // The default base gives entries 1000 to 1015, apart from the 0 to 15 of a serial file, so the
    // loaded table tells which of the two files was read.
    void writeModelFile(int base = 1000) const
    {
        write(s_model + "Depth.cal", Calc::s_modelFileHeaderSize, s_fileEntries, base);
    }

    // The table that write() stores for the same base, in memory form; the two must use the same
    // rule of index plus base.
    static std::vector<int16_t> expectedTable(int base)
    {
        std::vector<int16_t> table(s_fileEntries);
        for (std::size_t i = 0; i < s_fileEntries; ++i)
            table[i] = static_cast<int16_t>(base + static_cast<int>(i));
        return table;
    }

    struct Loaded
    {
        Calc::CalibrationFileResult result;
        std::vector<int16_t> table;
    };
    // Loads with the fixed model name and size, so the serial and the files in the folder are what
    // vary. The table has room for exactly the 16 entries a load may write.
    static Loaded load(const std::string& serial)
    {
        Loaded loaded{{}, std::vector<int16_t>(s_fileEntries, s_fileUntouched)};
        loaded.result = Calc::loadDepthCalibrationFile(serial, s_model, s_fileWidth, s_fileHeight,
                                                       loaded.table.data());
        return loaded;
    }

    Kestravion::Test::PrivateCalibrationFolder m_folder;
};

TEST(CalibrationFileNameTest, OnlyPlainNamesStayInsideTheFolder)
{
    struct Case
    {
        // A std::string and not a character pointer, because one case has a zero byte inside the
        // name and a pointer would end it at "AB".
        std::string name;
        bool plain;
    };
    // Dots are refused only where the whole name is "." or "..", so "a.b" and "..." pass. Slashes
    // are refused at any position, and so are the control characters tried here: newline, tab,
    // 0x7f and the embedded zero.
    const Case cases[] = {
            {"AB12", true},    {"KV160Depth", true}, {"serial with spaces", true},
            {"a.b", true},     {"...", true},        {"", false},
            {".", false},      {"..", false},        {"../AB12", false},
            {"a/b", false},    {"/AB12", false},     {"AB12\n", false},
            {"AB\t12", false}, {"AB\x7f", false},    {std::string("AB\0C", 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Calc::isPlainFileName(c.name), c.plain);
    }
}

TEST_F(CalibrationFolderTest, FilesAreReadOnlyAtExactlyHeaderPlusTableBytes)
{
    struct Case
    {
        const char* name;
        bool serialFile;
        // Added to the correct size, so a negative value truncates the file and a positive one
        // pads it.
        long extraBytes;
        CalibrationFileStatus status;
    };
    // For the serial file the cases give 42, 41, 43, 58 and 10 bytes, for the model file 66, 65
    // and 67. The case a full row over shows that whole extra rows are refused as well as odd
    // bytes.
    const Case cases[] = {
            {"serial file, exact", true, 0, CalibrationFileStatus::Loaded},
            {"serial file, a byte short", true, -1, CalibrationFileStatus::WrongSize},
            {"serial file, a byte over", true, 1, CalibrationFileStatus::WrongSize},
            {"serial file, a table row over", true, 2 * s_fileWidth, CalibrationFileStatus::WrongSize},
            {"serial file, header only", true, -2 * static_cast<long>(s_fileEntries),
             CalibrationFileStatus::WrongSize},
            {"model file, exact", false, 0, CalibrationFileStatus::Loaded},
            {"model file, a byte short", false, -1, CalibrationFileStatus::WrongSize},
            {"model file, a byte over", false, 1, CalibrationFileStatus::WrongSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the model file cases: they load with the same serial, and a serial file left
        // by an earlier case would be found first.
        clear();
        // Four characters: a 10-byte header; a model file has 34.
        const std::size_t header = c.serialFile ? 10 : 34;
        const std::string name = c.serialFile ? s_serial + ".cal" : s_model + "Depth.cal";
        write(name, header);
        // The sum is done in signed long so that a negative difference works: the header-only case
        // is 42 - 32 = 10 bytes.
        std::filesystem::resize_file(
                path(name),
                static_cast<std::uintmax_t>(static_cast<long>(header + 2 * s_fileEntries) + c.extraBytes));
        const Loaded loaded = load(s_serial);
        EXPECT_EQ(loaded.result.status, c.status);
        // The path is reported for a file of the wrong size too, so a caller can tell which file
        // was refused.
        EXPECT_EQ(loaded.result.path, path(name));
        if (c.status == CalibrationFileStatus::Loaded)
            EXPECT_EQ(loaded.table, expectedTable(0));
        else
            EXPECT_EQ(loaded.table, std::vector<int16_t>(s_fileEntries, s_fileUntouched));
    }
}

TEST_F(CalibrationFolderTest, AWrongSizedSerialFileIsIgnoredWithoutTryingTheModelFile)
{
    Kestravion::Test::WarningLog log;
    // One entry too many: 10 + 2 * 17 = 44 bytes. The model file written next is valid, so a
    // fallback to it would show up as Loaded.
    write(s_serial + ".cal", 10, s_fileEntries + 1);
    writeModelFile();
    const Loaded loaded = load(s_serial);
    EXPECT_EQ(loaded.result.status, CalibrationFileStatus::WrongSize);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Calibration file " + path(s_serial + ".cal") +
                                                       " ignored: 44 bytes where 42 were expected"});
}

TEST_F(CalibrationFolderTest, TheSerialFileComesFirstAndTheModelFileWhenItCannotBeOpened)
{
    writeSerialFile(s_serial, 0);
    writeModelFile(1000);
    // Both entries carry the name a serial file would have and do exist, so this covers more than
    // a missing name: what is found must also be a regular file.
    std::filesystem::create_directory(path("DIR1.cal"));
    ASSERT_EQ(::mkfifo(path("FIFO.cal").c_str(), 0600), 0);

    struct Case
    {
        std::string serial;
        std::vector<int16_t> table;
    };
    const Case cases[] = {
            {s_serial, expectedTable(0)},
            {"NOFILE", expectedTable(1000)},
            {"DIR1", expectedTable(1000)}, // a folder is no file
            {"FIFO", expectedTable(1000)}, // neither is a pipe, which would block the read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        Kestravion::Test::WarningLog log;
        const Loaded loaded = load(c.serial);
        EXPECT_EQ(loaded.result.status, CalibrationFileStatus::Loaded);
        EXPECT_EQ(loaded.table, c.table);
        // Falling back to the model file is silent here, unlike a file of the wrong size or a
        // serial that is no plain name, which both log a warning.
        EXPECT_TRUE(log.warnings().empty());
    }
}

TEST_F(CalibrationFolderTest, SerialsThatAreNoPlainFileNameFallBackToTheModelFileWithAWarning)
{
    // Files a path built from such a serial would reach, had it been used as given.
    writeSerialFile(s_serial, 0);
    // These two calls create "..cal" and ".cal", each with the header size for its serial, so that
    // neither could be turned down for its size.
    writeSerialFile(".", 0);
    writeSerialFile("", 0);
    std::filesystem::create_directory(path("sub"));
    write("sub/AB12.cal", 10);
    writeModelFile(1000);
    // The last literal is split because "\02" would be read as one octal escape. The explicit
    // length of 4 keeps the zero byte and the 2 behind it.
    const std::string serials[] = {"../Calibration/" + s_serial,
                                   "sub/AB12",
                                   ".",
                                   "..",
                                   "AB12\n",
                                   "A\x1b",
                                   std::string("AB\0"
                                               "2",
                                               4)};
    for (const std::string& serial : serials) {
        SCOPED_TRACE(serial);
        Kestravion::Test::WarningLog log;
        const Loaded loaded = load(serial);
        EXPECT_EQ(loaded.result.status, CalibrationFileStatus::Loaded);
        // The path and the entries from 1000 on both identify the model file; the other files
        // written above start at 0.
        EXPECT_EQ(loaded.result.path, path(s_model + "Depth.cal"));
        EXPECT_EQ(loaded.table, expectedTable(1000));
        // The expected text leaves out the serial itself, so its control characters do not reach
        // the log.
        EXPECT_EQ(log.warnings(),
                  std::vector<std::string>{"The camera's serial number is not a plain file name: no "
                                           "calibration file is named after it"});
    }
}

TEST_F(CalibrationFolderTest, NoFileIsReadWithoutASerialOrWithoutPixels)
{
    // Both files are present and valid, so the statuses below come from the arguments and not from
    // a missing file.
    writeSerialFile(s_serial);
    writeModelFile();
    struct Case
    {
        const char* name;
        std::string serial;
        int width;
        int height;
        CalibrationFileStatus status;
    };
    // With both sizes negative the product is -8 * -2 = 16, the right number of entries, so
    // checking the product alone would let this case through.
    const Case cases[] = {
            {"empty serial", "", s_fileWidth, s_fileHeight, CalibrationFileStatus::NoSerial},
            {"zero width", s_serial, 0, s_fileHeight, CalibrationFileStatus::NoPixels},
            {"negative height", s_serial, s_fileWidth, -2, CalibrationFileStatus::NoPixels},
            {"both negative", s_serial, -s_fileWidth, -s_fileHeight, CalibrationFileStatus::NoPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> table(s_fileEntries, s_fileUntouched);
        EXPECT_EQ(Calc::loadDepthCalibrationFile(c.serial, s_model, c.width, c.height, table.data()).status,
                  c.status);
        EXPECT_EQ(table, std::vector<int16_t>(s_fileEntries, s_fileUntouched));
    }
    // AB12.cal is still in the folder, but it belongs to another serial; with the model file gone
    // nothing is left for "NOFILE".
    std::filesystem::remove(path(s_model + "Depth.cal"));
    EXPECT_EQ(load("NOFILE").result.status, CalibrationFileStatus::NotFound);
}

TEST_F(CalibrationFolderTest, EntriesAreLittleEndianAfterAnUninterpretedHeader)
{
    std::vector<char> bytes(10, '\x7f');
    // Four entries as low byte then high byte: 0x1234, -1 and the two ends of the int16_t range.
    // Read in the opposite order, the first would be 0x3412.
    const unsigned char entries[] = {0x34, 0x12, 0xff, 0xff, 0x00, 0x80, 0xff, 0x7f};
    // This counts bytes, not entries: 16 bytes are the pattern twice, or 8 entries. The resize
    // below fills the other 8 with zeros to reach the exact 42 bytes.
    for (std::size_t i = 0; i < s_fileEntries; ++i)
        bytes.push_back(static_cast<char>(entries[i % sizeof entries]));
    bytes.resize(10 + 2 * s_fileEntries, 0);
    std::ofstream(path(s_serial + ".cal"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const Loaded loaded = load(s_serial);
    ASSERT_EQ(loaded.result.status, CalibrationFileStatus::Loaded);
    EXPECT_EQ(loaded.table[0], 0x1234);
    EXPECT_EQ(loaded.table[1], -1);
    EXPECT_EQ(loaded.table[2], -32768);
    EXPECT_EQ(loaded.table[3], 32767);
}

// The two gradient tables of a camera of model 1, serial "AB12", 8 x 2 pixels.
TEST_F(CalibrationFolderTest, GradientTablesComeFromTheFileOrElseFromEachLasersPolynomial)
{
    // A polynomial of degree 5 in two variables has 21 coefficients. Only the constant term is
    // set, so the result does not depend on the pixel's position.
    std::vector<float> poly(21, 0.0f);
    poly[0] = 1.0f; // 5215 units everywhere
    // Two sets of 21 coefficients, one after the other, with constant terms -1 and 1. They apply
    // to alternating columns, giving -5215 in even and 5215 in odd ones.
    std::vector<float> pairs(42, 0.0f);
    pairs[0] = -1.0f;
    pairs[21] = 1.0f;
    const ROM::GradientDistortionCorrectionData one{ROM::GRADIENT_DISTORTION_POLY55, poly};
    const ROM::GradientDistortionCorrectionData two{ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS,
                                                    pairs};
    // One coefficient short of 21. The values are not zero, so using the record anyway would not
    // give the expected table of zeros.
    const ROM::GradientDistortionCorrectionData shortRecord{ROM::GRADIENT_DISTORTION_POLY55,
                                                            std::vector<float>(20, 1.0f)};
    const ROM::GradientDistortionCorrectionData none{};
    std::vector<int16_t> alternating(s_fileEntries);
    // The index's parity equals the column's parity in both rows because the width of 8 is even.
    for (std::size_t i = 0; i < s_fileEntries; ++i)
        alternating[i] = i % 2 == 0 ? -5215 : 5215;
    const std::vector<int16_t> constant(s_fileEntries, 5215);
    const std::vector<int16_t> zeros(s_fileEntries, 0);
    const std::string fromFile = "INFO: Successfully loaded gradient calibration values from file";
    const std::string fromCoefficients = "INFO: Successfully loaded gradient calibration coefficients";

    struct Case
    {
        const char* name;
        bool enabled;
        bool file; // a serial file of the right size
        ROM::GradientDistortionCorrectionData first;
        ROM::GradientDistortionCorrectionData second;
        std::vector<int16_t> firstTable;
        std::vector<int16_t> secondTable;
        std::vector<std::string> log;
    };
    // The disabled case has a valid file and valid polynomials, so the switch must override both.
    // A file fills the first table and leaves the second zero, even with a good second polynomial.
    // Without a file the lasers are handled apart: a bad or absent record zeroes its own table and
    // leaves the other one alone.
    const Case cases[] = {
            {"disabled",
             false,
             true,
             one,
             two,
             zeros,
             zeros,
             {"WARNING: Gradient calibration disabled for this KV160 camera"}},
            {"file", true, true, one, two, expectedTable(0), zeros, {fromFile}},
            {"both polynomials",
             true,
             false,
             one,
             two,
             constant,
             alternating,
             {fromCoefficients, fromCoefficients}},
            {"first laser's record too short",
             true,
             false,
             shortRecord,
             one,
             zeros,
             constant,
             {"WARNING: Did not load any gradient calibration values for first laser", fromCoefficients}},
            {"no second laser",
             true,
             false,
             two,
             none,
             alternating,
             zeros,
             {fromCoefficients, "WARNING: Did not load any gradient calibration values for second laser"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A serial file left by the "file" case would take precedence over the polynomials in the
        // cases after it.
        clear();
        if (c.file)
            writeSerialFile(s_serial, 0);
        DepthProcessorData data;
        data.deviceSerialId = s_serial;
        // Must be the model whose name is s_model, as the warning of the disabled case contains
        // that name.
        data.deviceModel = 1;
        data.width = s_fileWidth;
        data.height = s_fileHeight;
        data.enableGradientCorrection = c.enabled;
        data.calibration.gradientDistortionCorrection1(c.first).gradientDistortionCorrection2(c.second);
        // Starting from the marker value shows that the expected zeros are written by the call and
        // were not there before.
        std::vector<int16_t> first(s_fileEntries, s_fileUntouched);
        std::vector<int16_t> second(s_fileEntries, s_fileUntouched);
        Kestravion::Test::WarningLog log;
        Calc::fillGradientTables(data, first.data(), second.data());
        EXPECT_EQ(first, c.firstTable);
        EXPECT_EQ(second, c.secondTable);
        std::vector<std::string> lines;
        for (const Kestravion::Test::LogEntry& entry : log.entries())
            lines.push_back(entry.level + " " + entry.text);
        // Comparing whole vectors checks the order and number of the lines too: one for a file,
        // one per laser for polynomials.
        EXPECT_EQ(lines, c.log);
    }
}

} // namespace
