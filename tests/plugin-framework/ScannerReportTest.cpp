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

Bytes concatenated(const std::vector<Bytes>& records)
{
    Bytes bytes;
    for (const Bytes& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

Bytes recordOf(std::uint32_t kind, std::uint32_t first, std::uint32_t second)
{
    const std::uint32_t values[] = {kind, first, second};
    Bytes bytes(sizeof values);
    std::memcpy(bytes.data(), values, sizeof values);
    return bytes;
}

std::string describe(const ScannerRecord& record)
{
    switch (record.kind) {
    case ScannerRecord::Kind::Hello:
        return "hello";
    case ScannerRecord::Kind::File:
        return "file " + std::to_string(record.index) + " " +
               std::to_string(static_cast<int>(record.verdict));
    case ScannerRecord::Kind::Broken:
        break;
    }
    return "broken";
}

// Every record the reader gives for the bytes appended in pieces of the size, in order, up to the first
// broken one (a broken report reads as broken for ever); then "-".
std::vector<std::string> readRecords(const Bytes& bytes, std::uint32_t files, std::size_t piece)
{
    ScannerReportReader reader(files);
    std::vector<std::string> records;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.append(bytes.data() + at, std::min(piece, bytes.size() - at));
        while (const std::optional<ScannerRecord> record = reader.next()) {
            records.push_back(describe(*record));
            if (record->kind == ScannerRecord::Kind::Broken) {
                records.push_back("-");
                return records;
            }
        }
    }
    records.push_back("-");
    return records;
}

TEST(ScannerReport, RecordsInFormAndOrderAreReadAndAnythingElseBreaksTheReport)
{
    const Bytes hello = ScannerReport::hello();
    const Bytes loads0 = ScannerReport::fileRecord(0, ScannerVerdict::Loads);
    const Bytes refused1 = ScannerReport::fileRecord(1, ScannerVerdict::NotLoadable);
    const Bytes missing1 = ScannerReport::fileRecord(1, ScannerVerdict::NoEntryPoints);
    const struct
    {
        const char* name;
        Bytes bytes;
        std::vector<std::string> records;
    } cases[] = {
            {"a whole report",
             concatenated({hello, loads0, refused1}),
             {"hello", "file 0 1", "file 1 2", "-"}},
            {"a report cut inside a record",
             concatenated({hello, loads0, Bytes(missing1.begin(), missing1.end() - 1)}),
             {"hello", "file 0 1", "-"}},
            {"the hello alone", hello, {"hello", "-"}},
            {"nothing", {}, {"-"}},
            {"a file before the hello", concatenated({loads0, hello}), {"broken", "-"}},
            {"two hellos", concatenated({hello, hello}), {"hello", "broken", "-"}},
            {"a hello of another version", recordOf(ScannerReport::helloKind, 2, 0), {"broken", "-"}},
            {"a hello with a second value", recordOf(ScannerReport::helloKind, 1, 1), {"broken", "-"}},
            {"a file out of turn", concatenated({hello, missing1}), {"hello", "broken", "-"}},
            {"a file again", concatenated({hello, loads0, loads0}), {"hello", "file 0 1", "broken", "-"}},
            {"a file beyond the list",
             concatenated({hello, loads0, refused1, ScannerReport::fileRecord(2, ScannerVerdict::Loads)}),
             {"hello", "file 0 1", "file 1 2", "broken", "-"}},
            {"verdict 0",
             concatenated({hello, recordOf(ScannerReport::fileKind, 0, 0)}),
             {"hello", "broken", "-"}},
            {"verdict 4",
             concatenated({hello, recordOf(ScannerReport::fileKind, 0, 4)}),
             {"hello", "broken", "-"}},
            {"a record of another kind",
             concatenated({hello, recordOf(0x2A2A2A2A, 0, 1)}),
             {"hello", "broken", "-"}},
            {"text", Bytes{'S', 'e', 'g', 'm', 'e', 'n', 't', 'a', 't', 'i', 'o', 'n', ' '}, {"broken", "-"}},
    };
    for (const auto& c : cases) {
        // However the reads cut the bytes.
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{5}, ScannerReport::recordSize, std::size_t{4096}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            EXPECT_THAT(readRecords(c.bytes, 2, piece), ElementsAreArray(c.records));
        }
    }
}

TEST(ScannerReport, ABrokenReportStaysBrokenAndKeepsNoBytes)
{
    ScannerReportReader reader(2);
    const Bytes hello = ScannerReport::hello();
    reader.append(hello.data(), hello.size());
    ASSERT_EQ(reader.next()->kind, ScannerRecord::Kind::Hello);
    const Bytes wrong = ScannerReport::fileRecord(1, ScannerVerdict::Loads);
    reader.append(wrong.data(), wrong.size());
    ASSERT_EQ(reader.next()->kind, ScannerRecord::Kind::Broken);
    const Bytes right = ScannerReport::fileRecord(0, ScannerVerdict::Loads);
    reader.append(right.data(), right.size());
    EXPECT_EQ(reader.next()->kind, ScannerRecord::Kind::Broken);
    EXPECT_EQ(reader.next()->kind, ScannerRecord::Kind::Broken);
    EXPECT_EQ(reader.nextIndex(), 0u);
}

} // namespace
} // namespace Kestravion::Core
