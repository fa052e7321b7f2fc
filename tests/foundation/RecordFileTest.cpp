// Tests of the file written in whole records: when its records reach the disk, and what a write that fails at
// any byte leaves in it.
#include "foundation/system/RecordFile.h"

#include "support/FillingDisk.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace Kestravion::Utils {
namespace {

using Test::FillingDisk;
using Test::ScratchDirectory;

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Record k of a case: record bytes of the letter 'a' + k % 26.
std::string recordOf(int k, std::size_t bytes)
{
    return std::string(bytes, static_cast<char>('a' + k % 26));
}

class RecordFileTest : public testing::Test
{
protected:
    ScratchDirectory scratch;
    const std::string path = scratch.file("records");
};

// The buffer goes out every recordsPerFlush records: until then a process that ended would leave nothing of
// them; records larger than the buffer go out at once.
TEST_F(RecordFileTest, RecordsReachTheFileAtEachFlush)
{
    FillingDisk disk;
    RecordFile file(disk.call());
    ASSERT_TRUE(file.open(path, 3));
    std::string expected;
    for (int k = 0; k < 7; ++k) {
        const std::string row = recordOf(k, 10);
        ASSERT_TRUE(file.append(row.data(), row.size()));
        ASSERT_TRUE(file.endRecord());
        expected += row;
        const std::size_t flushed = (static_cast<std::size_t>(k) + 1) / 3 * 3 * 10;
        EXPECT_EQ(contents(path), expected.substr(0, flushed)) << "after record " << k;
        EXPECT_EQ(file.size(), flushed);
    }
    // A record larger than the buffer goes out whole with what waited before it.
    const std::string frame = recordOf(7, 200 * 1024);
    ASSERT_TRUE(file.append(frame.data(), frame.size()));
    expected += frame;
    EXPECT_EQ(contents(path), expected);
    ASSERT_TRUE(file.endRecord());
    ASSERT_TRUE(file.flush());
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(path), expected);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.path(), path);
}

struct FailureCase
{
    const char* name;
    // Bytes of each record, appended in pieces of piece bytes (0: whole), and records per flush.
    std::size_t recordBytes;
    std::size_t piece;
    int recordsPerFlush;
    int records;
    // The disk's room: the bytes a file can take.
    std::uint64_t room;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class WriteFailure : public RecordFileTest, public testing::WithParamInterface<FailureCase>
{};

// Whichever byte the disk fills at, the file is left with the records that reached it whole, the record under
// way and the ones after it are refused, and the close says that some were lost.
TEST_P(WriteFailure, LeavesTheWholeRecordsThatReachedTheFile)
{
    const FailureCase& c = GetParam();
    FillingDisk disk;
    disk.room = c.room;
    RecordFile file(disk.call());
    ASSERT_TRUE(file.open(path, c.recordsPerFlush));
    std::string appended;
    bool refused = false;
    for (int k = 0; k < c.records && !refused; ++k) {
        const std::string record = recordOf(k, c.recordBytes);
        const std::size_t piece = c.piece == 0 ? record.size() : c.piece;
        for (std::size_t at = 0; at < record.size() && !refused; at += piece)
            refused = !file.append(record.data() + at, std::min(piece, record.size() - at));
        refused = refused || !file.endRecord();
        appended += record;
    }
    refused = refused || !file.flush();
    ASSERT_TRUE(refused) << "the disk never filled";
    EXPECT_TRUE(file.failed());
    const int writesAtFailure = disk.writes;
    EXPECT_FALSE(file.append("x", 1));
    EXPECT_FALSE(file.endRecord());
    EXPECT_EQ(disk.writes, writesAtFailure) << "nothing more is written after a failure";

    EXPECT_FALSE(file.complete());
    const std::uint64_t whole = c.room / c.recordBytes * c.recordBytes;
    EXPECT_EQ(file.size(), whole);
    EXPECT_FALSE(file.close());
    EXPECT_EQ(contents(path), appended.substr(0, whole));
}

INSTANTIATE_TEST_SUITE_P(, WriteFailure,
                         testing::Values(
                                 // CSV rows of 40 bytes, flushed 30 at a time (a buffer of 1,200 bytes).
                                 FailureCase{"RowsFullAtTheFirstByte", 40, 0, 30, 100, 0},
                                 FailureCase{"RowsFullAtARowEnd", 40, 0, 30, 100, 1200 + 40 * 7},
                                 FailureCase{"RowsFullMidRow", 40, 0, 30, 100, 1200 + 40 * 7 + 13},
                                 FailureCase{"RowsFullAtAFlush", 40, 0, 30, 100, 2400},
                                 // Frames of 100,000 bytes (larger than the buffer) written whole, and in
                                 // pieces of 30,000 bytes of which some wait in the buffer.
                                 FailureCase{"FramesFullAtAFrameEnd", 100'000, 0, 1, 10, 300'000},
                                 FailureCase{"FramesFullMidFrame", 100'000, 0, 1, 10, 312'345},
                                 FailureCase{"PiecesFullAtAFrameEnd", 100'000, 30'000, 1, 10, 200'000},
                                 FailureCase{"PiecesFullMidFrame", 100'000, 30'000, 1, 10, 250'001}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RecordFileTest, WritesAtAnOffsetWithoutMovingTheEnd)
{
    RecordFile file;
    ASSERT_TRUE(file.open(path, 1));
    ASSERT_TRUE(file.append("0123456789", 10));
    ASSERT_TRUE(file.endRecord());
    ASSERT_TRUE(file.writeAt(2, "AB", 2));
    ASSERT_TRUE(file.append("xy", 2));
    ASSERT_TRUE(file.endRecord());
    ASSERT_TRUE(file.writeAt(12, "!", 1));
    EXPECT_EQ(file.size(), 12u);
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(path), "01AB456789xy!");
}

TEST_F(RecordFileTest, RefusesWhatItCannotOpen)
{
    RecordFile file;
    EXPECT_FALSE(file.open(scratch.file("missing/records"), 1));
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.append("x", 1));
    EXPECT_TRUE(file.close());
    ASSERT_TRUE(file.open(path, 1));
    EXPECT_FALSE(file.open(scratch.file("second"), 1));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("second")));
}

// A device that takes no byte (/dev/full): the row is refused, and the close says that it was lost.
TEST(RecordFile, ADeviceThatRefusesEveryByteIsReported)
{
    RecordFile file;
    ASSERT_TRUE(file.open("/dev/full", 1));
    EXPECT_FALSE(file.append("row\n", 4) && file.endRecord());
    EXPECT_FALSE(file.close());
}

// A file cut back to fewer records, for another file of the same samples: records waiting in the buffer and
// those on the disk alike, as far back as the ends kept reach, with later records after the ones kept.
TEST_F(RecordFileTest, IsCutBackToItsFirstRecordsWithinTheEndsKept)
{
    RecordFile file;
    ASSERT_TRUE(file.open(path, 4));
    std::string expected;
    const int records = static_cast<int>(RecordFile::keptRecordEnds) + 10;
    for (int k = 0; k < records; ++k) {
        const std::string row = recordOf(k, 3 + k % 5);
        ASSERT_TRUE(file.append(row.data(), row.size()) && file.endRecord());
        if (k < records - 12)
            expected += row;
    }
    // Two records wait in the buffer; the ends of the last keptRecordEnds whole ones are known.
    EXPECT_FALSE(file.cutBackTo(9));
    EXPECT_EQ(file.wholeRecords(), static_cast<std::uint64_t>(records));
    EXPECT_TRUE(file.cutBackTo(static_cast<std::uint64_t>(records - 12)));
    EXPECT_EQ(file.wholeRecords(), static_cast<std::uint64_t>(records - 12));
    EXPECT_EQ(contents(path), expected);
    // Asking for more than it holds keeps what it holds.
    EXPECT_FALSE(file.cutBackTo(static_cast<std::uint64_t>(records)));
    const std::string later = recordOf(25, 7);
    ASSERT_TRUE(file.append(later.data(), later.size()) && file.endRecord());
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(path), expected + later);
}

} // namespace
} // namespace Kestravion::Utils
