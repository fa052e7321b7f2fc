// The KV290 node's suites: a KV290 board model behind the model test back end, a descriptor with the
// camera's sensors, serial number element, common lists and configurations, and the node initialised over
// them, with the generated FPGA images as the installation's firmware.
#pragma once

#include "camera-model/FpgaImages.h"
#include "camera-model/KV290BoardModel.h"
#include "device-io/chips/support/ModelBackend.h"
#include "emulation/TaggedRomImage.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/common/FX2BoardFixture.h"
#include "plugins/nodes/kv290-depth/KV290DepthImpl.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kestravion::Test {

using CameraModel::KV290BoardModel;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
using Command = Utils::SmartPtr<IO::xuRequest>;
using Write = CameraModel::RegisterFile::Write;

inline constexpr const char* kv290Image = "kv285_3_2_build58_EP4CE15M8.pse";

inline Command uvcCommand(IO::UVCPrefix prefix, unsigned int address, unsigned int value)
{
    return Utils::makeCounted<IO::UVCCommandRequest>(prefix, address, value);
}

inline Command controllerWrite(unsigned int address, unsigned int value)
{
    return uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, address, value);
}

inline ConfigurationPtr kv290Configuration(uint16_t sectionUID, int framerate, std::vector<uint16_t> uids,
                                           std::vector<Command> commands)
{
    auto* depth = new DepthConfiguration(FRAME_FORMAT_QVGA, framerate,
                                         DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, false,
                                         Core::createFourCC(Core::FOURCC_I8IQ), sectionUID, 0);
    depth->setModulationFrequencies(20.0F, 16.5F);
    depth->setCalibrationUIDs(std::move(uids));
    depth->setCommands(commands);
    return ConfigurationPtr(depth);
}

struct KV290SetUp
{
    uint16_t firmware = 10;
    uint16_t controllerVersion = 0x1302;
    uint32_t vendorId = 0x6D1A;
    uint32_t productId = 0x0B90;
    uint64_t capabilities = 0;
    Core::DepthNodeDescriptor::SensorNameMap sensors{{10, "Temperature Sensor Laser"},
                                                     {0, "Temperature Sensor QVGAD"}};
    std::string serial = "ABC1";
    // Raw bytes in place of the serial number's record.
    std::vector<uint8_t> serialRecord{};
    // The ROM region's sections; none leaves the region blank.
    std::vector<Emulation::TaggedRomSection> romSections{};
    // The descriptor's configurations in place of the three of the fixture.
    std::vector<ConfigurationPtr> configurations{};
};

// The KV290's ROM region: 0x3000 to 0xC000 in chunks of 10 bytes, its header at the end.
inline constexpr Emulation::TaggedRomRegion kv290Region{0x3000, 0x9000, 10, false};

// A system info section with the lens, sensor and illumination types.
inline Emulation::TaggedRomSection systemInfoSection(uint16_t lens, uint16_t sensor, uint16_t illumination)
{
    return {1, 1, 1,
            Emulation::TaggedRomPayload()
                    .typeNumber(0x04, lens)
                    .typeNumber(0x05, sensor)
                    .typeNumber(0x06, illumination)
                    .bytes()};
}

// The descriptor's lists: pre-common writes register 48 (the accelerometer scale, 30) and 24; each
// configuration uploads the image, then writes register 25; post-common writes 26, the stop list 27.
class KV290NodeTest : public FX2NodeTest<KV290BoardModel, Plugin::KV290DepthImpl>
{
protected:
    void start(KV290SetUp setUp = {})
    {
        auto model = std::make_shared<KV290BoardModel>(setUp.firmware, setUp.controllerVersion);
        if (!setUp.serial.empty())
            model->writeSerialNumber(setUp.serial);
        std::copy(setUp.serialRecord.begin(), setUp.serialRecord.end(),
                  model->board().eeprom().begin() + KV290BoardModel::serialRecordAddress);
        if (!setUp.romSections.empty()) {
            const std::vector<uint8_t> region =
                    Emulation::TaggedRomImage::write(kv290Region, setUp.romSections);
            std::copy(region.begin(), region.end(), model->board().eeprom().begin() + kv290Region.base);
        }
        attach(model);

        Core::DepthNodeDescriptor::Fields fields;
        fields.node.vendorId = setUp.vendorId;
        fields.node.productId = setUp.productId;
        fields.node.avDeviceImplGUID = modelVideoBackendGUID;
        fields.depthCapabilities = setUp.capabilities;
        fields.romElements =
                Core::DepthNodeDescriptor::ROMElementMap{{4, {KV290BoardModel::serialRecordAddress, 255}}};
        fields.sensorNames = setUp.sensors;
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
        descriptor->preCommonSettings.emplace({controllerWrite(48, 30), controllerWrite(24, 0x5800)});
        const std::vector<Command> own{Utils::makeCounted<IO::FwUploadRequest>(kv290Image),
                                       controllerWrite(25, 1)};
        if (setUp.configurations.empty())
            descriptor->configurations.emplace({kv290Configuration(0x0101, 60, {0x0101}, own),
                                                kv290Configuration(0x0303, 15, {0x0303, 0x0101}, own),
                                                kv290Configuration(0x0103, 45, {0x0103}, own)});
        else
            descriptor->configurations.emplace(setUp.configurations);
        descriptor->postCommonSettings.emplace({controllerWrite(26, 2)});
        descriptor->stopCommonSettings.emplace({controllerWrite(27, 3)});
        store.setNodeDescriptor(descriptor.get());
        store.setProfile(Core::PROFILE_STREAMING);

        event.hardwareIds.vendorId = setUp.vendorId;
        event.hardwareIds.productId = setUp.productId;
        event.hardwareIds.revision = 5;
        node = Utils::makeCounted<Plugin::KV290DepthImpl>();
        node->initialize(&event, &store, &data);
    }

    // The addresses of the controller writes, to check orders.
    std::vector<uint32_t> writtenRegisters()
    {
        std::vector<uint32_t> registers;
        for (const Write& write : controllerWrites())
            registers.push_back(write.address);
        return registers;
    }

    std::size_t countWarnings(const std::string& text) const
    {
        const std::vector<std::string> warnings = log.warnings();
        return static_cast<std::size_t>(std::count(warnings.begin(), warnings.end(), text));
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::unique_ptr<Core::DepthNodeDescriptor> descriptor;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
};

} // namespace Kestravion::Test
