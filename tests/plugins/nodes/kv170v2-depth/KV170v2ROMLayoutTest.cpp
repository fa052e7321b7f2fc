// Tests of the KV170v2 ROM layout: its tagged elements, every EEPROM item and its erased form, the image
// registration with its corrections, the diagnostic blocks, and EEPROM bytes that do not fit their element.
#include "plugins/common/kv1xx/KV170v2ROMLayout.h"
#include "plugins/common/rom-layout/TaggedElementException.h"
#include "plugins/nodes/kv170v2-depth/LayoutFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Plugin::KV170v2ROMLayout;
using E = LayoutElements;
// Handed to the layout at load and expected back as the PRV number when the EEPROM gives none. It
// differs from the 2100 and 2987 written below, so a fallback cannot pass for a value that was
// read.
constexpr uint16_t usbRevision = 1107;

constexpr auto closeMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
constexpr auto longRange = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE;

// The tests build EEPROM contents in image. load() makes a new layout from it, but a layout that
// already exists sees later edits only once image.bytes() has been copied into eeprom->image().
class KV170v2Layout : public LayoutFixture
{
protected:
    // The qualified call is needed because this function hides the base class template of the same
    // name.
    std::unique_ptr<KV170v2ROMLayout> load() { return LayoutFixture::load<KV170v2ROMLayout>(usbRevision); }

    // A temperature compensation block of a and b parameters whose stated length is length.
    static std::vector<uint8_t> compensationBlock(uint8_t a, uint8_t b, std::size_t length)
    {
        // length must be at least 4, as the four head bytes are written without a check. The
        // blocks the tests expect to be accepted have 4 + 4 x (a + b) bytes: 12 for counts 1 and
        // 1, 24 for 2 and 3.
        std::vector<uint8_t> data(length, 0);
        data[0] = 1;
        data[1] = 1;
        data[2] = a;
        data[3] = b;
        return data;
    }
};

struct TaggedCase
{
    const char* name;
    // Size given to the reader along with the address. It may differ from what was really written,
    // which is how the bounds are tested.
    uint32_t elementSize;
    uint16_t dataLength;
    bool crcOverDataOnly;
    bool wrongMarker;
    const char* failure; // nullptr when the data is accepted
};

TEST_F(KV170v2Layout, TaggedElementsAreBoundedByTheirElementAndTheirCrc)
{
    // The head takes 6 bytes, so 10 bytes of data need an element of exactly 16. With 15 the data
    // overruns by one byte, and with 5 not even the head fits, whatever the data length.
    const TaggedCase cases[] = {
            {"fits exactly", 16, 10, false, false, nullptr},
            {"one byte too big", 15, 10, false, false, "data size too big for this camera"},
            {"no room for the head", 5, 0, false, false, "ROM element not supported for this camera"},
            {"CRC over the data only", 16, 10, true, false, "CRC check failed"},
            {"no marker", 16, 10, false, true, "wrong marker found, data not present"},
    };
    // One layout serves all the cases: readTaggedElement goes to the EEPROM at the time of the
    // call, so changing the bytes behind it is enough.
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    constexpr uint32_t address = 0x2000;
    for (const TaggedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(c.dataLength);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i + 1);
        // Writes a valid element with its head, so damage done to the CRC by the case before is
        // overwritten. The two steps below then spoil one part of it.
        image.putTaggedElement(address, data);
        if (c.crcOverDataOnly) {
            // The CRC sits at offset 2, low byte first. One computed over the data alone has to be
            // refused, which shows that the expected CRC covers more than the data.
            const uint16_t crc = CameraModel::KV1xxEEPROMImage::crc16(data.data(), data.size(), 0);
            image.put(address + 2, {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)});
        }
        if (c.wrongMarker)
            image.put(address, {0xAA, 0x55});
        eeprom->image() = image.bytes();
        // Both outcomes check failure: a read that returns although an error was expected fails on
        // the nullptr comparison, and a throw in the accepted case stops at the ASSERT_NE with the
        // exception's text.
        try {
            EXPECT_EQ(layout->readTaggedElement({address, c.elementSize}), data);
            EXPECT_EQ(c.failure, nullptr);
        } catch (const Plugin::TaggedElementException& exception) {
            ASSERT_NE(c.failure, nullptr) << exception.what();
            EXPECT_STREQ(exception.what(), c.failure);
        }
    }
}

TEST_F(KV170v2Layout, SerialNumberIsStoredWithEachWordReversed)
{
    // A string descriptor of 12 bytes (2 + 2 x 5 characters) whose 4-byte words are stored back to
    // front: 0C 03 41 00, the length, the type and 'A', becomes 00 41 03 0C. The production id
    // below is stored in plain order.
    image.put(E::serialNumber.address,
              {0x00, 0x41, 0x03, 0x0C, 0x00, 0x43, 0x00, 0x42, 0x00, 0x45, 0x00, 0x44});
    image.putStringDescriptor(E::productionId.address, "P0170");
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    EXPECT_EQ(layout->getSerialNumber(), "ABCDE");
    EXPECT_TRUE(layout->hasSerialNumber());
    EXPECT_EQ(layout->getProductionID(), "P0170");
    EXPECT_TRUE(layout->hasProductionID());

    // The image maker writes the same form.
    image.putWordReversedStringDescriptor(E::serialNumber.address, "SN0123456");
    // The existing layout is loaded a second time, so this also shows that a reload replaces the
    // serial number.
    eeprom->image() = image.bytes();
    layout->loadLayout();
    EXPECT_EQ(layout->getSerialNumber(), "SN0123456");
}

TEST_F(KV170v2Layout, StringsLongerThanTheirElementEndTheItemWithAWarning)
{
    // 2 + 2 x 40 bytes do not fit the 64-byte elements.
    const std::string tooLong(40, 'X');
    image.putWordReversedStringDescriptor(E::serialNumber.address, tooLong);
    image.putStringDescriptor(E::productionId.address, tooLong);
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    // Neither string makes load() throw, and the failed serial number does not keep the production
    // id from being tried: both warnings are logged.
    EXPECT_FALSE(layout->hasSerialNumber());
    EXPECT_TRUE(layout->getSerialNumber().empty());
    EXPECT_FALSE(layout->hasProductionID());
    EXPECT_TRUE(
            log.contains("WARNING:", "Failed to get Serial Number: string of 82 bytes in an element of 64"));
    EXPECT_TRUE(
            log.contains("WARNING:", "Failed to get Production Id: string of 82 bytes in an element of 64"));
}

TEST_F(KV170v2Layout, ElementsTooSmallForTheirItemEndItWithAWarning)
{
    // Addresses stay as they are and only the sizes shrink to 1. The items written below are well
    // formed, so the size is the one reason to reject them.
    Core::DepthNodeDescriptor::ROMElementMap elements = layoutElements(true);
    for (auto& [id, element] : elements)
        element.size = 1;
    // Has to come before load(), which must already find the shrunken elements.
    select(elements);
    image.putWordReversedStringDescriptor(E::serialNumber.address, "ABCDE");
    image.putStringDescriptor(E::productionId.address, "P0170");
    image.putFloats(E::accelerometer.address, {0.01F, -0.02F, 0.98F});
    image.putBcd(E::prvNumber.address, 2100);
    image.putTaggedElement(E::diagnostic0.address, {5, 1});
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    EXPECT_FALSE(layout->hasSerialNumber());
    EXPECT_FALSE(layout->hasProductionID());
    EXPECT_FALSE(layout->hasAccelerometerCalibration());
    EXPECT_FALSE(layout->hasPhaseDelay());
    // The PRV number is the item with a substitute: one byte cannot hold its two BCD bytes, so the
    // USB revision stands in.
    EXPECT_EQ(layout->getPrvNumber(), usbRevision);
    EXPECT_EQ(layout->getDiagnosticData().getStatus(), DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED);
    // The phase table fails on its count rather than on the element size: one byte holds no whole
    // 16-bit value, hence "got 0".
    for (const char* warning :
         {"Failed to get Serial Number: element of 1 bytes",
          "Failed to get Production Id: element of 1 bytes", "readPrvNumber: element of 1 bytes",
          "Failed to get Accelerometer Calibration: element of 1 bytes",
          "Failed to get Phase Calibration: a phase delay table needs at least 4 values, got 0"})
        EXPECT_TRUE(log.contains("WARNING:", warning)) << warning;
    // One byte is less than the 6-byte head of a tagged element. For the diagnostic data this is
    // logged as information, not as a warning.
    EXPECT_TRUE(log.contains("INFO:", "readDiagnosticData: ROM element not supported for this camera"));
}

TEST_F(KV170v2Layout, PrvNumberIsBcdFromRevisionTwoOnElseTheUsbRevision)
{
    // Two BCD bytes, high digits first: 0x21 0x00 reads as 2100 and 0x29 0x87 as 2987. 0x11 0x00
    // would be 1100, below revision two, and 0xFF 0xFF has no decimal digits, so both give the USB
    // revision.
    const struct
    {
        std::vector<uint8_t> bytes;
        uint16_t prv;
    } cases[] = {{{0x21, 0x00}, 2100},
                 {{0x29, 0x87}, 2987},
                 {{0x11, 0x00}, usbRevision},
                 {{0xFF, 0xFF}, usbRevision}};
    for (const auto& c : cases) {
        image.put(E::prvNumber.address, c.bytes);
        const std::unique_ptr<KV170v2ROMLayout> layout = load();
        // The cast prints the byte as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(layout->getPrvNumber(), c.prv) << int(c.bytes[0]);
        // Holds for the fallback too, so hasPrvNumber() does not tell whether the number came from
        // the EEPROM.
        EXPECT_TRUE(layout->hasPrvNumber());
    }
}

TEST_F(KV170v2Layout, ErasedEepromMeansNotCalibrated)
{
    // Nothing was put into the image. The getters still return usable defaults, so a caller has to
    // ask the has... methods whether a calibration is real.
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    EXPECT_FALSE(layout->hasAccelerometerCalibration());
    EXPECT_EQ(layout->getAccelerometerCalibration(), ROM::AccelerometerData(0.0F, 0.0F, 0.0F));
    EXPECT_FALSE(layout->hasTemperatureCalibration());
    EXPECT_EQ(layout->getTemperatureCalibration().getSensorValues(closeMode).get(12).value, 0.0F);
    EXPECT_FALSE(layout->hasImageRegistrationCalibration());
    // The default camera model has at least one colour entry, as at(0) would throw on an empty
    // list. A registration area that is present but malformed leaves the lists empty instead.
    EXPECT_EQ(layout->getImageRegistrationCalibration().colorIntrinsics.at(0).parameters.fx, 500.0F);
    EXPECT_FLOAT_EQ(layout->getImageRegistrationCalibration().extrinsics.T1, 0.025F);
    EXPECT_TRUE(log.contains("WARNING:",
                             "Camera is not calibrated for image registration, using default camera model"));
    EXPECT_TRUE(
            log.contains("WARNING:", "readTemperatureCompensation: wrong marker found, data not present"));
    EXPECT_TRUE(log.contains("WARNING:", "readDiagnosticData: diagnostic blocks not present"));
}

TEST_F(KV170v2Layout, AccelerometerZAboveOneAndAHalfIsFolded)
{
    image.putFloats(E::accelerometer.address, {0.01F, -0.02F, 1.98F});
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    ASSERT_TRUE(layout->hasAccelerometerCalibration());
    const ROM::AccelerometerData calibration = layout->getAccelerometerCalibration();
    EXPECT_FLOAT_EQ(calibration.getX(), 0.01F);
    EXPECT_FLOAT_EQ(calibration.getY(), -0.02F);
    // The stored 1.98 comes back as 2 - 1.98 = 0.02. The subtraction cancels the leading digits
    // and leaves the rounding error of 1.98, which is too large for EXPECT_FLOAT_EQ at 0.02, so
    // the tolerance is absolute.
    EXPECT_NEAR(calibration.getZ(), 0.02F, 1e-6F);
}

// A block stores its four floats in the sensor order 13, 12, 10, 11. The first values written
// equal the sensor ids, so a mixed-up order shows as a value that differs from its id.
TEST_F(KV170v2Layout, TemperatureBlocksFillBothModesInSensorOrder)
{
    // Only block 0 written: long range takes the same values.
    image.putFloats(E::temperatureCalibration.address, {13.0F, 12.0F, 10.0F, 11.0F});
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    ASSERT_TRUE(layout->hasTemperatureCalibration());
    for (const auto mode : {closeMode, longRange}) {
        const SensorValueArray values = layout->getTemperatureCalibration().getSensorValues(mode);
        for (const uint32_t id : {10U, 11U, 12U, 13U})
            EXPECT_EQ(values.get(id).value, static_cast<float>(id)) << "mode " << mode << " sensor " << id;
    }

    // Block 1 follows block 0 after 4 floats x 4 bytes = 16 bytes. Once it is written, long range
    // takes its own values and close mode keeps those of block 0.
    image.putFloats(E::temperatureCalibration.address + 16, {23.0F, 22.0F, 20.0F, 21.0F});
    eeprom->image() = image.bytes();
    layout->loadLayout();
    EXPECT_EQ(layout->getTemperatureCalibration().getSensorValues(longRange).get(13).value, 23.0F);
    EXPECT_EQ(layout->getTemperatureCalibration().getSensorValues(closeMode).get(13).value, 13.0F);
}

TEST_F(KV170v2Layout, TemperatureCompensationLengthMustMatchItsCounts)
{
    // Counts 2 and 3 call for 4 + 5 x 4 = 24 bytes. The element states 28 with a valid CRC, so it
    // passes the tagged read and is refused for its counts.
    image.putTaggedElement(E::temperatureCompensation.address, compensationBlock(2, 3, 28));
    std::unique_ptr<KV170v2ROMLayout> layout = load();
    EXPECT_TRUE(log.contains(
            "WARNING:", "readTemperatureCompensation: total number of arguments not consistent with SIZE"));
    EXPECT_FALSE(layout->getTemperatureCompensation().comesFromRom());

    image.putTaggedElement(E::temperatureCompensation.address, compensationBlock(2, 3, 24));
    layout = load();
    // A local, non-const object, since choosing the mode changes it. The mode is set before the
    // sensor ids are asked for.
    TemperatureCompensation compensation = layout->getTemperatureCompensation();
    EXPECT_TRUE(compensation.comesFromRom());
    ASSERT_TRUE(compensation.setCurrentMode(longRange));
    // No byte of the block holds 12 or 11, so these ids do not come straight from the stored data.
    EXPECT_EQ(compensation.getSensorID(0), 12);
    EXPECT_EQ(compensation.getSensorID(1), 11);
}

TEST_F(KV170v2Layout, ImageRegistrationFromTheEeprom)
{
    // A record names its frame format and not a size; the width of 320 checked below is derived
    // from QVGA.
    const CameraModel::KV1xxIntrinsicsRecord depth{
            .frameFormat = FRAME_FORMAT_QVGA, .fx = 210.0F, .cx = 160.0F};
    const CameraModel::KV1xxIntrinsicsRecord color{
            .frameFormat = FRAME_FORMAT_VGA, .fx = 600.0F, .fy = 601.0F};
    // Translations are stored in thousandths of the unit returned: 30.0 becomes 0.030. A stored t0
    // of 24.492 is special: it comes back as 0.026 and the colour focal lengths are scaled by
    // 1.0075, so fx goes from 600 to 604.5. When the EEPROM also holds a valid temperature
    // compensation, R12 and R21 change sign.
    const struct
    {
        const char* name;
        float t0;
        bool compensationFromRom;
        float expectedT0;
        float colorScale;
        float expectedR12;
    } cases[] = {
            {"as stored", 30.0F, false, 0.030F, 1.0F, 0.1F},
            {"the colour fix", 24.492F, false, 0.026F, 1.0075F, 0.1F},
            {"rotation of a camera with ROM compensation", 30.0F, true, 0.030F, 1.0F, -0.1F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The nine rotation values go row by row, so 0.1 is R12 and 0.2 is R21, followed by the
        // three translations.
        image.putImageRegistration({depth}, {color},
                                   {1.0F, 0.1F, 0.0F, 0.2F, 1.0F, 0.3F, 0.0F, 0.4F, 1.0F, c.t0, 2.0F, 3.0F});
        // 12 bytes match the counts 1 and 1 (4 + 2 x 4). A block with the wrong length would not
        // count as compensation from the ROM, and the rotation would keep its sign.
        if (c.compensationFromRom)
            image.putTaggedElement(E::temperatureCompensation.address, compensationBlock(1, 1, 12));
        const std::unique_ptr<KV170v2ROMLayout> layout = load();
        ASSERT_TRUE(layout->hasImageRegistrationCalibration());
        const ImageRegistrationCalibration registration = layout->getImageRegistrationCalibration();
        ASSERT_EQ(registration.depthIntrinsics.size(), 1U);
        EXPECT_EQ(registration.depthIntrinsics[0].parameters.width, 320);
        EXPECT_EQ(registration.depthIntrinsics[0].parameters.fx, 210.0F);
        EXPECT_EQ(registration.depthIntrinsics[0].parameters.cx, 160.0F);
        ASSERT_EQ(registration.colorIntrinsics.size(), 1U);
        EXPECT_FLOAT_EQ(registration.colorIntrinsics[0].parameters.fx, 600.0F * c.colorScale);
        EXPECT_FLOAT_EQ(registration.colorIntrinsics[0].parameters.fy, 601.0F * c.colorScale);
        EXPECT_FLOAT_EQ(registration.extrinsics.T1, c.expectedT0);
        EXPECT_FLOAT_EQ(registration.extrinsics.T3, 0.003F);
        EXPECT_FLOAT_EQ(registration.extrinsics.R12, c.expectedR12);
        EXPECT_FLOAT_EQ(registration.extrinsics.R21, c.compensationFromRom ? -0.2F : 0.2F);
        EXPECT_EQ(registration.extrinsics.R13, 0.0F);
        // Starts the next case from an unwritten image, so no compensation block or registration
        // is carried over.
        image = {};
    }
    // The log spans the whole loop, so this proves that the correction was reported at some point,
    // not in which case.
    EXPECT_TRUE(log.contains("INFO:", "Fixing color intrinsics and translation"));
}

TEST_F(KV170v2Layout, EmptyListsStillReadTheExtrinsics)
{
    image.putImageRegistration({}, {}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10.0F, 0, 0});
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    // A count of zero is valid: the camera counts as calibrated with both lists empty, and no
    // default model is put in their place.
    EXPECT_TRUE(layout->hasImageRegistrationCalibration());
    EXPECT_TRUE(layout->getImageRegistrationCalibration().depthIntrinsics.empty());
    EXPECT_TRUE(layout->getImageRegistrationCalibration().colorIntrinsics.empty());
    EXPECT_FLOAT_EQ(layout->getImageRegistrationCalibration().extrinsics.T1, 0.01F);
}

TEST_F(KV170v2Layout, RegistrationAreaThatCannotBeEndsTheItemWithAWarning)
{
    // The count byte is at 0xF100 (61696) and the records start right after it at 61697, the
    // address in both warnings. 0xEE is printed as decimal 238.
    const struct
    {
        const char* name;
        uint8_t depthCount;
        uint8_t frameFormat;
        const char* warning;
    } cases[] = {
            {"seven depth records overrun the colour count", 7, FRAME_FORMAT_QVGA,
             "image registration: 7 intrinsics records at 61697 run past their area"},
            {"a frame format without a size", 1, 0xEE,
             "image registration: intrinsics record 0 at 61697: unsupported frame format \"238\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image = {};
        // Writes a valid empty registration first; the two bytes put over it then supply the wrong
        // count and the first record's frame format.
        image.putImageRegistration({}, {}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
        image.put(0xF100, {c.depthCount});
        image.put(0xF101, {c.frameFormat});
        const std::unique_ptr<KV170v2ROMLayout> layout = load();
        EXPECT_FALSE(layout->hasImageRegistrationCalibration());
        EXPECT_TRUE(layout->getImageRegistrationCalibration().depthIntrinsics.empty());
        // The log is shared by both cases, but their texts differ, so a match cannot come from the
        // other case.
        EXPECT_TRUE(log.contains("WARNING:", c.warning));
        // The items after it still load.
        EXPECT_EQ(layout->getDiagnosticData().getStatus(), DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED);
    }
}

TEST_F(KV170v2Layout, DiagnosticBlocksRecoverFromEitherCopy)
{
    enum Block
    {
        Good,
        NoMarker,
        BadCrc,
    };
    // Block 0 wins when both are good. One good copy is enough for the data, but the status then
    // reports partial corruption, even if the other block was merely never written. With no good
    // copy, a bad CRC in both means unavailable and no marker in both means not loaded.
    const struct
    {
        Block block0;
        Block block1;
        DiagnosticData::DiagnosticDataStatus status;
        uint8_t softCount;
    } cases[] = {
            {Good, Good, DiagnosticData::DIAGNOSTIC_DATA_VALID, 5},
            {Good, BadCrc, DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED, 5},
            {NoMarker, Good, DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED, 7},
            {BadCrc, Good, DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED, 7},
            {BadCrc, BadCrc, DiagnosticData::DIAGNOSTIC_DATA_UNAVAILABLE, 0},
            {NoMarker, NoMarker, DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED, 0},
    };
    const auto write = [this](Core::ROMElement element, Block block, uint8_t soft) {
        if (block == NoMarker)
            return;
        // The soft overheating count is the first data byte. The blocks get 5 and 7, so the count
        // read back tells which copy was used.
        image.putTaggedElement(element.address, {soft, 1, 0, 0});
        // Offset 6 is the first byte after the head. Changing it after the CRC was stored breaks
        // the check, and a reader that took the block anyway would report 6 or 8.
        if (block == BadCrc)
            image.put(element.address + 6, {static_cast<uint8_t>(soft + 1)});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "blocks " << c.block0 << " and " << c.block1);
        image = {};
        write(E::diagnostic0, c.block0, 5);
        write(E::diagnostic1, c.block1, 7);
        const std::unique_ptr<KV170v2ROMLayout> layout = load();
        EXPECT_EQ(layout->getDiagnosticData().getStatus(), c.status);
        EXPECT_EQ(layout->getDiagnosticData().getSoftOverheatingCount(), c.softCount);
    }
    EXPECT_TRUE(log.contains("CRITICAL:", "readDiagnosticData: diagnostic blocks corrupted beyond recovery"));
}

TEST_F(KV170v2Layout, ReloadKeepsWhatTheSecondLoadCannotRead)
{
    image.putShorts(E::phase.address, {1, 2, 3, 4, 5, 6, 7, 8});
    image.putWordReversedStringDescriptor(E::serialNumber.address, "FIRST");
    const std::unique_ptr<KV170v2ROMLayout> layout = load();
    ASSERT_TRUE(layout->hasPhaseDelay());

    // The second load fails at the image registration: the serial number it read before is new, the
    // phase table read before it is kept.
    image.putWordReversedStringDescriptor(E::serialNumber.address, "SECOND");
    eeprom->image() = image.bytes();
    // Makes the read of the depth count, the first byte of the registration area, fail on the
    // device.
    eeprom->failingAddress = 0xF100;
    // An error of the device itself ends the load with an exception, while contents that make no
    // sense end just their item with a warning. Items read before the throw are not rolled back.
    EXPECT_THROW(layout->loadLayout(), Plugin::IOPluginException);
    EXPECT_EQ(layout->getSerialNumber(), "SECOND");
    EXPECT_TRUE(layout->hasPhaseDelay());
}

// A class of its own because the set of elements is chosen through the base constructor, before a
// test body runs.
class KV170v2LayoutWithoutCompensation : public LayoutFixture
{
protected:
    KV170v2LayoutWithoutCompensation()
        : LayoutFixture(true, false)
    {}
};

TEST_F(KV170v2LayoutWithoutCompensation, MissingCompensationElementFailsTheLoad)
{
    // An element that is present but unwritten merely logs a warning; one the descriptor does not
    // have stops the load. This fixture has no load() of its own, so the base template is called
    // directly.
    EXPECT_THROW(load<KV170v2ROMLayout>(usbRevision), Plugin::NotSupportedPluginException);
}

} // namespace
} // namespace Kestravion::Test
