// Tests of the KV1xx ROM layouts over the real OV0570 chip object: an EEPROM image of the camera model's
// image maker loaded into the OV0570 bridge model and read through the proxy, the I/O request thread and the
// model back end, as a camera's EEPROM is read.
#include "plugins/common/kv1xx/OV0570EEPROM.h"
#include "camera-model/KV1xxEEPROMImage.h"
#include "device-io/chips/OV0570ChipTestSupport.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV160ROMLayout.h"
#include "plugins/common/kv1xx/KV170v2ROMLayout.h"
#include "plugins/nodes/kv170v2-depth/LayoutDescriptor.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

using E = LayoutElements;

class OV0570EEPROMLayout : public OV0570ChipTest
{
protected:
    OV0570EEPROMLayout()
    {
        const Core::DepthNodeDescriptor descriptor = layoutDescriptor(layoutElements(true), true);
        store.setNodeDescriptor(&descriptor);
    }

    void SetUp() override { start(); }

    // The whole image in the bridge's EEPROM.
    void load() { model().loadEEPROM(0, image.bytes()); }

    Core::DescriptorStore store;
    CameraModel::KV1xxEEPROMImage image;
};

TEST_F(OV0570EEPROMLayout, BothLayoutsReadTheCameraThroughTheChip)
{
    image.putWordReversedStringDescriptor(E::serialNumber.address, "OV0570SN");
    image.putStringDescriptor(E::productionId.address, "P0570");
    image.putShorts(E::phase.address, {10, 20, 30, 40, 50, 60, 70, 80});
    image.putBcd(E::prvNumber.address, 2101);
    image.putTaggedElement(E::diagnostic0.address, {4, 2, 0, 0});
    image.putTaggedElement(E::diagnostic1.address, {4, 2, 0, 0});
    image.putImageRegistration({{.frameFormat = FRAME_FORMAT_QVGA, .fx = 212.5F}}, {},
                               {1, 0, 0, 0, 1, 0, 0, 0, 1, 30.0F, 0, 0});
    load();
    Plugin::OV0570EEPROM eeprom(&chip());

    const Plugin::KV170v2ROMLayout kv170v2(1107, &store, &eeprom);
    EXPECT_EQ(kv170v2.getSerialNumber(), "OV0570SN");
    EXPECT_EQ(kv170v2.getProductionID(), "P0570");
    EXPECT_EQ(kv170v2.getPrvNumber(), 2101);
    EXPECT_TRUE(kv170v2.hasPhaseDelay());
    EXPECT_EQ(kv170v2.getDiagnosticData().getStatus(), DiagnosticData::DIAGNOSTIC_DATA_VALID);
    EXPECT_EQ(kv170v2.getDiagnosticData().getHardOverheatingCount(), 2);
    ASSERT_TRUE(kv170v2.hasImageRegistrationCalibration());
    EXPECT_EQ(kv170v2.getImageRegistrationCalibration().depthIntrinsics.at(0).parameters.fx, 212.5F);
    EXPECT_FLOAT_EQ(kv170v2.getImageRegistrationCalibration().extrinsics.T1, 0.03F);

    const Plugin::KV160ROMLayout kv160(&store, &eeprom);
    EXPECT_EQ(kv160.getSerialNumber(), "OV0570SN");
    EXPECT_TRUE(kv160.hasImageRegistrationCalibration());
}

TEST_F(OV0570EEPROMLayout, AFailingBridgePassesToTheCaller)
{
    load();
    Plugin::OV0570EEPROM eeprom(&chip());
    ModelBackend::detach();
    EXPECT_THROW(Plugin::KV170v2ROMLayout(1107, &store, &eeprom), Plugin::IOPluginException);
}

} // namespace
} // namespace Kestravion::Test
