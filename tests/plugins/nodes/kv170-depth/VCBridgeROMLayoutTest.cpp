// Tests of the KV170 and KV150 ROM layouts over memory images: the string descriptors, the two phase-delay
// forms, and the image-registration record with its validity, its replacement of the defaults and its
// bounds.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugins/common/kv1xx/KV150ROMLayout.h"
#include "plugins/common/kv1xx/KV170ROMLayout.h"
#include "plugins/nodes/kv170v2-depth/LayoutFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Plugin::KV150ROMLayout;
using Plugin::KV170ROMLayout;
using Mode = DepthNodeEnumerationValues::CameraMode;

// The KV170V1's element addresses, and the KV150's phase word.
constexpr Core::ROMElement phaseTable{0x0000, 16};
// 160 bytes are exactly the 40 floats of one registration record.
constexpr Core::ROMElement registration{0x2000, 160};
constexpr Core::ROMElement productionId{0x1000, 255};
constexpr Core::ROMElement serialNumber{0x3FC1, 255};
// The KV150 stores one 16-bit word here in place of the KV170's table.
constexpr Core::ROMElement phaseWord{0x0FFE, 2};

// Builds the element map from the two entries that tests vary; the two string elements stay fixed.
// Without arguments it describes the KV170.
Core::DepthNodeDescriptor::ROMElementMap elements(Core::ROMElement phase = phaseTable,
                                                  Core::ROMElement image = registration)
{
    // The keys select the item: 0 the phase delay, 2 the image registration, 3 the production id
    // and 4 the serial number.
    return {{0, phase}, {2, image}, {3, productionId}, {4, serialNumber}};
}

// A calibrated record: colour block (fx 600 and the centre given), depth block (fx 210, centre 160.4 x
// 120.6), a rotation of 0.5 on the diagonal and the translation in millimetres.
std::vector<float> calibratedRecord(float colorCx = 320.7F, float colorCy = 240.2F,
                                    float translationX = 25.0F)
{
    // Layout by float index: colour block 0 to 13, depth block 14 to 27, rotation 28 to 36,
    // translation 37 to 39.
    std::vector<float> record(40, 0.0F);
    // A block is a 3 x 3 camera matrix by rows, with fx, cx, fy, cy and the corner 1 at offsets 0,
    // 2, 4, 5 and 8, followed by five distortion coefficients. The offsets left out must be 0.
    const auto block = [&record](std::size_t first, float fx, float cx, float fy, float cy, float k1) {
        record[first] = fx;
        record[first + 2] = cx;
        record[first + 4] = fy;
        record[first + 5] = cy;
        record[first + 8] = 1.0F;
        record[first + 9] = k1;
        // Multiples of k1 make the five coefficients differ, so a swapped pair is noticed: the
        // colour block holds 0.1, 0.2, 0.3, 0.4 and 0.5.
        record[first + 10] = k1 * 2;
        record[first + 11] = k1 * 3;
        record[first + 12] = k1 * 4;
        record[first + 13] = k1 * 5;
    };
    // A block stores no resolution; the layout derives it from the centre, which need not be
    // exactly half: 320.7 x 240.2 is taken as 640 x 480.
    block(0, 600.0F, colorCx, 601.0F, colorCy, 0.1F);
    block(14, 210.0F, 160.4F, 211.0F, 120.6F, 0.01F);
    // The diagonal of a 3 x 3 matrix is every fourth float, and 28 is itself divisible by 4, so
    // 28, 32 and 36 get 0.5.
    for (std::size_t i = 28; i < 37; ++i)
        record[i] = i % 4 == 0 ? 0.5F : 0.0F;
    record[37] = translationX;
    record[38] = 1.0F;
    record[39] = -2.0F;
    return record;
}

// The tests vary the frame rate and camera mode, the two values the delay depends on here; the
// other arguments are fixed.
Utils::SmartPtr<DepthBaseConfiguration> configuration(int framerate, Mode mode)
{
    return Utils::SmartPtr<DepthBaseConfiguration>(new DepthConfiguration(
            FRAME_FORMAT_QVGA, framerate, mode, false, Core::createFourCC(Core::FOURCC_I8IQ), 0xFFFF, 0));
}

// The delays of a layout at 25, 30, 50 and 60 frames a second in one mode.
std::array<int16_t, 4> delays(const Plugin::KV1xxROMLayout& layout, Mode mode)
{
    std::array<int16_t, 4> values{};
    // The same order as the columns of the phase table, so the result can be compared with the
    // stored values directly.
    const std::array<int, 4> rates{25, 30, 50, 60};
    for (std::size_t i = 0; i < rates.size(); ++i)
        values[i] = layout.getPhaseDelay(configuration(rates[i], mode));
    return values;
}

// Runs the KV170 and KV150 layouts over one memory image. select() decides which elements a load
// sees, image holds the bytes, and each load builds a new layout; reload tests change
// eeprom->image() and call loadLayout() on the old one.
class VCBridgeLayout : public LayoutFixture
{
protected:
    // Starts with the KV170's elements; a test for the KV150 or for a missing element selects
    // again before it loads.
    VCBridgeLayout() { select(elements()); }

    std::unique_ptr<KV170ROMLayout> loadKV170() { return load<KV170ROMLayout>(); }
    std::unique_ptr<KV150ROMLayout> loadKV150() { return load<KV150ROMLayout>(); }
};

TEST_F(VCBridgeLayout, ReadsTheFourItemsOfEachCamera)
{
    image.putStringDescriptor(serialNumber.address, "KV170V1-01");
    image.putStringDescriptor(productionId.address, "P170");
    image.putShorts(phaseTable.address, {1, 2, 3, 4});
    image.putFloats(registration.address, calibratedRecord());
    const std::unique_ptr<KV170ROMLayout> kv170 = loadKV170();
    EXPECT_EQ(kv170->getSerialNumber(), "KV170V1-01");
    EXPECT_EQ(kv170->getProductionID(), "P170");
    EXPECT_TRUE(kv170->hasPhaseDelay());
    EXPECT_TRUE(kv170->hasImageRegistrationCalibration());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});

    // Just the phase element changes. The strings and the record already in the image are read
    // again by the other layout.
    select(elements(phaseWord));
    image.putShorts(phaseWord.address, {0});
    const std::unique_ptr<KV150ROMLayout> kv150 = loadKV150();
    EXPECT_EQ(kv150->getSerialNumber(), "KV170V1-01");
    EXPECT_EQ(kv150->getProductionID(), "P170");
    // A word of 0 still gives a delay, 24576, the same at each of the four frame rates.
    EXPECT_EQ(delays(*kv150, Mode::CAMERA_MODE_LONG_RANGE),
              (std::array<int16_t, 4>{24576, 24576, 24576, 24576}));
    EXPECT_TRUE(kv150->hasImageRegistrationCalibration());
}

// A header written over a serial number that was read: the text is emptied unless the header is one, and the
// flag is never cleared.
TEST_F(VCBridgeLayout, SerialNumberHeaders)
{
    // The first byte is the length including the header, the second must be 3. A length of 4
    // leaves one character, an odd length of 3 is refused, and so are type 0 and erased bytes.
    const struct
    {
        std::vector<uint8_t> bytes;
        std::string serial;
    } cases[] = {
            {{10, 3, 'A', 0, '1', 0, 'B', 0, '2', 0}, "A1B2"}, {{4, 3, 'A', 0}, "A"}, {{3, 3, 'A', 0}, ""},
            {{10, 0, 'A', 0, '1', 0, 'B', 0, '2', 0}, ""},     {{0xFF, 0xFF}, ""},
    };
    image.putStringDescriptor(serialNumber.address, "FIRST");
    const std::unique_ptr<KV170ROMLayout> layout = loadKV170();
    ASSERT_EQ(layout->getSerialNumber(), "FIRST");
    for (const auto& header : cases) {
        SCOPED_TRACE(header.serial);
        // For the header of length 4 this is the first byte after its text, so reading past the
        // length would show. The longer rows overwrite it in the copy below.
        eeprom->image()[serialNumber.address + 4] = 0xFF;
        std::copy(header.bytes.begin(), header.bytes.end(), eeprom->image().begin() + serialNumber.address);
        layout->loadLayout();
        EXPECT_EQ(layout->getSerialNumber(), header.serial);
        // An emptied text does not mean the flag is false: it stays true from the first load.
        EXPECT_TRUE(layout->hasSerialNumber());
    }
}

TEST_F(VCBridgeLayout, SerialNumberLongerThanItsElementIsNotRead)
{
    // Seven characters need 2 + 7 * 2 = 16 bytes, twice what this element allows. The string is
    // rejected whole, not cut off.
    select({{0, phaseTable}, {4, {serialNumber.address, 8}}});
    image.putStringDescriptor(serialNumber.address, "TOOLONG");
    const std::unique_ptr<KV170ROMLayout> layout = loadKV170();
    EXPECT_EQ(layout->getSerialNumber(), "");
    EXPECT_FALSE(layout->hasSerialNumber());
    EXPECT_TRUE(
            log.contains("WARNING:", "Failed to get Serial Number: string of 16 bytes in an element of 8"));
}

TEST_F(VCBridgeLayout, KV170PhaseTables)
{
    // Eight values are split by mode: the first four for close mode, the last four for long range.
    image.putShorts(phaseTable.address, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::unique_ptr<KV170ROMLayout> eight = loadKV170();
    EXPECT_EQ(delays(*eight, Mode::CAMERA_MODE_CLOSE_MODE), (std::array<int16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(delays(*eight, Mode::CAMERA_MODE_LONG_RANGE), (std::array<int16_t, 4>{5, 6, 7, 8}));

    // 8 bytes hold four values, and with no second half both modes share them.
    select(elements({phaseTable.address, 8}));
    const std::unique_ptr<KV170ROMLayout> four = loadKV170();
    EXPECT_EQ(delays(*four, Mode::CAMERA_MODE_CLOSE_MODE), (std::array<int16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(delays(*four, Mode::CAMERA_MODE_LONG_RANGE), (std::array<int16_t, 4>{1, 2, 3, 4}));
}

TEST_F(VCBridgeLayout, KV170PhaseElementOfFewerThanFourValuesIsNotCalibrated)
{
    // Seven bytes hold three whole 16-bit values, one short of the minimum, although four are
    // stored in the image.
    select(elements({phaseTable.address, 7}));
    image.putShorts(phaseTable.address, {1, 2, 3, 4});
    // A valid record keeps the registration from adding warnings of its own, so the log can be
    // compared whole below.
    image.putFloats(registration.address, calibratedRecord());
    const std::unique_ptr<KV170ROMLayout> layout = loadKV170();
    EXPECT_FALSE(layout->hasPhaseDelay());
    EXPECT_EQ(delays(*layout, Mode::CAMERA_MODE_CLOSE_MODE), (std::array<int16_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Failed to get Phase Calibration: a phase delay table "
                                                       "needs at least 4 values, got 3"});
}

TEST_F(VCBridgeLayout, UndefinedPhaseElementEndsTheLoad)
{
    // No element 0. Unlike a missing registration or serial number, which leaves the load running,
    // a missing phase element throws.
    select({{4, serialNumber}});
    EXPECT_THROW(loadKV170(), Plugin::NotSupportedPluginException);
    EXPECT_THROW(loadKV150(), Plugin::NotSupportedPluginException);
}

TEST_F(VCBridgeLayout, KV150PhaseWords)
{
    // Word 0 gives 24576 in long range and 6057 more in close mode. For 0x8000 the same step
    // holds: -24576 + 6057 = -18519. For 0xFFFF it does not: close mode answers as for word 0,
    // while long range gives -8192, so both modes need checking.
    const struct
    {
        int16_t word;
        int16_t closeMode;
        int16_t longRange;
    } cases[] = {
            {0x0000, 24576 + 6057, 24576},
            {static_cast<int16_t>(0x8000), -18519, -24576},
            {static_cast<int16_t>(0xFFFF), 24576 + 6057, -8192},
    };
    select(elements(phaseWord));
    for (const auto& word : cases) {
        SCOPED_TRACE(word.word);
        image.putShorts(phaseWord.address, {word.word});
        const std::unique_ptr<KV150ROMLayout> layout = loadKV150();
        EXPECT_TRUE(layout->hasPhaseDelay());
        const int16_t close = word.closeMode;
        const int16_t longRange = word.longRange;
        EXPECT_EQ(delays(*layout, Mode::CAMERA_MODE_CLOSE_MODE),
                  (std::array<int16_t, 4>{close, close, close, close}));
        EXPECT_EQ(delays(*layout, Mode::CAMERA_MODE_LONG_RANGE),
                  (std::array<int16_t, 4>{longRange, longRange, longRange, longRange}));
    }
}

TEST_F(VCBridgeLayout, CalibratedRecordReplacesTheDefaultsOfItsFrameFormats)
{
    image.putFloats(registration.address, calibratedRecord());
    const std::unique_ptr<KV170ROMLayout> layout = loadKV170();
    ASSERT_TRUE(layout->hasImageRegistrationCalibration());
    const ImageRegistrationCalibration record = layout->getImageRegistrationCalibration();
    ASSERT_EQ(record.colorIntrinsics.size(), 1U);
    const IntrinsicParametersInternal& color = record.colorIntrinsics[0].parameters;
    EXPECT_EQ(record.colorIntrinsics[0].frameFormat, FRAME_FORMAT_VGA);
    EXPECT_EQ(color.width, 640);
    EXPECT_EQ(color.height, 480);
    EXPECT_EQ(color.fx, 600.0F);
    EXPECT_EQ(color.fy, 601.0F);
    EXPECT_EQ(color.cx, 320.7F);
    EXPECT_EQ(color.cy, 240.2F);
    // Stored k1, k2, p1, p2, k3.
    EXPECT_FLOAT_EQ(color.k1, 0.1F);
    EXPECT_FLOAT_EQ(color.k2, 0.2F);
    EXPECT_FLOAT_EQ(color.p1, 0.3F);
    EXPECT_FLOAT_EQ(color.p2, 0.4F);
    EXPECT_FLOAT_EQ(color.k3, 0.5F);
    // Still one entry: the record took the place of the default of its frame format and was not
    // appended.
    ASSERT_EQ(record.depthIntrinsics.size(), 1U);
    EXPECT_EQ(record.depthIntrinsics[0].frameFormat, FRAME_FORMAT_QVGA);
    EXPECT_EQ(record.depthIntrinsics[0].parameters.fx, 210.0F);
    EXPECT_EQ(record.extrinsics.R11, 0.5F);
    EXPECT_EQ(record.extrinsics.R12, 0.0F);
    // Stored in millimetres and returned in metres: 25 becomes 0.025 and -2 becomes -0.002.
    EXPECT_FLOAT_EQ(record.extrinsics.T1, 0.025F);
    EXPECT_FLOAT_EQ(record.extrinsics.T3, -0.002F);
}

TEST_F(VCBridgeLayout, ColourBlockWithoutADefaultOfItsFormatIsDropped)
{
    // A 1280 x 720 colour block: the descriptor lists VGA only.
    image.putFloats(registration.address, calibratedRecord(640.0F, 360.0F, 30.0F));
    const std::unique_ptr<KV170ROMLayout> layout = loadKV170();
    ASSERT_TRUE(layout->hasImageRegistrationCalibration());
    const ImageRegistrationCalibration record = layout->getImageRegistrationCalibration();
    ASSERT_EQ(record.colorIntrinsics.size(), 1U);
    EXPECT_EQ(record.colorIntrinsics[0].frameFormat, FRAME_FORMAT_VGA);
    // The default of 500 stays, as the block's 600 belongs to a format without a default. The
    // depth block and translation of the same record are still taken, and the record counts as a
    // calibration.
    EXPECT_EQ(record.colorIntrinsics[0].parameters.fx, 500.0F);
    EXPECT_EQ(record.depthIntrinsics[0].parameters.fx, 210.0F);
    EXPECT_FLOAT_EQ(record.extrinsics.T1, 0.030F);
}

// Records that are no calibration, and elements too small to hold one: the defaults with the flag cleared,
// even after a calibrated load.
TEST_F(VCBridgeLayout, UncalibratedRecordsUseTheDefaults)
{
    // Float 8 is the corner of the colour matrix and must be exactly 1; even 0.999 rejects the
    // record.
    std::vector<float> cornerOff = calibratedRecord();
    cornerOff[8] = 0.999F;
    std::vector<float> depthZero = calibratedRecord();
    // Float 17 is offset 3 of the depth block, 14 + 3, one of the matrix entries that must be 0.
    depthZero[17] = 0.5F;
    // All bits set is a NaN, which equals no number, so erased memory cannot pass the checks for 1
    // and 0.
    const std::vector<float> erased(40, std::bit_cast<float>(0xFFFFFFFFU));
    const struct
    {
        const char* name;
        std::vector<float> record;
        uint32_t elementSize;
        std::vector<std::string> warnings;
    } cases[] = {
            {"float 8 is 0.999", cornerOff, 160, {}},
            {"float 17 is not 0", depthZero, 160, {}},
            {"erased", erased, 160, {}},
            {"element of 100 bytes",
             calibratedRecord(),
             100,
             {"Failed to get Image Registration Calibration: element of 100 bytes"}},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        // The row before may have left a smaller element selected, so the full set is restored for
        // the calibrated first load.
        select(elements());
        image.putFloats(registration.address, calibratedRecord());
        std::unique_ptr<KV170ROMLayout> layout = loadKV170();
        ASSERT_TRUE(layout->hasImageRegistrationCalibration());
        // The first load's warnings are counted here and skipped in the comparison at the end.
        const std::size_t earlier = log.warnings().size();
        select(elements(phaseTable, {registration.address, bad.elementSize}));

        eeprom->image() = image.bytes();
        // A scratch image, used just to turn the floats into bytes at address 0; its 160 bytes
        // then replace the record in the EEPROM.
        CameraModel::KV1xxEEPROMImage rewritten;
        rewritten.putFloats(0, bad.record);
        std::copy_n(rewritten.bytes().begin(), 160, eeprom->image().begin() + registration.address);
        layout->loadLayout();
        // The registration flag follows the latest load, unlike the serial number's, which stays
        // set.
        EXPECT_FALSE(layout->hasImageRegistrationCalibration());
        const ImageRegistrationCalibration record = layout->getImageRegistrationCalibration();
        // Back to the defaults of 500 and 200: nothing of the 600 and 210 from the calibrated load
        // may remain.
        EXPECT_EQ(record.colorIntrinsics[0].parameters.fx, 500.0F);
        EXPECT_EQ(record.depthIntrinsics[0].parameters.fx, 200.0F);
        EXPECT_FLOAT_EQ(record.extrinsics.T1, 0.025F);
        // A warning about the element itself comes first, then the two that accompany the
        // defaults.
        std::vector<std::string> warnings = bad.warnings;
        warnings.push_back("Camera is not calibrated for image registration");
        warnings.push_back("Using default camera model");
        const std::vector<std::string> logged = log.warnings();
        EXPECT_EQ(
                std::vector<std::string>(logged.begin() + static_cast<std::ptrdiff_t>(earlier), logged.end()),
                warnings);
    }
}

TEST_F(VCBridgeLayout, UndefinedRegistrationElementKeepsTheRecord)
{
    // No registration element at all is a different case from a bad record: a warning is logged,
    // but the defaults are not taken, so the colour list stays empty.
    select({{0, phaseTable}});
    const std::unique_ptr<KV170ROMLayout> layout = loadKV170();
    EXPECT_FALSE(layout->hasImageRegistrationCalibration());
    EXPECT_TRUE(layout->getImageRegistrationCalibration().colorIntrinsics.empty());
    EXPECT_TRUE(log.contains("WARNING:", "Failed to get Image Registration Calibration"));
}

TEST_F(VCBridgeLayout, CameraBlockOfNoKnownResolutionEndsTheLoad)
{
    // 100 x 240 fits no known format, and -1 is no centre. The third value is infinity, and 3.0e9
    // exceeds a 32-bit int, so converting either to int without a range check would be undefined.
    // A record that passes the calibration checks but has such a centre throws instead of falling
    // back to the defaults.
    for (const float centre : {100.0F, -1.0F, std::bit_cast<float>(0x7F800000U), 3.0e9F}) {
        SCOPED_TRACE(centre);
        image.putFloats(registration.address, calibratedRecord(centre, 240.0F));
        EXPECT_THROW(loadKV170(), Plugin::ArgumentPluginException);
    }
}

} // namespace
} // namespace Kestravion::Test
