// The fixture of the KV1xx depth node tests: the OV0570 bridge model of a camera (CTRL at address 1) behind
// the model back end, a descriptor with the family's ROM elements, lists and configurations, and the node
// initialised over them.
#pragma once

#include "camera-model/KV1xxEEPROMImage.h"
#include "camera-model/OV0570BridgeModel.h"
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/nodes/kv170v2-depth/LayoutDescriptor.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {

using CameraModel::OV0570BridgeModel;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;

// The bridge's table: USB back end, CTRL at address 1 (index 1), TOF controller at 0x21, RGB sensor.
inline constexpr std::size_t ctrlIndex = 1;
inline constexpr std::size_t tofIndex = 2;

inline std::shared_ptr<OV0570BridgeModel> cameraModel()
{
    return std::make_shared<OV0570BridgeModel>(
            OV0570BridgeModel::Header{}, std::vector<OV0570BridgeModel::Device>{{1, 1, false, 0x0000, 0},
                                                                                {0, 0, false, 0x0001, 0},
                                                                                {1, 1, false, 0x0021, 0},
                                                                                {0, 0, false, 0x9711, 0}});
}

inline ConfigurationPtr depthConfiguration(int framerate, DepthNodeEnumerationValues::CameraMode mode,
                                           bool saturation, int16_t offset)
{
    return ConfigurationPtr(new DepthConfiguration(FRAME_FORMAT_QVGA, framerate, mode, saturation,
                                                   Core::createFourCC(Core::FOURCC_I8IQ), 0xFFFF, offset));
}

inline Utils::SmartPtr<IO::xuRequest> tofCommand(unsigned int address, unsigned int value)
{
    return Utils::makeCounted<IO::UVCCommandRequest>(IO::UVC_PREFIX_CONTROLLER_REGISTER, address, value);
}

struct NodeSetUp
{
    uint64_t flags = 0x8;
    uint64_t capabilities = 0x1;
    // What the lists write to register 68, the accelerometer divisor.
    unsigned int register68 = 120;
};

// A camera whose EEPROM holds phase delays 100 (close mode) and 200 (long range), listing a 30 fps
// close-mode configuration (offset 5, the default) and a 60 fps long-range one; its lists write registers
// 28, 68 (120) and 1005, its stop list register 2.
template <typename Node>
class KV1xxNodeTest : public testing::Test
{
protected:
    void start(NodeSetUp setUp = {})
    {
        model = cameraModel();
        CameraModel::KV1xxEEPROMImage image;
        image.putShorts(LayoutElements::phase.address, {100, 100, 100, 100, 200, 200, 200, 200});
        image.putWordReversedStringDescriptor(LayoutElements::serialNumber.address, "NODE1");
        model->loadEEPROM(0, image.bytes());
        model->setRegister(ctrlIndex, 0, 2);
        ModelBackend::attach(model);

        Core::DepthNodeDescriptor descriptor = layoutDescriptor(layoutElements(true), true);
        descriptor.avDeviceImplGUID = modelVideoBackendGUID;
        descriptor.depthFlags = setUp.flags;
        descriptor.depthCapabilities = setUp.capabilities;
        descriptor.preCommonSettings.emplace(
                {tofCommand(28, 4), tofCommand(68, setUp.register68), tofCommand(1005, 0x0A0A)});
        descriptor.stopCommonSettings.emplace({tofCommand(2, 0)});
        closeMode = depthConfiguration(30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false, 5);
        longRange = depthConfiguration(60, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, true, -2);
        descriptor.configurations.emplace({closeMode, longRange});
        descriptor.defaultConfigurations.emplace().push_back({Core::PROFILE_STREAMING, closeMode});
        store.setNodeDescriptor(&descriptor);
        store.setProfile(Core::PROFILE_STREAMING);

        event.hardwareIds.revision = 1107;
        node = Utils::makeCounted<Node>();
        node->initialize(&event, &store, &data);
        model->clearFrames();
    }

    void TearDown() override
    {
        if (node)
            node->dispose();
        ModelBackend::detach();
    }

    // The values written to a TOF controller register, oldest first.
    std::vector<uint32_t> tofWrites(uint32_t address) const
    {
        std::vector<uint32_t> values;
        for (const auto& write : model->registerWrites(tofIndex)) {
            if (write.address == address)
                values.push_back(write.value);
        }
        return values;
    }

    std::size_t countWarnings(const std::string& text) const
    {
        const std::vector<std::string> warnings = log.warnings();
        return static_cast<std::size_t>(std::count(warnings.begin(), warnings.end(), text));
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::shared_ptr<OV0570BridgeModel> model;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    Utils::SmartPtr<Node> node;
    ConfigurationPtr closeMode;
    ConfigurationPtr longRange;
};

} // namespace Kestravion::Test
