// Tests of the KV1xx depth nodes' test rows through the host's store: the flags and capabilities that
// choose the nodes' power handshake and accelerometer kind, and the layouts and arithmetic over them.
#include "camera-model/KV1xxEEPROMImage.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV160ROMLayout.h"
#include "plugins/common/kv1xx/KV170v2ROMLayout.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"
#include "plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h"
#include "plugins/nodes/kv170v2-depth/ImageEEPROM.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV1xxDepth;
using Plugin::KV1xxDepthFormulas;

TEST(KV1xxTestRows, EachRowChoosesItsPowerHandshakeAndAccelerometer)
{
    // Flags follow the product and capabilities follow the accelerometer: both kv170v2 rows expect
    // 0x8 and both kv160 rows 0x102, while a digital revision expects 0x1 and a per-axis one 0x2.
    // The divisor needs both, since capability 0x1 goes with 120 on one product and with 1 on the
    // other.
    const struct
    {
        uint32_t product;
        uint32_t revision;
        uint64_t flags;
        uint64_t capabilities;
        float divisor;
        // The expected periods equal the divisor times 1000000/60 with the fraction cut off: 120
        // gives 2000000, 30 gives 500000 and 1 gives 16666, not 16667.
        int64_t accelerometerPeriod;
    } cases[] = {
            {Rows::kv170v2Product, Rows::kv170v2DigitalRevision, 0x8, 0x1, 120.0F, 2000000},
            {Rows::kv170v2Product, Rows::kv170v2PerAxisRevision, 0x8, 0x2, 120.0F, 2000000},
            {Rows::kv160Product, Rows::kv160PerAxisRevision, 0x102, 0x2, 30.0F, 500000},
            {Rows::kv160Product, Rows::kv160DigitalRevision, 0x102, 0x1, 1.0F, 16666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product << " revision " << std::dec << c.revision);
        // A new store for each row, so no selection carries over from the row before.
        Core::DescriptorStore store;
        ASSERT_TRUE(store.selectNodeDescriptor({Rows::vendor, c.product, c.revision, 0},
                                               Core::PROFILE_STREAMING));
        EXPECT_EQ(store.getDepthFlags(), c.flags);
        EXPECT_EQ(store.getDepthCapabilities(), c.capabilities);
        EXPECT_EQ(store.getSensorValueArray().size(), 4U);
        EXPECT_NEAR(KV1xxDepthFormulas::getRange(store), 2.498F, 0.0005F);
        EXPECT_EQ(KV1xxDepthFormulas::getDVPFrameMode(store), 12);
        const float divisor = KV1xxDepthFormulas::accelerometerDivisor(store);
        // Compared exactly, since 120, 30 and 1 have exact float values; the range above is a
        // computed fraction and needs a tolerance.
        EXPECT_EQ(divisor, c.divisor);
        EXPECT_EQ(KV1xxDepthFormulas::accelerometerPeriod(divisor), c.accelerometerPeriod);

        // The listed configurations carry their offsets: 100 from the ROM and 5 from the row give 105.
        std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
        store.getConfigurations(&configurations);
        // Must stop the test here, because the lines below index the first configuration.
        ASSERT_EQ(configurations.size(), 2U);
        KV1xxDepthFormulas::applyPhaseOffset(configurations[0], 100, store);
        EXPECT_EQ(configurations[0]->getCalibration().m_phaseOffset1.value, 105);
    }
}

TEST(KV1xxTestRows, LayoutsLoadOverTheRowsElements)
{
    // One image serves both layouts, so the addresses written here must match the elements of both
    // rows. It holds no image registration.
    CameraModel::KV1xxEEPROMImage image;
    image.putWordReversedStringDescriptor(0x0300, "ROWS1");
    image.putShorts(0x0100, {100, 100, 100, 100, 200, 200, 200, 200});
    image.putTaggedElement(0x0700, {3, 4, 0, 0});
    ImageEEPROM eeprom(image.bytes());

    Core::DescriptorStore kv170v2;
    ASSERT_TRUE(kv170v2.selectNodeDescriptor(
            {Rows::vendor, Rows::kv170v2Product, Rows::kv170v2DigitalRevision, 0}, Core::PROFILE_STREAMING));
    const Plugin::KV170v2ROMLayout layout(2100, &kv170v2, &eeprom);
    EXPECT_EQ(layout.getSerialNumber(), "ROWS1");
    EXPECT_TRUE(layout.hasPhaseDelay());
    // The first value of the tagged element at 0x0700, 3, comes back as the soft overheating
    // count.
    EXPECT_EQ(layout.getDiagnosticData().getSoftOverheatingCount(), 3);
    // Not calibrated for image registration: the row's defaults, translation in metres.
    EXPECT_FALSE(layout.hasImageRegistrationCalibration());
    EXPECT_FLOAT_EQ(layout.getImageRegistrationCalibration().extrinsics.T1, 0.025F);

    Core::DescriptorStore kv160;
    ASSERT_TRUE(kv160.selectNodeDescriptor({Rows::vendor, Rows::kv160Product, Rows::kv160DigitalRevision, 0},
                                           Core::PROFILE_STREAMING));
    const Plugin::KV160ROMLayout kv160Layout(&kv160, &eeprom);
    EXPECT_EQ(kv160Layout.getSerialNumber(), "ROWS1");
    // With no registration in the image, 590 can come only from the kv160 row's defaults. at(0)
    // throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(kv160Layout.getImageRegistrationCalibration().colorIntrinsics.at(0).parameters.fx, 590.0F);
}

} // namespace
} // namespace Kestravion::Test
