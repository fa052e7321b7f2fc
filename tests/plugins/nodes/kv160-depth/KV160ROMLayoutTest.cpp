// Tests of the KV160 ROM layout: its items and their order, and its image registration taken as stored.
#include "plugins/common/kv1xx/KV160ROMLayout.h"
#include "plugins/nodes/kv170v2-depth/LayoutFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Plugin::KV160ROMLayout;
using E = LayoutElements;

// Loads KV160ROMLayout from a memory image: a test puts items into image, calls load(), then
// compares the getters and the logged warnings. Items this camera does not use are stored as well,
// so that a getter still reporting nothing proves they are skipped. To load the same object a
// second time, a test changes eeprom->image() itself and calls loadLayout().
class KV160Layout : public LayoutFixture
{
protected:
    // Hides the fixture's template of the same name, which is why the call inside is qualified.
    std::unique_ptr<KV160ROMLayout> load() { return LayoutFixture::load<KV160ROMLayout>(); }
};

TEST_F(KV160Layout, ReadsItsItemsAndNothingOfTheKV170v2)
{
    image.putWordReversedStringDescriptor(E::serialNumber.address, "K160");
    image.putShorts(E::phase.address, {1, 2, 3, 4, 5, 6, 7, 8});
    image.putStringDescriptor(E::productionId.address, "P160");
    image.putFloats(E::accelerometer.address, {0.5F, 0.25F, 1.0F});
    image.putFloats(E::temperatureCalibration.address, {1, 2, 3, 4});
    // This PRV number, the diagnostic element and the compensation block below are present in the
    // image, yet the checks expect 0, not loaded and not from ROM. Without the stored bytes those
    // checks would pass on an empty image and show nothing.
    image.putBcd(E::prvNumber.address, 2100);
    image.putTaggedElement(E::diagnostic0.address, {9, 9, 0, 0});
    // A compensation block that the KV170v2 layout would take.
    image.putTaggedElement(E::temperatureCompensation.address, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::unique_ptr<KV160ROMLayout> layout = load();
    EXPECT_EQ(layout->getSerialNumber(), "K160");
    EXPECT_TRUE(layout->hasPhaseDelay());
    EXPECT_EQ(layout->getProductionID(), "P160");
    EXPECT_TRUE(layout->hasAccelerometerCalibration());
    EXPECT_TRUE(layout->hasTemperatureCalibration());
    EXPECT_FALSE(layout->hasPrvNumber());
    EXPECT_EQ(layout->getPrvNumber(), 0);
    EXPECT_FALSE(layout->getTemperatureCompensation().comesFromRom());
    EXPECT_EQ(layout->getDiagnosticData().getStatus(), DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED);
}

TEST_F(KV160Layout, ImageRegistrationAsStoredWithoutCorrection)
{
    // The fx values differ from the defaults the uncalibrated test sees, 200 for depth and 500 for
    // colour, so a default left in place would be noticed.
    const CameraModel::KV1xxIntrinsicsRecord depth0{.frameFormat = FRAME_FORMAT_QVGA, .fx = 210.0F};
    const CameraModel::KV1xxIntrinsicsRecord depth1{.frameFormat = FRAME_FORMAT_QQVGA, .fx = 105.0F};
    const CameraModel::KV1xxIntrinsicsRecord color{.frameFormat = FRAME_FORMAT_VGA, .fx = 600.0F};
    // The twelve floats are the rotation row by row, then the translation in millimetres: 0.1
    // lands in R12, 0.2 in R21, and 24.492 becomes a T1 of 0.024492.
    image.putImageRegistration({depth0, depth1}, {color},
                               {1.0F, 0.1F, 0.0F, 0.2F, 1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 24.492F, 0.0F, 0.0F});
    // A compensation element does not change the rotation's signs on this camera.
    image.putTaggedElement(E::temperatureCompensation.address, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::unique_ptr<KV160ROMLayout> layout = load();
    ASSERT_TRUE(layout->hasImageRegistrationCalibration());
    const ImageRegistrationCalibration registration = layout->getImageRegistrationCalibration();
    ASSERT_EQ(registration.depthIntrinsics.size(), 2U);
    EXPECT_EQ(registration.depthIntrinsics[0].parameters.fx, 210.0F);
    EXPECT_EQ(registration.depthIntrinsics[1].parameters.fx, 105.0F);
    // The record above gives no width; 160 follows from its frame format, QQVGA.
    EXPECT_EQ(registration.depthIntrinsics[1].parameters.width, 160);
    ASSERT_EQ(registration.colorIntrinsics.size(), 1U);
    EXPECT_EQ(registration.colorIntrinsics[0].parameters.fx, 600.0F);
    EXPECT_FLOAT_EQ(registration.extrinsics.T1, 0.024492F);
    EXPECT_FLOAT_EQ(registration.extrinsics.R12, 0.1F);
    EXPECT_FLOAT_EQ(registration.extrinsics.R21, 0.2F);
    // The missing INFO line, together with the unchanged fx, signs and T1, shows that no
    // correction ran.
    EXPECT_FALSE(log.contains("INFO:", "Fixing color intrinsics and translation"));
}

TEST_F(KV160Layout, UncalibratedColourCountTakesTheDefaultsWithTwoWarnings)
{
    image.putImageRegistration({{.frameFormat = FRAME_FORMAT_QVGA, .fx = 210.0F}}, {}, {});
    // Has to follow putImageRegistration, so that 0xFF is the value that stays at this address.
    image.put(0xF200, {0xFF});
    const std::unique_ptr<KV160ROMLayout> layout = load();
    EXPECT_FALSE(layout->hasImageRegistrationCalibration());
    const ImageRegistrationCalibration registration = layout->getImageRegistrationCalibration();
    EXPECT_EQ(registration.depthIntrinsics.at(0).parameters.fx, 200.0F);
    EXPECT_EQ(registration.colorIntrinsics.at(0).parameters.fx, 500.0F);
    EXPECT_FLOAT_EQ(registration.extrinsics.T1, 0.025F);
    const std::vector<std::string> warnings = log.warnings();
    // The two warnings must be neighbours, in this order. The first assertion makes first + 1 a
    // valid iterator, the second makes it valid to dereference.
    const auto first =
            std::find(warnings.begin(), warnings.end(), "Camera is not calibrated for image registration");
    ASSERT_NE(first, warnings.end());
    ASSERT_NE(first + 1, warnings.end());
    EXPECT_EQ(*(first + 1), "Using default camera model");
}

class KV160LayoutWithoutDefaults : public LayoutFixture
{
protected:
    // Passing false leaves the layout without a default calibration to fall back on.
    KV160LayoutWithoutDefaults()
        : LayoutFixture(false)
    {}
};

TEST_F(KV160LayoutWithoutDefaults, UncalibratedWithoutDefaultsKeepsTheIdentity)
{
    const std::unique_ptr<KV160ROMLayout> layout = LayoutFixture::load<KV160ROMLayout>();
    EXPECT_FALSE(layout->hasImageRegistrationCalibration());
    const ImageRegistrationCalibration registration = layout->getImageRegistrationCalibration();
    EXPECT_TRUE(registration.depthIntrinsics.empty());
    EXPECT_TRUE(registration.colorIntrinsics.empty());
    // With neither a record nor defaults, the extrinsics stay at no rotation and no translation,
    // and both intrinsics lists stay empty.
    EXPECT_EQ(registration.extrinsics.R11, 1.0F);
    EXPECT_EQ(registration.extrinsics.T1, 0.0F);
    for (const char* warning :
         {"Camera is not calibrated for image registration", "Using default camera model",
          "Couldn't load default calibration for image registration"})
        EXPECT_TRUE(log.contains("WARNING:", warning)) << warning;
}

TEST_F(KV160Layout, SecondLoadFailingAtTheRegistrationKeepsTheLaterItems)
{
    image.putWordReversedStringDescriptor(E::serialNumber.address, "FIRST");
    image.putStringDescriptor(E::productionId.address, "P1");
    const std::unique_ptr<KV160ROMLayout> layout = load();

    image.putWordReversedStringDescriptor(E::serialNumber.address, "SECOND");
    image.putStringDescriptor(E::productionId.address, "P2");
    // The image and the bytes behind the EEPROM are separate, so the new items have to be copied
    // over before the second load.
    eeprom->image() = image.bytes();
    eeprom->failingAddress = 0xF100;
    // The items are stored in the layout as they are read, with no rollback: a throw halfway
    // leaves a mix of new and old values in an object that can still be queried.
    EXPECT_THROW(layout->loadLayout(), Plugin::IOPluginException);
    // The serial number comes before the registration, the production id after it.
    EXPECT_EQ(layout->getSerialNumber(), "SECOND");
    EXPECT_EQ(layout->getProductionID(), "P1");
}

} // namespace
} // namespace Kestravion::Test
