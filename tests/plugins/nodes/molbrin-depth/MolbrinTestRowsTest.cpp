// The Molbrin node on the ZQCDK-like test row, built by the product's row builders and loaded through the
// test descriptor store, over the Molbrin board model: its start pulses pin 3, uploads the image in words,
// writes the register window and the board device 0x27.
#include "camera-model/FpgaImages.h"
#include "camera-model/MolbrinBoardModel.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/common/FX2BoardFixture.h"
#include "plugins/descriptor-store/plugins/test-rows/fx2-depth.h"
#include "plugins/nodes/molbrin-depth/MolbrinImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::MolbrinBoardModel;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
namespace Rows = TestRows::FX2Depth;

// Unlike the fixture with a handmade descriptor, this one lets the store find the row by its
// hardware ids, so the commands under test are those of the row itself.
class MolbrinTestRow : public FX2NodeTest<MolbrinBoardModel, Plugin::MolbrinImpl>
{
protected:
    void SetUp() override
    {
        attach(std::make_shared<MolbrinBoardModel>(10, 0x0B03));
        const HardwareIDs ids{Rows::vendor, Rows::boardProduct, Rows::revision, 0};
        // A failed assertion here also keeps the test body from running, so the descriptor below
        // is dereferenced only after a successful selection.
        ASSERT_TRUE(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
        // The store hands out a const descriptor, so the fixture changes a copy of its own. The
        // cast to a reference throws if the row is not a depth node.
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(
                dynamic_cast<const Core::DepthNodeDescriptor&>(*store.getNodeDescriptor()));
        // Only the device implementation is exchanged, which leads the node to the board model;
        // the row's command lists stay as they are. The store must then be given the changed copy
        // before initialize.
        descriptor->avDeviceImplGUID = modelVideoBackendGUID;
        store.setNodeDescriptor(descriptor.get());
        node = Utils::makeCounted<Plugin::MolbrinImpl>();
        node->initialize(&event, &store, &data);
    }

    Core::DescriptorStore store;
    std::unique_ptr<Core::DepthNodeDescriptor> descriptor;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
};

TEST_F(MolbrinTestRow, AStartProgramsTheBoardFromTheRowsList)
{
    const ConfigurationPtr configuration = node->getDefaultConfiguration();
    ASSERT_TRUE(configuration);
    store.selectNodeSpecificSettings(configuration);
    node->setConfiguration(configuration);
    // The row's default configuration measures at 48 MHz: 149896224 / 48000000 = 3.122838.
    EXPECT_NEAR(node->getRange(), 3.122838F, 1e-6F);
    clearBoard();
    node->startStreaming(configuration);
    const std::vector<CameraModel::FX2CameraBoardModel::Transfer> sent = transfers();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].value, 3);
    EXPECT_EQ(sent[0].index, 0);
    EXPECT_EQ(sent[1].index, 1);
    EXPECT_EQ(sent[2].request, 0xBB) << "the image right after the pin-3 pulse";
    // The expected image is looked up under the row's own name for it, so size and hash follow the
    // row.
    const CameraModel::FpgaImage& image = *CameraModel::findFpgaImage(Rows::boardImage);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->board().announcedSize(), image.size / 2);
    EXPECT_EQ(camera->board().imageHash(),
              CameraModel::FX2CameraBoardModel::hash(CameraModel::fpgaImageBytes(image)));
    // These end states show that the commands after the upload ran too: the register window, the
    // board device and the controller each hold the value from the row.
    EXPECT_EQ(camera->window().value(5), 0x34u);
    EXPECT_EQ(camera->device27().value(9), 0xABCDEFu);
    EXPECT_EQ(camera->controller().value(16), 0x0102u);
}

} // namespace
} // namespace Kestravion::Test
