// The reading of the plug-in scanner's report, whose bytes come from another process: records in form and in
// order are read whatever the reads cut them into, and anything else breaks the report for good.
#include "plugin-framework/scanner/ScannerReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Core {
namespace {

using testing::ElementsAreArray;
using Bytes = std::vector<unsigned char>;

// Joins the records end to end with nothing between them, so a record that was cut short moves
// whatever follows it forward. An empty list gives no bytes.
Bytes concatenated(const std::vector<Bytes>& records)
{
    Bytes bytes;
    for (const Bytes& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// A record of any words, with an identity whose inode is the one given (and every other word 0).
Bytes recordOf(std::uint32_t kind, std::uint32_t first, std::uint32_t second, std::uint64_t inode = 0)
{
    const std::uint32_t values[] = {kind, first, second};
    // The vector starts out zeroed, so the words that are not copied in below stay 0.
    Bytes bytes(ScannerReport::recordSize);
    std::memcpy(bytes.data(), values, sizeof values);
    // The three 32-bit words take 12 bytes and the identity follows them. Its first 64-bit word is
    // stepped over and stays 0, so the inode lands at byte 20 (12 + 8).
    std::memcpy(bytes.data() + sizeof values + sizeof inode, &inode, sizeof inode);
    return bytes;
}

// Turns a record into a short text, so that the table below can state a whole report as a list of
// strings. Of an identity only the inode is shown, and a verdict is shown as its number: opened
// record 0 with inode 7 gives "opened 0 inode 7", and a Loads verdict for it gives "file 0 1".
std::string describe(const ScannerRecord& record)
{
    switch (record.kind) {
    case ScannerRecord::Kind::Hello:
        return "hello";
    case ScannerRecord::Kind::Opened:
        return "opened " + std::to_string(record.index) + " inode " + std::to_string(record.identity.inode);
    case ScannerRecord::Kind::File:
        return "file " + std::to_string(record.index) + " " +
               std::to_string(static_cast<int>(record.verdict));
    // Leaves the switch for the return after it, which also serves a kind outside the enumeration.
    case ScannerRecord::Kind::Broken:
        break;
    }
    return "broken";
}

// Every record the reader gives for the bytes appended in pieces of the size, in order, up to the first
// broken one (a broken report reads as broken for ever); then "-".
std::vector<std::string> readRecords(const Bytes& bytes, std::uint32_t files, std::size_t piece)
{
    // The reader is told how many files the scan was given; an index at or above that number
    // breaks the report.
    ScannerReportReader reader(files);
    std::vector<std::string> records;
    // The piece must not be 0, or the loop would not move on. The last piece is whatever is left:
    // 12 bytes in pieces of 5 are appended as 5, 5 and 2.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.append(bytes.data() + at, std::min(piece, bytes.size() - at));
        // Drained after each append, since one piece may complete several records, or none, in
        // which case next() gives nothing and the loop asks for more bytes.
        while (const std::optional<ScannerRecord> record = reader.next()) {
            records.push_back(describe(*record));
            // A broken reader goes on giving Broken, so without this return the inner loop would
            // not end.
            if (record->kind == ScannerRecord::Kind::Broken) {
                records.push_back("-");
                return records;
            }
        }
    }
    // The mark closes the list on both ways out. A report without a whole record therefore reads
    // as "-" alone, not as an empty list.
    records.push_back("-");
    return records;
}

// Runs each report of the table through readRecords and compares the texts. The order the cases
// pin down is one hello, then for each file in turn an opened record followed by its file record,
// with the indices counting up from 0. A report that merely stops early is not broken: the records
// before the cut are given and the incomplete one is held back.
TEST(ScannerReport, RecordsInFormAndOrderAreReadAndAnythingElseBreaksTheReport)
{
    const Bytes hello = ScannerReport::hello();
    // Inode 7 here and inode 8 for the second file, so that a mix-up of the two identities would
    // show in the described text.
    const Utils::FileIdentity first{.device = 2049, .inode = 7, .size = 4096, .changedSeconds = 1};
    const Bytes opened0 = ScannerReport::openedRecord(0, first);
    const Bytes opened1 = ScannerReport::openedRecord(1, {.inode = 8});
    // The verdicts show up as numbers in the expected texts: Loads is 1, NotLoadable is 2 and
    // Changed is 4. The cases with 0 and 5 lie just outside the range the reader accepts.
    const Bytes loads0 = ScannerReport::fileRecord(0, ScannerVerdict::Loads);
    const Bytes refused1 = ScannerReport::fileRecord(1, ScannerVerdict::NotLoadable);
    const Bytes missing1 = ScannerReport::fileRecord(1, ScannerVerdict::NoEntryPoints);
    // Each case holds its name for the trace, the bytes fed to the reader and the texts expected
    // back, with the closing "-" included.
    const struct
    {
        const char* name;
        Bytes bytes;
        std::vector<std::string> records;
    } cases[] = {
            {"a whole report",
             concatenated({hello, opened0, loads0, opened1, refused1}),
             {"hello", "opened 0 inode 7", "file 0 1", "opened 1 inode 8", "file 1 2", "-"}},
            {"a report cut inside a record",
             concatenated({hello, opened0, loads0, opened1, Bytes(missing1.begin(), missing1.end() - 1)}),
             {"hello", "opened 0 inode 7", "file 0 1", "opened 1 inode 8", "-"}},
            {"a file that could not be opened",
             concatenated({hello, ScannerReport::openedRecord(0, {}),
                           ScannerReport::fileRecord(0, ScannerVerdict::Changed)}),
             {"hello", "opened 0 inode 0", "file 0 4", "-"}},
            {"the hello alone", hello, {"hello", "-"}},
            {"nothing", {}, {"-"}},
            {"a file before the hello", concatenated({opened0, hello}), {"broken", "-"}},
            {"two hellos", concatenated({hello, hello}), {"hello", "broken", "-"}},
            {"a hello of the version before", recordOf(ScannerReport::helloKind, 1, 0), {"broken", "-"}},
            {"a hello with a second value", recordOf(ScannerReport::helloKind, 2, 1), {"broken", "-"}},
            {"a hello with an identity", recordOf(ScannerReport::helloKind, 2, 0, 7), {"broken", "-"}},
            {"a file's record without its opened one",
             concatenated({hello, loads0}),
             {"hello", "broken", "-"}},
            {"an opened record twice",
             concatenated({hello, opened0, opened0}),
             {"hello", "opened 0 inode 7", "broken", "-"}},
            {"an opened record with a second value",
             concatenated({hello, recordOf(ScannerReport::openedKind, 0, 1, 7)}),
             {"hello", "broken", "-"}},
            {"a file's record with an identity",
             concatenated({hello, opened0, recordOf(ScannerReport::fileKind, 0, 1, 7)}),
             {"hello", "opened 0 inode 7", "broken", "-"}},
            {"a file out of turn", concatenated({hello, opened1, missing1}), {"hello", "broken", "-"}},
            {"a file again",
             concatenated({hello, opened0, loads0, opened0, loads0}),
             {"hello", "opened 0 inode 7", "file 0 1", "broken", "-"}},
            {"a file beyond the list",
             concatenated({hello, opened0, loads0, opened1, refused1, ScannerReport::openedRecord(2, first)}),
             {"hello", "opened 0 inode 7", "file 0 1", "opened 1 inode 8", "file 1 2", "broken", "-"}},
            {"verdict 0",
             concatenated({hello, opened0, recordOf(ScannerReport::fileKind, 0, 0)}),
             {"hello", "opened 0 inode 7", "broken", "-"}},
            {"verdict 5",
             concatenated({hello, opened0, recordOf(ScannerReport::fileKind, 0, 5)}),
             {"hello", "opened 0 inode 7", "broken", "-"}},
            {"a record of another kind",
             concatenated({hello, recordOf(0x2A2A2A2A, 0, 1)}),
             {"hello", "broken", "-"}},
            {"text", Bytes(ScannerReport::recordSize, static_cast<unsigned char>('S')), {"broken", "-"}},
    };
    for (const auto& c : cases) {
        // However the reads cut the bytes.
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{5}, ScannerReport::recordSize, std::size_t{4096}}) {
            // Names the case and the piece size in a failure, since the same expectation is
            // checked for four sizes.
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            // The reader is set up for two files, so indices 0 and 1 are in range and the opened
            // record for index 2 is the one beyond the list.
            EXPECT_THAT(readRecords(c.bytes, 2, piece), ElementsAreArray(c.records));
        }
    }
}

// Breaks a report after a good hello and then appends a record that would have been right in that
// place, to show that the reader does not recover.
TEST(ScannerReport, ABrokenReportStaysBrokenAndKeepsNoBytes)
{
    ScannerReportReader reader(2);
    const Bytes hello = ScannerReport::hello();
    reader.append(hello.data(), hello.size());
    // A whole record has just been appended, so next() must hold a value here; the arrow on an
    // empty optional would be undefined.
    ASSERT_EQ(reader.next()->kind, ScannerRecord::Kind::Hello);
    // Index 1 while file 0 is still due, which is out of turn.
    const Bytes wrong = ScannerReport::openedRecord(1, {.inode = 7});
    reader.append(wrong.data(), wrong.size());
    ASSERT_EQ(reader.next()->kind, ScannerRecord::Kind::Broken);
    // This is the record that was due after the hello. It comes too late: the reader has already
    // broken.
    const Bytes right = ScannerReport::openedRecord(0, {.inode = 7});
    reader.append(right.data(), right.size());
    EXPECT_EQ(reader.next()->kind, ScannerRecord::Kind::Broken);
    EXPECT_EQ(reader.next()->kind, ScannerRecord::Kind::Broken);
    // No file's record was accepted, so the next file due is still the first. A broken record must
    // not move the count on.
    EXPECT_EQ(reader.nextIndex(), 0u);
}

} // namespace
} // namespace Kestravion::Core
