// Tests of the WAV file writer: header fields, status codes, and what sox and Python's wave module read.
#include "foundation/serialisation/WaveWriter.h"

#include "support/FileBytes.h"
#include "support/FillingDisk.h"
#include "support/InstalledProgram.h"
#include "support/ScratchDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Kestravion::Test::Bytes;
using Kestravion::Test::le16;
using Kestravion::Test::le32;
using Kestravion::Test::readFileBytes;

std::string tag(const Bytes& bytes, std::size_t offset)
{
    return std::string(bytes.begin() + static_cast<long>(offset),
                       bytes.begin() + static_cast<long>(offset) + 4);
}

// Standard output and exit status of a shell command.
struct CommandResult
{
    // The status as pclose() gives it, which is 0 only when the command exited with 0; it stays -1
    // when the command could not be started.
    int status;
    std::string output;
};

// Only standard output is collected, so callers that want error text add 2>&1 to the command. The
// pipe is read to its end before pclose(), which waits for the command.
CommandResult run(const std::string& command)
{
    CommandResult result{-1, {}};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        result.output += buffer;
    result.status = pclose(pipe);
    return result;
}

using Kestravion::Test::installed;

// gtest builds a new fixture for each test, so each has its own scratch directory and file names
// can repeat between tests.
class WaveWriterFile : public testing::Test
{
protected:
    std::string path(const char* name = "audio.wav") const { return m_scratch.file(name); }

    // Writes count bytes 0, 1, 2, ... to an open writer.
    static void writeRamp(WaveWriter& writer, int count)
    {
        // The values wrap at 256: byte 599 holds 599 - 512 = 87. The fatal assertion below
        // requires a helper that returns void, and it leaves only the helper, not the calling
        // test.
        Bytes samples(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            samples[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        ASSERT_EQ(writer.write(samples.data(), count), WaveWriter::NoError);
    }

private:
    Kestravion::Test::ScratchDirectory m_scratch;
};

TEST_F(WaveWriterFile, EmptyRecordingIsAFortyFourByteHeaderWithTheDefaults)
{
    WaveWriter writer;
    EXPECT_FALSE(writer.isOpen());
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    EXPECT_TRUE(writer.isOpen());
    ASSERT_EQ(writer.close(), WaveWriter::NoError);
    EXPECT_FALSE(writer.isOpen());

    const Bytes file = readFileBytes(path());
    ASSERT_EQ(file.size(), 44u);
    EXPECT_EQ(tag(file, 0), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes: 44 - 8 = 36.
    EXPECT_EQ(le32(file, 4), 36u);
    EXPECT_EQ(tag(file, 8), "WAVE");
    EXPECT_EQ(tag(file, 12), "fmt ");
    EXPECT_EQ(le32(file, 16), 16u);
    EXPECT_EQ(le16(file, 20), 1); // PCM
    EXPECT_EQ(le16(file, 22), 2);
    EXPECT_EQ(le32(file, 24), 48000u);
    // 48000 frames of 2 channels with 2 bytes each: 48000 * 4 = 192000. The 4 is the block align
    // that follows.
    EXPECT_EQ(le32(file, 28), 192000u);
    EXPECT_EQ(le16(file, 32), 4);
    EXPECT_EQ(le16(file, 34), 16);
    EXPECT_EQ(tag(file, 36), "data");
    EXPECT_EQ(le32(file, 40), 0u);
}

TEST_F(WaveWriterFile, SizesCountTheSamplesWrittenInOrder)
{
    WaveWriter writer;
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    writeRamp(writer, 600);
    writeRamp(writer, 400);
    // A null pointer is accepted when the length is 0, and it must not change the sizes.
    EXPECT_EQ(writer.write(nullptr, 0), WaveWriter::NoError);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);

    const Bytes file = readFileBytes(path());
    ASSERT_EQ(file.size(), 1044u);
    // The data is 600 + 400 = 1000 bytes, and the 36 header bytes the RIFF size counts make 1036.
    EXPECT_EQ(le32(file, 4), 1036u);
    EXPECT_EQ(le32(file, 40), 1000u);
    EXPECT_EQ(file[44], 0);
    // The last byte of the first ramp is 87 and the next byte is 0 again, so the second block
    // follows the first without a gap or an overlap.
    EXPECT_EQ(file[44 + 599], static_cast<unsigned char>(599));
    EXPECT_EQ(file[44 + 600], 0);
    EXPECT_EQ(file[44 + 999], static_cast<unsigned char>(399));
}

// RIFF chunks have even lengths: odd data gets a pad byte, counted by the RIFF size but not the data size.
TEST_F(WaveWriterFile, OddDataIsFollowedByAPadByte)
{
    WaveWriter writer;
    writer.setNumChannels(1);
    writer.setBitsPerChannel(8);
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    writeRamp(writer, 1001);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);

    const Bytes file = readFileBytes(path());
    ASSERT_EQ(file.size(), 44u + 1001u + 1u);
    EXPECT_EQ(le32(file, 40), 1001u);
    // 1046 - 8 = 1038, which is 36 + 1001 + 1: the pad byte is included here and left out of the
    // data size.
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    // The last sample is 1000 - 768 = 232, so a 0 at the end can only be the pad byte.
    EXPECT_EQ(file.back(), 0);
}

// One format and the two values derived from it. A sample takes whole bytes, rounded up, so 12
// bits take 2; blockAlign is channels times that, and byteRate is rate times blockAlign.
struct WaveFormatCase
{
    int channels;
    int rate;
    int bits;
    std::uint32_t byteRate;
    std::uint16_t blockAlign;
};

// gtest finds this by argument type, so it must stay in the namespace of the struct; without it a
// failure would show the parameter as raw bytes.
void PrintTo(const WaveFormatCase& c, std::ostream* out)
{
    *out << c.channels << " ch " << c.rate << " Hz " << c.bits << " bit -> " << c.byteRate << " B/s, align "
         << c.blockAlign;
}

class WaveFormat : public WaveWriterFile, public testing::WithParamInterface<WaveFormatCase>
{};

TEST_P(WaveFormat, HeaderCarriesTheDerivedRates)
{
    const WaveFormatCase& c = GetParam();
    WaveWriter writer;
    writer.setNumChannels(c.channels);
    writer.setSamplingRate(c.rate);
    writer.setBitsPerChannel(c.bits);
    EXPECT_EQ(writer.getNumChannels(), c.channels);
    EXPECT_EQ(writer.getSamplingRate(), c.rate);
    EXPECT_EQ(writer.getBitsPerChannel(), c.bits);
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);

    const Bytes file = readFileBytes(path());
    EXPECT_EQ(le16(file, 22), c.channels);
    EXPECT_EQ(le32(file, 24), static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(le32(file, 28), c.byteRate);
    EXPECT_EQ(le16(file, 32), c.blockAlign);
    // The field keeps the bits as they were set, so 12 stays 12 although each sample takes up 16.
    EXPECT_EQ(le16(file, 34), c.bits);
}

// For example, 2 channels of 24 bits take 2 * 3 = 6 bytes a frame, and 48000 * 6 = 288000 bytes a
// second. The 12-bit case catches a division that rounds down: it would give 1 byte and 8000.
INSTANTIATE_TEST_SUITE_P(Formats, WaveFormat,
                         testing::Values(WaveFormatCase{1, 16000, 16, 32000, 2},
                                         WaveFormatCase{2, 48000, 24, 288000, 6},
                                         WaveFormatCase{1, 8000, 12, 16000, 2},
                                         WaveFormatCase{2, 44100, 8, 88200, 2},
                                         WaveFormatCase{6, 96000, 32, 2304000, 24}));

TEST_F(WaveWriterFile, FormatChangedWhileOpenReachesTheFileAtClose)
{
    WaveWriter writer;
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    // The header written by open() already has the defaults, so close() must write the whole
    // format again and not just the sizes: 16000 * 1 * 2 = 32000 bytes a second.
    writer.setNumChannels(1);
    writer.setSamplingRate(16000);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);
    const Bytes file = readFileBytes(path());
    EXPECT_EQ(le16(file, 22), 1);
    EXPECT_EQ(le32(file, 24), 16000u);
    EXPECT_EQ(le32(file, 28), 32000u);
    EXPECT_EQ(le16(file, 32), 2);
}

TEST_F(WaveWriterFile, SecondOpenIsRefusedAndLeavesTheFirstFileAlone)
{
    WaveWriter writer;
    ASSERT_EQ(writer.open(path("first.wav").c_str()), WaveWriter::NoError);
    writeRamp(writer, 10);
    EXPECT_EQ(writer.open(path("second.wav").c_str()), WaveWriter::AlreadyOpen);
    // The writer must still be attached to the first file after the refusal: 10 + 10 = 20 data
    // bytes end up there.
    writeRamp(writer, 10);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);

    EXPECT_EQ(le32(readFileBytes(path("first.wav")), 40), 20u);
    // The refusal has to come before the second file is created, not after.
    EXPECT_FALSE(std::ifstream(path("second.wav")).good());
}

TEST_F(WaveWriterFile, ReopenedWriterCountsOnlyTheNewFile)
{
    WaveWriter writer;
    ASSERT_EQ(writer.open(path("first.wav").c_str()), WaveWriter::NoError);
    writeRamp(writer, 100);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);
    ASSERT_EQ(writer.open(path("second.wav").c_str()), WaveWriter::NoError);
    writeRamp(writer, 30);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);

    const Bytes second = readFileBytes(path("second.wav"));
    // 44 + 30 = 74. A count carried over from the first file would give a data size of 130 instead
    // of 30.
    EXPECT_EQ(second.size(), 74u);
    EXPECT_EQ(le32(second, 4), 66u);
    EXPECT_EQ(le32(second, 40), 30u);
}

TEST_F(WaveWriterFile, WriteWithoutAnOpenFileDoesNothing)
{
    WaveWriter writer;
    const unsigned char samples[4] = {1, 2, 3, 4};
    // Reported as success although nothing is stored; the 4 bytes must not turn up in the size of
    // the file opened next.
    EXPECT_EQ(writer.write(samples, 4), WaveWriter::NoError);
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);
    EXPECT_EQ(le32(readFileBytes(path()), 40), 0u);
    // After close() the same holds: the finished file must not grow.
    EXPECT_EQ(writer.write(samples, 4), WaveWriter::NoError);
    EXPECT_EQ(readFileBytes(path()).size(), 44u);
}

TEST_F(WaveWriterFile, NegativeLengthIsRefused)
{
    WaveWriter writer;
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    const unsigned char samples[4] = {1, 2, 3, 4};
    // Refused before the length is used as a size; converted to an unsigned type, -4 would become
    // a huge count.
    EXPECT_EQ(writer.write(samples, -4), WaveWriter::CannotWrite);
    ASSERT_EQ(writer.close(), WaveWriter::NoError);
    EXPECT_EQ(readFileBytes(path()).size(), 44u);
}

TEST_F(WaveWriterFile, DestructorFinishesAnOpenFile)
{
    {
        // The scope ends with the file still open, so the destructor alone has to put the sizes in
        // the header: 44 + 8 = 52 bytes.
        WaveWriter writer;
        ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
        writeRamp(writer, 8);
    }
    const Bytes file = readFileBytes(path());
    ASSERT_EQ(file.size(), 52u);
    EXPECT_EQ(le32(file, 40), 8u);
}

TEST(WaveWriter, FileThatCannotBeCreatedIsReported)
{
    WaveWriter writer;
    EXPECT_EQ(writer.open("/nonexistent-directory/audio.wav"), WaveWriter::CannotOpen);
    EXPECT_FALSE(writer.isOpen());
}

// /dev/full refuses every byte: the header at open, the samples, and the final header.
TEST(WaveWriter, FailedWritesAndAFailedFinalHeaderAreReported)
{
    WaveWriter writer;
    // The file was opened but its header was not taken, so the status is CannotWrite, not
    // CannotOpen, and the writer counts as open.
    EXPECT_EQ(writer.open("/dev/full"), WaveWriter::CannotWrite);
    ASSERT_TRUE(writer.isOpen());
    const Bytes block(1 << 20, 0x55);
    EXPECT_EQ(writer.write(block.data(), static_cast<int>(block.size())), WaveWriter::CannotWrite);
    // A final header that cannot be written is told as CannotSeek and leaves the writer open. That
    // differs from a failing close, after which FailedClose expects the writer to be closed.
    EXPECT_EQ(writer.close(), WaveWriter::CannotSeek);
    EXPECT_TRUE(writer.isOpen());
}

struct FullDiskCase
{
    const char* name;
    // Blocks of blockBytes written, and the bytes the disk takes (the header's 44 among them).
    int blocks;
    int blockBytes;
    std::uint64_t room;
    // What the file then holds: the data bytes the header gives, and whether the first failed write is the
    // open's.
    std::uint32_t data;
    bool openFails;
};

void PrintTo(const FullDiskCase& c, std::ostream* out)
{
    *out << c.name;
}

class FullDisk : public WaveWriterFile, public testing::WithParamInterface<FullDiskCase>
{};

// Whichever byte the disk fills at, the file keeps the blocks that reached it whole and its header gives
// their size: never a byte more than the file holds, and the header itself whole.
TEST_P(FullDisk, TheHeaderGivesTheBlocksThatReachedTheFile)
{
    // The room is set before open(), because the header uses up the first 44 bytes of it. The disk
    // is declared before the writer and so outlives it, destructor included.
    const FullDiskCase& c = GetParam();
    Kestravion::Test::FillingDisk disk;
    disk.room = c.room;
    WaveWriter writer(disk.call());
    ASSERT_EQ(writer.open(path().c_str()), c.openFails ? WaveWriter::CannotWrite : WaveWriter::NoError);
    int refused = 0;
    for (int k = 0; k < c.blocks; ++k) {
        // Block k is filled with k + 1, so each byte of the file tells which block it came from.
        const Bytes block(static_cast<std::size_t>(c.blockBytes), static_cast<unsigned char>(k + 1));
        refused += writer.write(block.data(), c.blockBytes) == WaveWriter::CannotWrite ? 1 : 0;
    }
    // Guards the case itself: with enough room for all blocks nothing would be refused, and the
    // checks below would prove little.
    EXPECT_GT(refused, 0);
    // The final header is written in place, where the disk has the room (the seam fills the appends only).
    ASSERT_EQ(writer.close(), WaveWriter::NoError);
    const Bytes file = readFileBytes(path());
    // A block that was cut off must leave no trace. In FullMidBlock 428 bytes of the third block
    // fit, yet the file must end at 44 + 19200 = 19244.
    ASSERT_EQ(file.size(), 44u + c.data);
    EXPECT_EQ(tag(file, 0), "RIFF");
    EXPECT_EQ(le32(file, 4), 36u + c.data);
    EXPECT_EQ(le32(file, 40), c.data);
    // Byte i belongs to block i / 9600, so byte 9599 must be 1 and byte 9600 must be 2. The
    // assertion is fatal so that one shift does not report thousands of bytes.
    for (std::uint32_t i = 0; i < c.data; ++i)
        ASSERT_EQ(file[44 + i], static_cast<unsigned char>(i / static_cast<std::uint32_t>(c.blockBytes) + 1))
                << "data byte " << i;
}

// The rooms stop the disk inside the header, right after it, at the end of the second block (44 +
// 19200) and 428 bytes into the third. The names become parts of test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
        , FullDisk,
        testing::Values(FullDiskCase{"FullInTheHeader", 3, 9600, 20, 0, true},
                        FullDiskCase{"FullAfterTheHeader", 3, 9600, 44, 0, false},
                        FullDiskCase{"FullAtABlockEnd", 5, 9600, 44 + 2 * 9600, 2 * 9600, false},
                        FullDiskCase{"FullMidBlock", 5, 9600, 44 + 2 * 9600 + 428, 2 * 9600, false}),
        [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// One combination of write and close outcomes: status is what close() must return, and data the
// number of sample bytes the file must then hold.
struct FailedCloseCase
{
    const char* name;
    // The bytes the disk takes (the header's 44 among them), and whether the close itself fails.
    std::uint64_t room;
    bool closeFails;
    int status;
    std::uint32_t data;
};

void PrintTo(const FailedCloseCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedClose : public WaveWriterFile, public testing::WithParamInterface<FailedCloseCase>
{};

// The close tells its own failure, whatever the writes did before it (a failed write told its own); the
// header is written before the close all the same, and the writer is closed after it.
TEST_P(FailedClose, IsToldWhateverTheWritesDid)
{
    const FailedCloseCase& c = GetParam();
    Kestravion::Test::FillingDisk disk;
    disk.room = c.room;
    disk.closeFails = c.closeFails;
    WaveWriter writer(disk.call(), disk.closeCall());
    ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
    const Bytes block(9600, 7);
    const int first = writer.write(block.data(), 9600);
    const int second = writer.write(block.data(), 9600);
    EXPECT_EQ(first, WaveWriter::NoError);
    // Less data than two blocks means that the disk filled during the second write, so that write
    // must have been refused.
    EXPECT_EQ(second, c.data < 2 * 9600 ? WaveWriter::CannotWrite : WaveWriter::NoError);
    EXPECT_EQ(writer.close(), c.status);
    // Holds for a failed close too: the writer gives the file up either way.
    EXPECT_FALSE(writer.isOpen());
    const Bytes file = readFileBytes(path());
    ASSERT_EQ(file.size(), 44u + c.data);
    EXPECT_EQ(le32(file, 4), 36u + c.data);
    EXPECT_EQ(le32(file, 40), c.data);
}

// In the failing cases the room is 44 + 9600 + 100 = 9744: the header and the first block fit, the
// second gets 100 of its 9600 bytes and is refused, and 9600 data bytes remain. Both outcomes of
// the close are paired with both outcomes of the writes, so neither can hide the other.
INSTANTIATE_TEST_SUITE_P(
        , FailedClose,
        testing::Values(
                FailedCloseCase{"GoodWritesGoodClose", 1'000'000, false, WaveWriter::NoError, 2 * 9600},
                FailedCloseCase{"GoodWritesFailedClose", 1'000'000, true, WaveWriter::CannotClose, 2 * 9600},
                FailedCloseCase{"FailedWriteGoodClose", 44 + 9600 + 100, false, WaveWriter::NoError, 9600},
                FailedCloseCase{"FailedWriteFailedClose", 44 + 9600 + 100, true, WaveWriter::CannotClose,
                                9600}),
        [](const testing::TestParamInfo<FailedCloseCase>& info) { return std::string(info.param.name); });

// The data size is a 32-bit field. Four GiB go to /dev/null from untouched, never-committed pages.
TEST(WaveWriter, DataBeyondWhatTheHeaderCanCountIsRefused)
{
    // 2^30 fits the int length that write() takes, while 2^31 would not, so the limit is reached
    // in several writes.
    constexpr std::size_t gibibyte = std::size_t{1} << 30;
    void* block = mmap(nullptr, gibibyte, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(block, MAP_FAILED);

    WaveWriter writer;
    ASSERT_EQ(writer.open("/dev/null"), WaveWriter::NoError);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(writer.write(block, static_cast<int>(gibibyte)), WaveWriter::NoError);
    // A fourth GiB would bring the data to 2^32 bytes, one more than a 32-bit field can hold.
    EXPECT_EQ(writer.write(block, static_cast<int>(gibibyte)), WaveWriter::CannotWrite);
    // The RIFF size, 36 bytes more than the data (and the pad byte of odd data), must still fit.
    const int largestRest = static_cast<int>(gibibyte - 38);
    // Three GiB plus 2^30 - 37 make 2^32 - 37 bytes, an odd number. With 36 and the pad byte the
    // RIFF size would be exactly 2^32, which no longer fits.
    EXPECT_EQ(writer.write(block, largestRest + 1), WaveWriter::CannotWrite);
    // One byte less gives 2^32 - 38 bytes of data and a RIFF size of 2^32 - 2, which fits. It also
    // shows that the refused writes before it were not counted.
    EXPECT_EQ(writer.write(block, largestRest), WaveWriter::NoError);
    EXPECT_EQ(writer.write(block, 1), WaveWriter::CannotWrite);
    // Refused writes do not spoil the file: the final header still goes out and the close
    // succeeds.
    EXPECT_EQ(writer.close(), WaveWriter::NoError);
    munmap(block, gibibyte);
}

// Ties the numeric codes to their texts; values on either side of the known range, 6 and -1, get
// the fallback text.
TEST(WaveWriter, StatusTexts)
{
    const std::vector<std::pair<int, std::string>> texts = {
            {0, "no error"},         {1, "file already open"},
            {2, "cannot open file"}, {3, "cannot write to file"},
            {4, "cannot seek file"}, {5, "cannot close file"},
            {6, "unknown error"},    {-1, "unknown error"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(WaveWriter::errorString(code), text) << "code " << code;
}

// What independent readers make of the files: rate, channels and frame count (data size / block align).
struct ReaderCase
{
    int channels;
    int rate;
    int bits;
    int bytes;
    // Frames are whole sample groups: 1998 bytes of 2 channels with 3 bytes each give 1998 / 6 =
    // 333.
    int frames;
};

void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.channels << " ch " << c.rate << " Hz " << c.bits << " bit, " << c.bytes << " bytes -> "
         << c.frames << " frames";
}

class WaveReaders : public WaveWriterFile, public testing::WithParamInterface<ReaderCase>
{
protected:
    // Writes the file before each test body; a fatal failure here makes gtest skip the body, so
    // the readers never see a half-made file.
    void SetUp() override
    {
        const ReaderCase& c = GetParam();
        WaveWriter writer;
        writer.setNumChannels(c.channels);
        writer.setSamplingRate(c.rate);
        writer.setBitsPerChannel(c.bits);
        ASSERT_EQ(writer.open(path().c_str()), WaveWriter::NoError);
        writeRamp(writer, c.bytes);
        ASSERT_EQ(writer.close(), WaveWriter::NoError);
    }
};

TEST_P(WaveReaders, SoxReadsTheFormatAndLength)
{
    if (!installed("soxi"))
        GTEST_SKIP() << "soxi is not installed (package sox)";
    const ReaderCase& c = GetParam();
    // The && chain fixes the order of the answers, one a line: rate, channels, samples per
    // channel, bits. It stops at the first soxi that fails, which then shows in the status.
    const CommandResult result = run("soxi -r '" + path() + "' && soxi -c '" + path() + "' && soxi -s '" +
                                     path() + "' && soxi -b '" + path() + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, std::to_string(c.rate) + "\n" + std::to_string(c.channels) + "\n" +
                                     std::to_string(c.frames) + "\n" + std::to_string(c.bits) + "\n");

    // Decodes all samples to nowhere. The stat effect and the warnings go to standard error, hence
    // 2>&1; a warning fails the test even when sox exits with 0, as it does for many
    // inconsistencies in a header.
    const CommandResult decode = run("sox '" + path() + "' -n stat 2>&1");
    EXPECT_EQ(decode.status, 0) << decode.output;
    EXPECT_THAT(decode.output, testing::Not(testing::HasSubstr("WARN"))) << decode.output;
}

TEST_P(WaveReaders, PythonWaveReadsTheFormatAndLength)
{
    if (!installed("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const ReaderCase& c = GetParam();
    // The path is passed as an argument, not pasted into the Python code, and 2>&1 puts a
    // traceback into the failure message.
    const CommandResult result =
            run("python3 -c 'import sys, wave\n"
                "w = wave.open(sys.argv[1], \"rb\")\n"
                "print(w.getframerate(), w.getnchannels(), w.getnframes(), w.getsampwidth(), "
                "len(w.readframes(w.getnframes())))' '" +
                path() + "' 2>&1");
    ASSERT_EQ(result.status, 0) << result.output;
    // Python reports the sample width in bytes, rounded up from bits: (24 + 7) / 8 = 3 and (8 + 7)
    // / 8 = 1.
    const int width = (c.bits + 7) / 8;
    // The last number is the count of bytes actually read, which proves that the announced frames
    // are there: 333 * 2 * 3 = 1998.
    EXPECT_EQ(result.output, std::to_string(c.rate) + " " + std::to_string(c.channels) + " " +
                                     std::to_string(c.frames) + " " + std::to_string(width) + " " +
                                     std::to_string(c.frames * c.channels * width) + "\n");
}

// The 1001-byte case has a pad byte that readers must not take for a frame, and the last case is a
// header without samples, which must still be a readable file of 0 frames.
INSTANTIATE_TEST_SUITE_P(Files, WaveReaders,
                         testing::Values(ReaderCase{1, 16000, 16, 4000, 2000},
                                         ReaderCase{2, 48000, 16, 4000, 1000},
                                         ReaderCase{1, 8000, 8, 1001, 1001},
                                         ReaderCase{2, 44100, 24, 1998, 333},
                                         ReaderCase{2, 22050, 16, 0, 0}));

} // namespace
} // namespace Kestravion::Utils
