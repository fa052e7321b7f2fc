// Tests of the system calibration section payload: intrinsics lists, extrinsics and accelerometer records,
// their byte forms and bounds, and the text forms.
#include "rom/calibration/SystemCalibration.h"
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

// Checks how calibration data turns into section payloads and back. A payload is a row of blocks
// without separators, each with a type byte, a version byte, a four-byte big-endian length that
// includes these six header bytes, and the data. The tests build blocks with the records' own
// serialize or as hexadecimal text, join them with concatenate and parse them here, with no
// factory, so parsing starts from the plain defaults. A part found in the payload gets the source
// OBJECT_SOURCE_DEVICE, while a missing or unreadable one keeps its default value and source.
std::unique_ptr<SystemCalibration> readSystemCalibration(const std::vector<uint8_t>& payload)
{
    return SystemCalibration::deserialize(payload, 2, nullptr, nullptr);
}

// Records from this helper differ in width only, so the width tells them apart in list
// comparisons.
IntrinsicsData depth(uint16_t width)
{
    return IntrinsicsData(IntrinsicsData::DEPTH, width, 240, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 0.1f, 0.2f,
                          0.5f);
}

// Joins the parts in the given order and adds nothing between them, as each block carries its own
// length.
std::vector<uint8_t> concatenate(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

TEST(SystemCalibrationTest, EmptyPayloadGivesTheDefaults)
{
    EXPECT_TRUE(SystemCalibration().serialize().empty());
    const auto parsed = readSystemCalibration({});
    ASSERT_TRUE(parsed);
    // The default extrinsics are an identity matrix followed by three zeros, not twelve zeros.
    EXPECT_EQ(parsed->getExtrinsics(), ExtrinsicsData(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(parsed->getAccelerometerCalibration(), AccelerometerData(0, 0, 0));
    EXPECT_TRUE(parsed->getDepthIntrinsics().empty());
    for (const ObjectSource source :
         {parsed->getDepthIntrinsicsSource(), parsed->getColorIntrinsicsSource(),
          parsed->getExtrinsicsSource(), parsed->getAccelerometerCalibrationSource()})
        EXPECT_EQ(source, OBJECT_SOURCE_IMPLEMENTATION);
}

TEST(SystemCalibrationTest, IntrinsicsBlocksBuildListsInBlockOrder)
{
    const auto parsed = readSystemCalibration(concatenate({depth(320).serialize(), depth(640).serialize()}));
    ASSERT_TRUE(parsed);
    EXPECT_THAT(parsed->getDepthIntrinsics(), ElementsAre(depth(320), depth(640)));
    // The source follows from the block having been read; the colour list had no block and stays
    // at its default source.
    EXPECT_EQ(parsed->getDepthIntrinsicsSource(), OBJECT_SOURCE_DEVICE);
    EXPECT_TRUE(parsed->getColorIntrinsics().empty());
    EXPECT_EQ(parsed->getColorIntrinsicsSource(), OBJECT_SOURCE_IMPLEMENTATION);
}

TEST(SystemCalibrationTest, IntrinsicsRecordLayout)
{
    const std::vector<uint8_t> block = depth(320).serialize();
    // 6 header bytes plus 40 data bytes: width and height take 2 each, and nine floats take 4
    // each.
    ASSERT_EQ(block.size(), 46u);
    // Type 0x10, version 1, length 0x2E = 46, width 0x0140 = 320, height 0x00F0 = 240. The check
    // after it starts at byte 34, which is the 6 header bytes plus data offset 28.
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 10),
              hexBytes("10 01 00 00 00 2E 01 40 00 F0"));
    // p1, p2, k3 at data offsets 28, 32, 36.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 34, block.end()),
              hexBytes("3D CC CC CD 3E 4C CC CD 3F 00 00 00"));

    IntrinsicsData color = depth(320);
    color = IntrinsicsData(IntrinsicsData::COLOR, 640, 480, 1, 1, 1, 1, 0, 0, 0, 0, 0);
    // Depth and colour records share one layout and differ in the block type, 0x10 or 0x11, from
    // which deserialize gets the type back.
    EXPECT_EQ(color.serialize()[0], 0x11);
    const auto parsed = IntrinsicsData::deserialize(color.serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getType(), IntrinsicsData::COLOR);
    EXPECT_EQ(*parsed, color);
}

TEST(SystemCalibrationTest, DescriptorRecordsFillTheRomRecordsByName)
{
    CameraIntrinsics intrinsics;
    intrinsics.frameFormat = FRAME_FORMAT_QVGA;
    // The numbers differ so that a swapped field shows: k3 = 7, p1 = 8 and p2 = 9 have to arrive
    // as 8, 9, 7. The width 0x10140 needs more than 16 bits and becomes 0x0140 = 320.
    intrinsics.parameters = {0x10140, 240, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F, 7.0F, 8.0F, 9.0F};
    const IntrinsicsData fromDescriptor(IntrinsicsData::COLOR, intrinsics);
    // The descriptor holds k3 before p1 and p2; the ROM record after them. The width keeps its low 16 bits.
    EXPECT_EQ(fromDescriptor, IntrinsicsData(IntrinsicsData::COLOR, 0x0140, 240, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F,
                                             6.0F, 8.0F, 9.0F, 7.0F));

    // These twelve numbers, unlike the intrinsics, keep their order.
    const ExtrinsicParametersInternal extrinsics{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(ExtrinsicsData(extrinsics), ExtrinsicsData(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
}

TEST(SystemCalibrationTest, EverySetPartSurvivesARoundTrip)
{
    // The constructor takes the accelerometer and extrinsics values before the two lists, but its
    // sources in the order depth, colour, extrinsics, accelerometer. The colour list has the
    // source OBJECT_SOURCE_DEVICE and has to be written just like the parts set by the user.
    const SystemCalibration calibration(
            AccelerometerData(0.25f, -9.75f, 1.0f), ExtrinsicsData(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
            {depth(320), depth(160)},
            {IntrinsicsData(IntrinsicsData::COLOR, 1280, 720, 9, 8, 7, 6, 5, 4, 3, 2, 1)}, OBJECT_SOURCE_USER,
            OBJECT_SOURCE_DEVICE, OBJECT_SOURCE_USER, OBJECT_SOURCE_USER);
    const auto parsed = readSystemCalibration(calibration.serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getDepthIntrinsics(), calibration.getDepthIntrinsics());
    EXPECT_EQ(parsed->getColorIntrinsics(), calibration.getColorIntrinsics());
    EXPECT_EQ(parsed->getExtrinsics(), calibration.getExtrinsics());
    EXPECT_EQ(parsed->getAccelerometerCalibration(), calibration.getAccelerometerCalibration());
    // Written with OBJECT_SOURCE_USER but read as OBJECT_SOURCE_DEVICE: the original source is not
    // kept in the payload.
    EXPECT_EQ(parsed->getExtrinsicsSource(), OBJECT_SOURCE_DEVICE);
}

TEST(SystemCalibrationTest, EmptyListWritesNothingEvenWithASource)
{
    SystemCalibration calibration;
    // Blocks are written per list element, so a source without elements leaves no trace and is
    // lost on reading.
    calibration.setColorIntrinsicsSource(OBJECT_SOURCE_USER);
    EXPECT_TRUE(calibration.serialize().empty());
}

TEST(SystemCalibrationTest, AccelerometerBlockReadsBigEndianFloats)
{
    // Length 0x12 = 18 is the header plus three floats: 3F800000 is 1, C0000000 is -2, and the
    // last is 0.
    const auto parsed =
            readSystemCalibration(hexBytes("21 01 00 00 00 12 3F 80 00 00 C0 00 00 00 00 00 00 00"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getAccelerometerCalibration(), AccelerometerData(1.0f, -2.0f, 0.0f));
    EXPECT_EQ(parsed->getAccelerometerCalibrationSource(), OBJECT_SOURCE_DEVICE);
}

TEST(SystemCalibrationTest, ShortAndUnknownRecordsAreSkippedWithWarnings)
{
    std::vector<uint8_t> shortExtrinsics = ExtrinsicsData(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12).serialize();
    shortExtrinsics.pop_back();
    // The length has to match the shortened block. With the old value the block would reach one
    // byte into the next one, and the blocks after it would be misread.
    shortExtrinsics[5] = static_cast<uint8_t>(shortExtrinsics.size());
    std::vector<uint8_t> oldVersion = depth(320).serialize();
    // Byte 1 is the version; the data stay intact, so the version alone makes this record
    // unreadable.
    oldVersion[1] = 0;

    WarningLog log(WarningLog::ExceptionLines::Skipped);
    // The accelerometer block has length 0x0A = 10, which leaves room for one float of three. Type
    // 0x13 is unknown and appears in its warning as decimal 19. The valid depth block comes last
    // to show that reading goes on after each failure.
    const auto parsed = readSystemCalibration(
            concatenate({shortExtrinsics, oldVersion, hexBytes("21 01 00 00 00 0A 3F 80 00 00"),
                         hexBytes("13 01 00 00 00 06"), depth(64).serialize()}));
    ASSERT_TRUE(parsed);
    EXPECT_THAT(log.warnings(),
                ElementsAre("Failed to deserialized ExtrinsicsData", "Failed to deserialized IntrinsicsData",
                            "Failed to deserialized AccelerometerData", "Failed to deserialize data for 19"));
    EXPECT_EQ(parsed->getExtrinsicsSource(), OBJECT_SOURCE_IMPLEMENTATION);
    EXPECT_EQ(parsed->getAccelerometerCalibrationSource(), OBJECT_SOURCE_IMPLEMENTATION);
    // Just one element: the depth block with version 0 added nothing to the list.
    EXPECT_THAT(parsed->getDepthIntrinsics(), ElementsAre(depth(64)));
}

TEST(SystemCalibrationTest, TextForm)
{
    // The sources differ between parts so that a mix-up shows in the text: depth from the device,
    // colour by default, extrinsics from the user, accelerometer from the device.
    const SystemCalibration calibration(
            AccelerometerData(1, -2, 0.5f), ExtrinsicsData::identity(),
            {IntrinsicsData(IntrinsicsData::DEPTH, 320, 240, 1, 2, 3, 4, 5, 6, 7, 8, 9)}, {},
            OBJECT_SOURCE_DEVICE, OBJECT_SOURCE_IMPLEMENTATION, OBJECT_SOURCE_USER, OBJECT_SOURCE_DEVICE);
    std::ostringstream text;
    text << calibration;
    // The empty colour list keeps its heading and source line but has no bracketed line. Whole
    // floats print without decimals, as streams do by default.
    EXPECT_EQ(text.str(), "SystemCalibration\n"
                          "{\n"
                          "\t[Depth] Intrinsics: \n"
                          "\t\t[320, 240, 1, 2, 3, 4, 5, 6, 7, 8, 9]\n"
                          "\t\t(OBJECT_SOURCE_DEVICE)\n"
                          "\t[Color] Intrinsics: \n"
                          "\t\t(OBJECT_SOURCE_IMPLEMENTATION)\n"
                          "\tExtrinsics: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0] (OBJECT_SOURCE_USER)\n"
                          "\tAccelerometer: [1, -2, 0.5] (OBJECT_SOURCE_DEVICE)\n"
                          "}\n");
}

} // namespace
} // namespace Kestravion::ROM
