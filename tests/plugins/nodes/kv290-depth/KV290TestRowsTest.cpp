// The KV290 node on its family's test rows, built by the product's row builders and loaded through the
// test descriptor store, over the KV290 board model with an initialised ROM: the configurations the ROM's
// types keep, a start that replays every command kind of the rows with its upload, and the sensors each
// row names.
#include "camera-model/FpgaImages.h"
#include "camera-model/KV290BoardModel.h"
#include "emulation/TaggedRomImage.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/common/FX2BoardFixture.h"
#include "plugins/descriptor-store/plugins/test-rows/fx2-depth.h"
#include "plugins/nodes/kv290-depth/KV290DepthImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::KV290BoardModel;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
namespace Rows = TestRows::FX2Depth;

// Fixture for one product row at a time: start() readies the board, store, descriptor and node,
// and each test then drives the node. The store, descriptor, event and data are members because
// the node receives their addresses and works with them after start() has returned.
class KV290TestRows : public FX2NodeTest<KV290BoardModel, Plugin::KV290DepthImpl>
{
protected:
    // The row's descriptor, with the model back end in place of the FX2 back end, over a board whose ROM
    // holds lens 1, sensor 1 and illumination 3.
    void start(uint32_t product)
    {
        auto model = std::make_shared<KV290BoardModel>(10, 0x1302);
        model->writeSerialNumber("ROW290");
        const Emulation::TaggedRomRegion region{0x3000, 0x9000, 10, false};
        // One section carries the three type numbers under the tags 0x04, 0x05 and 0x06, and it is
        // these that decide which of the row's configurations the node keeps.
        const std::vector<uint8_t> bytes =
                Emulation::TaggedRomImage::write(region, {{1, 1, 1,
                                                           Emulation::TaggedRomPayload()
                                                                   .typeNumber(0x04, 1)
                                                                   .typeNumber(0x05, 1)
                                                                   .typeNumber(0x06, 3)
                                                                   .bytes()}});
        // The written image begins at the region's own start, so it has to land at offset 0x3000
        // of the EEPROM. The copy comes before attach() and initialize(), so the node finds the
        // types when it reads the ROM.
        std::copy(bytes.begin(), bytes.end(), model->board().eeprom().begin() + region.base);
        attach(model);
        const HardwareIDs ids{Rows::vendor, product, Rows::revision, 0};
        ASSERT_TRUE(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
        // A copy is changed, so the row inside the store keeps its own back end. The cast to a
        // reference throws std::bad_cast if the selected row is no depth descriptor.
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(
                dynamic_cast<const Core::DepthNodeDescriptor&>(*store.getNodeDescriptor()));
        descriptor->avDeviceImplGUID = modelVideoBackendGUID;
        // The store gets a raw pointer while the fixture keeps ownership, which is why the copy is
        // a member and not a local of start().
        store.setNodeDescriptor(descriptor.get());
        event.hardwareIds = ids;
        node = Utils::makeCounted<Plugin::KV290DepthImpl>();
        node->initialize(&event, &store, &data);
    }

    Core::DescriptorStore store;
    std::unique_ptr<Core::DepthNodeDescriptor> descriptor;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
};

TEST_F(KV290TestRows, TheROMsTypesKeepTwoOfFourAndAStartReplaysEveryKindOfCommand)
{
    start(Rows::kv290Product);
    EXPECT_EQ(node->getSerialNumber(), "ROW290");
    const std::vector<ConfigurationPtr> configurations = node->getConfigurations();
    ASSERT_EQ(configurations.size(), 2u);
    EXPECT_EQ(configurations[0]->getSectionUID(), 0x0103);
    EXPECT_EQ(configurations[1]->getSectionUID(), 0x0303);
    ASSERT_TRUE(node->getDefaultConfiguration());
    EXPECT_EQ(node->getDefaultConfiguration()->getSectionUID(), 0x0103);

    node->setConfiguration(configurations[0]);
    EXPECT_NEAR(node->getRange(), 7.494811F, 1e-5F);
    // Clearing comes after setConfiguration() and just before the start, so the checks below look
    // at what startStreaming() itself does to the board.
    clearBoard();
    node->startStreaming(configurations[0]);
    const CameraModel::FpgaImage& image = *CameraModel::findFpgaImage(Rows::kv290Image);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->board().uploadStarts(), 1);
    // Equal hashes show that the image named by the row reached the board whole; the count above
    // shows that it was uploaded once.
    EXPECT_EQ(camera->board().imageHash(),
              CameraModel::FX2CameraBoardModel::hash(CameraModel::fpgaImageBytes(image)));
    EXPECT_EQ(camera->laserDriver().value(0x05), 0x34u);
    // Only bits 4 to 7 of register 154 are compared: a value of 0x0050 would give 5, whatever the
    // other bits hold.
    EXPECT_EQ((camera->sensor().value(154) >> 4) & 0xF, 5u);
    EXPECT_EQ(camera->board().pin(2), 1);
    // The bytes 0x58 and 0x00 make 0x5800 with the high byte first; the other order would leave
    // 0x0058.
    EXPECT_EQ(camera->controller().value(24), 0x5800u) << "the I2C write to the controller, high byte first";
    EXPECT_EQ(camera->controller().value(7), 0x0000u) << "strobe set, then reset";
    EXPECT_EQ(camera->controller().value(27), 1u) << "post-common list";
    EXPECT_EQ(camera->repeatedToggles(), 0);
}

TEST_F(KV290TestRows, TheKV290ALikeRowReadsSensor274AndItsAccelerometerAtScale30)
{
    start(Rows::kv290aProduct);
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    EXPECT_EQ(operations.size(), 5u);
    {
        // The inner block ends the hold before the node makes its own reads below.
        const auto hold = holdBoard();
        // 0x0190 is 400, and the expected 25.0 is 400 / 16, so one count stands for 0.0625.
        camera->controller().set(19, 0x0190);
        camera->controller().set(46, 300);
    }
    Core::TemperaturePeriodicOperation laser(274, 3000000, true, true);
    EXPECT_EQ(node->readTemperature(&laser).get(274).value, 25.0F);
    // The X axis is sensor 46 and Y is 45, so the numbers do not follow the order of the axes. The
    // 300 set above is therefore the raw X value.
    Core::AccelerometerPeriodicOperation x(46, 16666, true);
    Core::AccelerometerPeriodicOperation y(45, 16666, true);
    Core::AccelerometerPeriodicOperation z(47, 16666, true);
    node->readAccelerometer(&x);
    node->readAccelerometer(&y);
    // The results of the X and Y reads are dropped, yet the result of the Z read holds X: the node
    // keeps the axes from call to call. The value is 300 / 30 * -0.047 = -0.47.
    EXPECT_FLOAT_EQ(node->readAccelerometer(&z).getX(), 300.0F / 30.0F * -0.047F);
}

} // namespace
} // namespace Kestravion::Test
