// Tests of the diagnostic section payload and of the working record of overheating counts.
#include "rom/records/Diagnostic.h"
#include "RomTestSupport.h"
#include "rom/records/DiagnosticData.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace Kestravion::ROM {
namespace {

using Kestravion::Test::LogEntry;
using Kestravion::Test::WarningLog;
using Test::hexBytes;
using testing::ElementsAre;
using testing::Field;

// Parses with section uid 3 and no factory, so these tests depend only on the payload bytes.
std::unique_ptr<Diagnostic> readDiagnostic(const std::vector<uint8_t>& payload)
{
    return Diagnostic::deserialize(payload, 3, nullptr, nullptr);
}

TEST(DiagnosticTest, CountersAreWrittenAndReadBack)
{
    const Diagnostic diagnostic(OverheatingDiagnosticData(5, 7), OBJECT_SOURCE_USER);
    // Type 0x20, version 1, then a big-endian total length that counts its own 6-byte header: 6 +
    // 2 counter bytes = 8. The soft count comes before the hard one.
    EXPECT_EQ(diagnostic.serialize(), hexBytes("20 01 00 00 00 08 05 07"));
    const auto parsed = readDiagnostic(diagnostic.serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getOverheatingDiagnosticData(), OverheatingDiagnosticData(5, 7));
    // The source is not part of the payload: an object written as USER comes back as DEVICE,
    // because its data was read from a block.
    EXPECT_EQ(parsed->getOverheatingDiagnosticSource(), OBJECT_SOURCE_DEVICE);
}

TEST(DiagnosticTest, DefaultWritesNothingAndReadsAsTheFactoryObject)
{
    EXPECT_TRUE(Diagnostic().serialize().empty());
    const auto parsed = Diagnostic::deserialize(
            {}, 3,
            [](void*, ContainerSectionType, uint16_t) -> std::unique_ptr<Object> {
                // Values and source differ from those of a default object, so the checks below can
                // tell that this very object was kept. With an empty payload there is no block to
                // overwrite the counts or turn the source into DEVICE.
                return std::make_unique<Diagnostic>(OverheatingDiagnosticData(1, 2), OBJECT_SOURCE_USER);
            },
            nullptr);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getOverheatingDiagnosticData(), OverheatingDiagnosticData(1, 2));
    EXPECT_EQ(parsed->getOverheatingDiagnosticSource(), OBJECT_SOURCE_USER);
}

TEST(DiagnosticTest, LaterBlockWinsAndBadBlocksAreSkipped)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    // Five blocks, each correctly framed: counts 1, 2; counts 3, 4; an unexpected type 0x21
    // without data; type 0x20 in version 2; and version 1 with total length 7, which leaves one
    // data byte where two counters are needed. The last three each cost a warning but neither end
    // the parse nor disturb the 3, 4 already read.
    const auto parsed =
            readDiagnostic(hexBytes("20 01 00 00 00 08 01 02  20 01 00 00 00 08 03 04  21 01 00 00 00 06 "
                                    "20 02 00 00 00 08 09 09  20 01 00 00 00 07 09"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getOverheatingDiagnosticData(), OverheatingDiagnosticData(3, 4));
    // ElementsAre fixes both order and number, so the two good blocks must log no warning. The 33
    // is the block type 0x21 in decimal.
    EXPECT_THAT(log.warnings(), ElementsAre("Failed to deserialize data for 33",
                                            "Failed to deserialized OverheatingDiagnosticData",
                                            "Failed to deserialized OverheatingDiagnosticData"));
}

TEST(DiagnosticTest, TextForm)
{
    std::ostringstream text;
    text << Diagnostic(OverheatingDiagnosticData(5, 7), OBJECT_SOURCE_DEVICE);
    EXPECT_EQ(text.str(), "Diagnostic\nOverheatingDiagnosticData: 5, 7 (OBJECT_SOURCE_DEVICE)\n");
}

TEST(DiagnosticDataTest, CountersSaturateAt255)
{
    // One counter starts a step below the limit and the other on it. Construction with given
    // counts does not count as a change.
    DiagnosticData data(254, 255, DiagnosticData::DIAGNOSTIC_DATA_VALID);
    EXPECT_FALSE(data.changedSinceLastRead());
    // At 255 the increment neither wraps to 0 nor marks the data as changed, since the stored
    // value stays the same.
    data.incHardOverheatingCount();
    EXPECT_EQ(data.getHardOverheatingCount(), 255);
    EXPECT_FALSE(data.changedSinceLastRead());
    // The first step takes 254 to 255 and sets the changed flag; the second is absorbed by the
    // limit and must not clear it.
    data.incSoftOverheatingCount().incSoftOverheatingCount();
    EXPECT_EQ(data.getSoftOverheatingCount(), 255);
    EXPECT_TRUE(data.changedSinceLastRead());
    // Asking does not reset the flag: a second call still reports the change.
    EXPECT_TRUE(data.changedSinceLastRead());
}

TEST(DiagnosticDataTest, CopiesAndBytes)
{
    const uint8_t stored[] = {3, 4};
    DiagnosticData loaded(stored, DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED);
    // Raises the soft count from 3 to 4 and sets the changed flag, which gives the assignment
    // below something beyond the stored bytes to carry over.
    loaded.incSoftOverheatingCount();
    DiagnosticData copy;
    EXPECT_EQ(copy.getStatus(), DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED);
    // Assignment replaces the NOT_LOADED status and takes over the counts, the status and the
    // changed flag together.
    copy = loaded;
    EXPECT_EQ(copy.getSoftOverheatingCount(), 4);
    EXPECT_EQ(copy.getHardOverheatingCount(), 4);
    EXPECT_EQ(copy.getStatus(), DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED);
    EXPECT_TRUE(copy.changedSinceLastRead());

    uint16_t size = 0;
    // getData returns a new array that the caller owns and reports its length through the
    // reference argument: one byte per counter.
    const std::unique_ptr<uint8_t[]> bytes =
            copy.setStatus(DiagnosticData::DIAGNOSTIC_DATA_VALID).getData(size);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 4);
}

TEST(DiagnosticDataTest, LogsTheLoadedCounts)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    // The temporaries are enough here, as the constructor itself does the logging; the log must
    // already exist at this point.
    DiagnosticData(3, 4, DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED);
    DiagnosticData(5, 6, DiagnosticData::DIAGNOSTIC_DATA_VALID);
    const auto entry = [](const char* level, const char* text) {
        return testing::AllOf(Field(&LogEntry::level, level), Field(&LogEntry::text, text));
    };
    // The corruption warning stands between the heading and the counts, and the counts are still
    // logged after it. The valid record logs the same lines without the warning.
    EXPECT_THAT(log.entries(), ElementsAre(entry("INFO:", "Diagnostic data loaded:"),
                                           entry("WARNING:", "   Data is partially corrupted"),
                                           entry("INFO:", " - Soft overheating count = 3"),
                                           entry("INFO:", " - Hard overheating count = 4"),
                                           entry("INFO:", "Diagnostic data loaded:"),
                                           entry("INFO:", " - Soft overheating count = 5"),
                                           entry("INFO:", " - Hard overheating count = 6")));
}

} // namespace
} // namespace Kestravion::ROM
