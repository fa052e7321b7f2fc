// Tests of the system information section payload: byte forms of each item, reading damaged or unknown
// blocks, the component type names and conversions, and the text forms.
#include "rom/records/SystemInfo.h"
#include "RomTestSupport.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace Kestravion::ROM {
namespace {

using Kestravion::Test::WarningLog;
using Test::hexBytes;
using testing::ElementsAre;

// Checks how the system information items are stored, read back and printed. Each item has its own
// block type and a source beside its value; the source is not stored, so whatever was read counts
// as OBJECT_SOURCE_DEVICE. Unknown, short or unreadable blocks leave their item at the starting
// value and do not stop the blocks after them. Most tests parse through readSystemInfo, and one
// passes a factory to choose the starting values. The digits of this GUID differ from part to
// part, so a swapped byte order would show in the byte and text checks.
constexpr GUID s_guid{0x1a2b3c4d, 0x5e6f, 0x7a8b, {1, 2, 3, 4, 5, 6, 7, 8}};

// Parses without a factory, so items missing from the payload keep the values of a plain
// SystemInfo.
std::unique_ptr<SystemInfo> readSystemInfo(const std::vector<uint8_t>& payload)
{
    return SystemInfo::deserialize(payload, 1, nullptr, nullptr);
}

TEST(SystemInfoTest, DefaultWritesNothing)
{
    EXPECT_TRUE(SystemInfo().serialize().empty());
}

TEST(SystemInfoTest, OneItemIsWrittenAndReadBackAsFromTheDevice)
{
    SystemInfo info;
    info.lensType = LENS_TYPE_NEWMAX_KV_8365A;
    info.lensTypeSource = OBJECT_SOURCE_USER;
    const std::vector<uint8_t> payload = info.serialize();
    // Block type 4, version 1, length 8 including the six header bytes, then the lens number 1 as
    // two big-endian bytes.
    EXPECT_EQ(payload, hexBytes("04 01 00 00 00 08 00 01"));

    const auto parsed = readSystemInfo(payload);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->lensType, LENS_TYPE_NEWMAX_KV_8365A);
    // Written as OBJECT_SOURCE_USER above; reading replaces the source, which the payload does not
    // hold.
    EXPECT_EQ(parsed->lensTypeSource, OBJECT_SOURCE_DEVICE);
    SystemInfo expected;
    expected.lensType = LENS_TYPE_NEWMAX_KV_8365A;
    expected.lensTypeSource = OBJECT_SOURCE_DEVICE;
    // Comparing whole objects also shows that reading one block left the other items at their
    // defaults.
    EXPECT_TRUE(*parsed == expected);
}

TEST(SystemInfoTest, EveryItemSurvivesARoundTrip)
{
    SystemInfo info;
    info.systemInfoData = SystemInfoData(s_guid, 0x1234, "PRD-0042");
    info.hardwareInfo = KV290HardwareInfoData(3, 4);
    info.calibrationToolString = "calibrator 2.1";
    info.lensType = LENS_TYPE_L7P_QK420915C;
    info.sensorType = SENSOR_TYPE_MLX75023;
    info.illuminationType = ILLUMINATION_TYPE_RUNA_59X45_4W;
    info.calibrationTimestamp = 0xDEADBEEF;
    // The sources are set through pointers in one loop. The diffuser type is missing from the list
    // because it is not written, so it could not come back.
    for (ObjectSource* source :
         {&info.systemInfoDataSource, &info.hardwareInfoSource, &info.calibrationToolStringSource,
          &info.lensTypeSource, &info.sensorTypeSource, &info.illuminationTypeSource,
          &info.calibrationTimestampSource})
        *source = OBJECT_SOURCE_USER;

    const std::vector<uint8_t> payload = info.serialize();
    std::vector<uint8_t> blockTypes;
    SerializedDataBlock::forEachBlock(
            payload, [&](const SerializedDataBlockView& block) { blockTypes.push_back(block.getType()); });
    // The order of writing is fixed but not numeric: the hardware record 0x80 comes second and the
    // time stamp, type 3, last.
    EXPECT_EQ(blockTypes, hexBytes("01 80 02 04 05 06 03"));

    const auto parsed = readSystemInfo(payload);
    ASSERT_TRUE(parsed);
    // Values have to match exactly, while the sources all change to OBJECT_SOURCE_DEVICE on
    // reading.
    SystemInfo expected = info;
    for (ObjectSource* source :
         {&expected.systemInfoDataSource, &expected.hardwareInfoSource, &expected.calibrationToolStringSource,
          &expected.lensTypeSource, &expected.sensorTypeSource, &expected.illuminationTypeSource,
          &expected.calibrationTimestampSource})
        *source = OBJECT_SOURCE_DEVICE;
    EXPECT_TRUE(*parsed == expected);
}

TEST(SystemInfoTest, IdentityRecordEndsWithTheProductionIdAndAZero)
{
    const std::vector<uint8_t> block = SystemInfoData(s_guid, 7, "AB").serialize();
    // The data take 21 bytes: 16 for the GUID, 2 for the number 7, 2 for "AB" and 1 for the
    // closing zero. With the header that makes 27 = 0x1B, the length in the next check.
    ASSERT_EQ(block.size(), 6u + 21u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 6), hexBytes("01 01 00 00 00 1B"));
    // The first three GUID fields are written with the high byte first, the last eight bytes as
    // they stand, and then the number 7 as 00 07.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 6, block.begin() + 24),
              hexBytes("1A 2B 3C 4D 5E 6F 7A 8B 01 02 03 04 05 06 07 08 00 07"));
    EXPECT_EQ(std::vector<uint8_t>(block.end() - 3, block.end()), hexBytes("41 42 00"));

    std::vector<uint8_t> withoutTerminator(block.begin(), block.end() - 1);
    // Without the closing zero the block is 26 = 0x1A bytes long, so the length is changed to
    // match. The production id then ends with the block and still has to read as "AB".
    withoutTerminator[5] = 0x1A;
    const auto parsed = SystemInfoData::deserialize(withoutTerminator);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getProductionId(), "AB");
    EXPECT_EQ(parsed->getGUID(), s_guid);
}

TEST(SystemInfoTest, NumbersOutsideAnEnumerationReadAsInvalidFromTheDevice)
{
    // Sensor number 7 and diffuser number 0 lie outside their enumerations. Both blocks are well
    // formed, so the items count as read from the device, unlike an item whose block is skipped.
    // The number 7 itself is not kept: writing the object again gives FF FF.
    const auto parsed = readSystemInfo(hexBytes("05 01 00 00 00 08 00 07  07 01 00 00 00 08 00 00"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->sensorType, SENSOR_TYPE_INVALID);
    EXPECT_EQ(parsed->sensorTypeSource, OBJECT_SOURCE_DEVICE);
    EXPECT_EQ(parsed->diffuserType, DIFFUSER_TYPE_INVALID);
    EXPECT_EQ(parsed->diffuserTypeSource, OBJECT_SOURCE_DEVICE);
    // The diffuser type is never written back.
    EXPECT_EQ(parsed->serialize(), hexBytes("05 01 00 00 00 08 FF FF"));
}

TEST(SystemInfoTest, UnknownAndShortBlocksAreSkipped)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    // The time stamp block has length 9, which leaves three data bytes for a four-byte number. The
    // tool string has three data bytes, 41 00 42, and ends at the zero, so the 42 is dropped.
    const auto parsed =
            readSystemInfo(hexBytes("10 01 00 00 00 06 "            // unknown type 0x10
                                    "03 01 00 00 00 09 00 00 01 "   // time stamp too short
                                    "02 01 00 00 00 09 41 00 42")); // tool string up to its 0 byte
    ASSERT_TRUE(parsed);
    // Type 0x10 appears as decimal 16. The short time stamp is skipped without a warning, so only
    // its unchanged source below tells that it was not read.
    EXPECT_THAT(log.warnings(), ElementsAre("Failed to deserialize data for 16"));
    EXPECT_EQ(parsed->calibrationToolString, "A");
    EXPECT_EQ(parsed->calibrationToolStringSource, OBJECT_SOURCE_DEVICE);
    EXPECT_EQ(parsed->calibrationTimestampSource, OBJECT_SOURCE_IMPLEMENTATION);
}

TEST(SystemInfoTest, UnreadableRecordsKeepTheFactoryValues)
{
    std::vector<uint8_t> identity = SystemInfoData(s_guid, 7, "X").serialize();
    // Byte 1 is the version; 2 makes an otherwise valid identity record unreadable.
    identity[1] = 2;
    std::vector<uint8_t> payload = identity;
    // Adds a hardware record with a single data byte, which is too short, and then a valid lens
    // block, which has to be read despite the two failures before it.
    for (const uint8_t byte : hexBytes("80 01 00 00 00 07 05  04 01 00 00 00 08 00 01"))
        payload.push_back(byte);

    WarningLog log(WarningLog::ExceptionLines::Skipped);
    const auto parsed = SystemInfo::deserialize(
            payload, 1,
            [](void*, ContainerSectionType, uint16_t) -> std::unique_ptr<Object> {
                // Parsing fills the object the factory returns, so 8 and 9 are the values that
                // have to remain when the hardware record fails. A plain SystemInfo would not tell
                // "kept" from "reset to default".
                auto defaults = std::make_unique<SystemInfo>();
                defaults->hardwareInfo = KV290HardwareInfoData(8, 9);
                return defaults;
            },
            nullptr);
    ASSERT_TRUE(parsed);
    EXPECT_THAT(log.warnings(), ElementsAre("Failed to deserialized SystemInfoData",
                                            "Failed to deserialized KV290HardwareInfoData"));
    EXPECT_EQ(parsed->systemInfoDataSource, OBJECT_SOURCE_IMPLEMENTATION);
    EXPECT_EQ(parsed->hardwareInfo, KV290HardwareInfoData(8, 9));
    EXPECT_EQ(parsed->lensType, LENS_TYPE_NEWMAX_KV_8365A);
}

TEST(SystemInfoTypesTest, ShortNamesAndNumbersConvert)
{
    // The extra parentheses are needed: the comma between the template arguments would otherwise
    // split the macro argument. Names are matched without the enumeration's prefix and with exact
    // case, so the two variants after this give the invalid value instead of an exception.
    EXPECT_EQ((enum_cast<IlluminationType, std::string>("RUNA_59X45_4W")), ILLUMINATION_TYPE_RUNA_59X45_4W);
    EXPECT_EQ((enum_cast<IlluminationType, std::string>("runa_59x45_4w")), ILLUMINATION_TYPE_INVALID);
    EXPECT_EQ((enum_cast<IlluminationType, std::string>("ILLUMINATION_TYPE_RUNA_59X45_4W")),
              ILLUMINATION_TYPE_INVALID);
    EXPECT_EQ((enum_cast<LensType, std::string>("NEWMAX_KV_8365A")), LENS_TYPE_NEWMAX_KV_8365A);
    EXPECT_EQ((enum_cast<SensorType, std::string>("OPT8241")), SENSOR_TYPE_OPT8241);
    // An empty name is handled like an unknown one.
    EXPECT_EQ((enum_cast<SensorType, std::string>("")), SENSOR_TYPE_INVALID);
    EXPECT_EQ((enum_cast<DiffuserType, std::string>("INVALID")), DIFFUSER_TYPE_INVALID);

    EXPECT_EQ((enum_cast<LensType, uint16_t>(1)), LENS_TYPE_NEWMAX_KV_8365A);
    // 1 is a known lens and 2 is not; a number without an enumerator becomes the invalid value and
    // is not cast through.
    EXPECT_EQ((enum_cast<LensType, uint16_t>(2)), LENS_TYPE_INVALID);
    EXPECT_EQ((enum_cast<IlluminationType, uint16_t>(5)), ILLUMINATION_TYPE_RUNA_59X45_4W);
    EXPECT_EQ((enum_cast<SensorType, uint16_t>(0xFFFF)), SENSOR_TYPE_INVALID);
    EXPECT_EQ((enum_cast<DiffuserType, uint16_t>(0)), DIFFUSER_TYPE_INVALID);
}

TEST(SystemInfoTest, TextForms)
{
    std::ostringstream guid;
    // The GUID is printed in hexadecimal. The 255 after it has to come out as 255 and not ff, so
    // the operator must restore the stream's number format.
    guid << s_guid << 255;
    EXPECT_EQ(guid.str(), "{1a2b3c4d, 5e6f, 7a8b, { 1, 2, 3, 4, 5, 6, 7, 8} }255");

    SystemInfo info;
    info.systemInfoData = SystemInfoData(s_guid, 12, "ID");
    info.systemInfoDataSource = OBJECT_SOURCE_DEVICE;
    // The text shows these in reverse: 3 and 4 print as "4, 3".
    info.hardwareInfo = KV290HardwareInfoData(3, 4);
    info.sensorType = SENSOR_TYPE_X7310;
    // 42 has no name, and its text is empty, which leaves two spaces before the source. An invalid
    // value, by contrast, prints its full name, as the lens type does.
    info.illuminationType = static_cast<IlluminationType>(42);
    info.calibrationToolString = "tool";
    // Above 2147483647, the largest signed 32-bit number, so it would print as negative if it were
    // treated as signed.
    info.calibrationTimestamp = 4000000000u;
    info.calibrationTimestampSource = OBJECT_SOURCE_USER;
    std::ostringstream text;
    text << info;
    // Items print whatever their source is, the diffuser type included, although serialize leaves
    // that one out. The 12 after the GUID is decimal again.
    EXPECT_EQ(text.str(), "SystemInfo\n"
                          "{\n"
                          "\tSystemInfoData: {1a2b3c4d, 5e6f, 7a8b, { 1, 2, 3, 4, 5, 6, 7, 8} }, 12, \"ID\" "
                          "(OBJECT_SOURCE_DEVICE)\n"
                          "\tHardwareInfo (Legacy): 4, 3 (OBJECT_SOURCE_IMPLEMENTATION)\n"
                          "\tLens Type: LENS_TYPE_INVALID (OBJECT_SOURCE_IMPLEMENTATION)\n"
                          "\tSensor Type: SENSOR_TYPE_X7310 (OBJECT_SOURCE_IMPLEMENTATION)\n"
                          "\tIllumination Type:  (OBJECT_SOURCE_IMPLEMENTATION)\n"
                          "\tDiffuser Type: DIFFUSER_TYPE_INVALID (OBJECT_SOURCE_IMPLEMENTATION)\n"
                          "\tCalibration Tool String: tool (OBJECT_SOURCE_IMPLEMENTATION)\n"
                          "\tCalibration Timestamp: 4000000000 (OBJECT_SOURCE_USER)\n"
                          "}\n");
}

} // namespace
} // namespace Kestravion::ROM
