// The CDK node through the real FX2 back end on the emulated CDK boards, with the node's test row and both
// interpreter libraries installed: each stack's interpreter, the stored configuration streamed as the node
// lists it, in frames of its region's size (before and after one of another region), a configuration stored
// that survives a reinitialisation, and a stack neither accepts.
#include "device-io/VideoDeviceProxy.h"
#include "emulation/ControlArea.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/configurations/ParameterRangeInternal.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugins/cdk/node/TICDKNodeImpl.h"
#include "plugins/descriptor-store/plugins/test-rows/cdk-node.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::CdkNode;

// The emulated board's place on the bus (tools/emulation/CdkBoardCameras.cpp).
constexpr uint8_t boardBus = 1;
constexpr uint8_t boardAddress = 5;
// Reads of a stream before it must have delivered its frames.
constexpr int maximumReads = 100;

class CdkNodeEmulated : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Emulation::ControlArea::fromEnvironment()) << "not under the camera rig";
        ASSERT_EQ(rigCommand("plug"), "ok");
        const HardwareIDs ids{Rows::vendor, Rows::product, Rows::revision, 0};
        ASSERT_TRUE(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
        event.busNumber = boardBus;
        event.deviceNumber = boardAddress;
        event.hardwareIds = ids;
        node = Utils::makeCounted<Plugin::TICDKNodeImpl>();
        node->initialize(&event, &store, &data);
    }

    void TearDown() override
    {
        if (node)
            node->dispose();
    }

    // The camera the rig emulates for this process.
    static std::string camera()
    {
        const std::unique_ptr<Emulation::ControlArea> control = Emulation::ControlArea::fromEnvironment();
        return control ? std::string(control->camera().name) : std::string();
    }

    template <typename Call>
    static std::string failureOf(Call call)
    {
        try {
            call();
        } catch (const Plugin::PluginException& failure) {
            return failure.message();
        }
        return "(no failure)";
    }

    std::vector<int> mixingModes()
    {
        const auto range = node->getParameterRange(PARAMETER_TYPE_MIXING_SIGNALS_MODE);
        const auto* set = dynamic_cast<const ParameterDiscreteSetInternal<int>*>(range.get());
        return set ? set->getSupportedValues() : std::vector<int>{};
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    Utils::SmartPtr<Plugin::TICDKNodeImpl> node;
};

TEST_F(CdkNodeEmulated, TheStackChoosesItsInterpreterAndStreamsAStoredConfiguration)
{
    if (camera() == "cdk-board-foreign") {
        EXPECT_EQ(node->getAccessMode(PARAMETER_TYPE_FRAME_RATE), ACCESS_MODE_READ_ONLY);
        EXPECT_EQ(failureOf([&] { node->startStreaming(node->getConfigurations().at(0)); }),
                  "No parameter interpreter is loaded");
        return;
    }
    EXPECT_EQ(mixingModes(),
              camera() == "cdk-board-qvga-a" ? (std::vector<int>{2, 3, 0, 1}) : (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(node->getSerialNumber(), "CDK0001");
    EXPECT_EQ(node->getImageRegistrationCalibration().depthIntrinsicsSource, ROM::OBJECT_SOURCE_DEVICE);
    const std::vector<Utils::SmartPtr<DepthBaseConfiguration>> stored = node->getConfigurations();
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0]->getName(), "stored");
    EXPECT_EQ(stored[0]->getFramerate(), 30);
    if (camera() != "cdk-board")
        return;

    // The stored configuration as the node lists it: frames of the board's four bytes a pixel over its
    // whole QVGA region. The same with its state's region replaced by a quarter of the frame.
    const Utils::SmartPtr<DepthBaseConfiguration>& whole = stored[0];
    EXPECT_EQ(whole->getFourCC().code, Core::FOURCC_I8IQ);
    Utils::SmartPtr<DepthBaseConfiguration> quarter(whole->clone(), whole.owner());
    DepthBaseConfiguration::CommandList commands;
    for (const auto& command : whole->getCommands()) {
        Utils::SmartPtr<IO::xuRequest> copy(command->clone(), command.owner());
        if (auto* state = dynamic_cast<IO::setSystemStateRequest*>(copy.get()))
            state->parameters[PARAMETER_TYPE_REGION_OF_INTEREST] =
                    Utils::makeCounted<IO::setRegionOfInterestRequest>(
                            RegionOfInterestInternal{0, 0, 160, 120});
        commands.push_back(copy);
    }
    quarter->setCommands(commands);
    // Each stream's transfers are its own region's, also after a stream of another size.
    std::vector<uint8_t> frame(320 * 240 * 4);
    for (const auto& [configuration, expected] :
         {std::pair{whole, 320 * 240 * 4}, {quarter, 160 * 120 * 4}, {whole, 320 * 240 * 4}}) {
        node->startStreaming(configuration);
        IO::VideoDeviceProxy& proxy = *node->getAVDeviceProxy();
        // A read waits a frame and a half for one; the board renders its frames when the first is due.
        int delivered = 0;
        for (int read = 0; read < maximumReads && delivered < 3; ++read) {
            long long timestamp = 0;
            int bytes = 0;
            if (proxy.readBuffer(frame.data(), static_cast<int>(frame.size()), &timestamp, &bytes) != 1)
                continue;
            ++delivered;
            EXPECT_EQ(bytes, expected);
        }
        EXPECT_EQ(delivered, 3);
        node->stopStreaming(0);
    }

    // A configuration stored now is there after the node initialises again.
    Utils::SmartPtr<DepthBaseConfiguration> kept = Utils::makeCounted<DepthConfiguration>();
    kept->setCommands(stored[0]->getCommands());
    kept->setName("kept");
    node->storeConfiguration(kept);
    node->loadControllerFirmware(std::vector<uint8_t>(2, 0), true);
    std::vector<std::string> names;
    for (const auto& configuration : node->getConfigurations())
        names.push_back(configuration->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"stored", "kept"}));
}

} // namespace
} // namespace Kestravion::Test
