// The fixture of the CDK node suites: a CDK board model with memory images from the image writer behind the
// model back end, a descriptor keyed as the board answers, and the node initialised over them.
#pragma once

#include "camera-model/CdkBoardModel.h"
#include "camera-model/CdkMemoryImage.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugins/cdk/node/TICDKNodeImpl.h"
#include "plugins/cdk/node/support/CdkModelBackend.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {

using CameraModel::CdkBoardModel;
using CameraModel::CdkMemoryImage;
using CameraModel::CdkSensorModel;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;

// A board stack each interpreter library accepts: sensor and controller board, the illumination boards at
// 0x54 and 0x55, the board at 0x56 and the TFC firmware.
struct StackIds
{
    std::array<CdkMemoryImage::BoardEntry, 5> boards; // 0x56, 0x53, 0x52, 0x54, 0x55
    uint32_t tfcFirmware = 0;
};

inline StackIds stackOf(CdkSensorModel::Sensor sensor)
{
    if (sensor == CdkSensorModel::Sensor::QVGA_A)
        return {{{{9, 1, 0x56}, {3, 1, 0x53}, {2, 1, 0x52}, {4, 1, 0x54}, {4, 1, 0x55}}}, 25};
    return {{{{9, 1, 0x56}, {0x103, 0x1100, 0x53}, {0x102, 0x2000, 0x52}, {4, 1, 0x54}, {4, 1, 0x55}}},
            0x102};
}

struct BoardSetUp
{
    CdkSensorModel::Sensor sensor = CdkSensorModel::Sensor::QVGA_D;
    uint16_t usbFirmware = 6;
    uint8_t sensorIdFormat = 2;
    uint8_t controllerIdFormat = 2;
    bool tfcFirmware = true;
    uint32_t pllLocks = 0x38;
    bool sensorBoard = true;
    bool controllerBoard = true;
    // The intrinsics table behind the sensor board id; none: the memory stays erased there.
    std::vector<CdkMemoryImage::IntrinsicsRecord> intrinsics{};
    bool intrinsicsTable = true;
    // The directory count and the slots' bytes, slot 0 first (empty: a free, erased slot).
    uint8_t directoryCount = 0;
    std::vector<std::vector<uint8_t>> slots{};
    std::string serialNumber = "ab1";
};

// The message of the Exception that call raises, or "(no failure)".
template <typename Exception, typename Call>
std::string failureText(Call&& call)
{
    try {
        call();
    } catch (const Exception& failure) {
        return failure.message();
    }
    return "(no failure)";
}

class CdkNodeTest : public testing::Test
{
protected:
    static constexpr HardwareIDs s_boardIds{0x0451, 0x9100, 0, 0};

    // The board model with its memories written from the layouts, attached to the model back end.
    void makeBoard(const BoardSetUp& setUp = {})
    {
        model = std::make_shared<CdkBoardModel>(setUp.sensor, setUp.usbFirmware);
        const StackIds stack = stackOf(setUp.sensor);
        constexpr uint8_t addresses[] = {0x56, 0x53, 0x52, 0x54, 0x55};
        for (std::size_t i = 0; i < 5; ++i) {
            const uint8_t address = addresses[i];
            if ((address == 0x53 && !setUp.sensorBoard) || (address == 0x52 && !setUp.controllerBoard))
                continue;
            const uint8_t format = address == 0x53   ? setUp.sensorIdFormat
                                   : address == 0x52 ? setUp.controllerIdFormat
                                                     : uint8_t{2};
            model->loadMemory(address, CdkMemoryImage::boardId(format, stack.boards[i]));
        }
        const unsigned sensorData = setUp.sensorIdFormat == 1 ? 9 : 11;
        if (setUp.intrinsicsTable)
            model->loadMemory(0x53,
                              CdkMemoryImage::intrinsicsTable(setUp.intrinsics, setUp.sensorIdFormat == 2),
                              sensorData);
        const unsigned directory = dataAddress(setUp.controllerIdFormat);
        model->loadMemory(0x52, {setUp.directoryCount}, directory);
        for (std::size_t k = 0; k < setUp.slots.size(); ++k)
            model->loadMemory(0x52, setUp.slots[k], slotRegister(setUp.controllerIdFormat, k));
        model->loadMemory(0x51, CdkMemoryImage::serialNumber(setUp.serialNumber), 311);
        model->setTfcFirmwareVersion(setUp.tfcFirmware ? stack.tfcFirmware : 0xBEEF);
        model->setNoFirmwareMarker(0xBEEF);
        model->setPllLocks(setUp.pllLocks);
        CdkModelBackend::attach(model);
    }

    void initializeNode()
    {
        Core::DepthNodeDescriptor descriptor({.node = {.vendorId = s_boardIds.vendorId,
                                                       .productId = s_boardIds.productId,
                                                       .revision = s_boardIds.revision,
                                                       .interface = s_boardIds.interface,
                                                       .model = 7,
                                                       .nodeImplGUID = Plugin::tiCdkNodeGUID,
                                                       .avDeviceImplGUID = cdkModelVideoBackendGUID}});
        store.setNodeDescriptor(&descriptor);
        node = Utils::makeCounted<Plugin::TICDKNodeImpl>();
        node->initialize(&event, &store, &data);
    }

    void start(const BoardSetUp& setUp = {})
    {
        makeBoard(setUp);
        initializeNode();
        model->clearRequests();
    }

    void TearDown() override
    {
        if (node)
            node->dispose();
        node = {};
        CdkModelBackend::detach();
    }

    static unsigned dataAddress(uint8_t idFormat) { return idFormat == 1 ? 9 : 11; }
    static unsigned slotRegister(uint8_t idFormat, std::size_t slot)
    {
        return dataAddress(idFormat) + 1 + 156 * static_cast<unsigned>(slot);
    }

    // The configuration's slot bytes as the image writer makes them, for the present board stack.
    static CdkMemoryImage::Configuration storedOf(CdkSensorModel::Sensor sensor, const std::string& name,
                                                  std::vector<uint8_t> entries, uint16_t usbFirmware = 6)
    {
        const StackIds stack = stackOf(sensor);
        CdkMemoryImage::Configuration stored;
        stored.usbFirmwareVersion = usbFirmware;
        stored.tofFirmwareVersion = stack.tfcFirmware;
        // The header's order: sensor board, 0x54, 0x55, 0x56, controller board.
        stored.boards = {stack.boards[1], stack.boards[3], stack.boards[4], stack.boards[0], stack.boards[2]};
        stored.name = name;
        stored.commandEntries = std::move(entries);
        return stored;
    }

    // Frame rate 30 and QVGA with raw output mode 1, dealiasing off and the whole region: what
    // updateConfigurationFromState and a system-state write need.
    static std::vector<uint8_t> basicEntries(float framerate = 30.0F)
    {
        std::vector<uint8_t> entries;
        for (const auto& entry :
             {CdkMemoryImage::floatEntry(PARAMETER_TYPE_FRAME_RATE, framerate),
              CdkMemoryImage::intEntry(PARAMETER_TYPE_NATIVE_FRAME_FORMAT, 4),
              CdkMemoryImage::intEntry(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1),
              CdkMemoryImage::boolEntry(PARAMETER_TYPE_DEALIASING_ON, false),
              CdkMemoryImage::regionEntry(PARAMETER_TYPE_REGION_OF_INTEREST, 0, 0, 320, 240)})
            entries.insert(entries.end(), entry.begin(), entry.end());
        return entries;
    }

    // A depth configuration named name whose command list is one system-state request.
    ConfigurationPtr stateConfiguration(const std::string& name, IO::SystemStateMap parameters) const
    {
        ConfigurationPtr configuration(new DepthConfiguration());
        auto state = Utils::makeCounted<IO::setSystemStateRequest>();
        state->parameters = std::move(parameters);
        configuration->getCommands().push_back(state);
        configuration->setName(name);
        return configuration;
    }

    static IO::SystemStateMap basicState(float framerate = 30.0F)
    {
        IO::SystemStateMap state;
        state[PARAMETER_TYPE_FRAME_RATE] =
                Utils::makeCounted<IO::setFloatParameterRequest>(PARAMETER_TYPE_FRAME_RATE, framerate);
        state[PARAMETER_TYPE_NATIVE_FRAME_FORMAT] =
                Utils::makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_NATIVE_FRAME_FORMAT, 4);
        state[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
                Utils::makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
        state[PARAMETER_TYPE_DEALIASING_ON] =
                Utils::makeCounted<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, false);
        state[PARAMETER_TYPE_REGION_OF_INTEREST] =
                Utils::makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{0, 0, 320, 240});
        return state;
    }

    std::vector<uint8_t> memoryBytes(uint8_t device, unsigned first, std::size_t count) const
    {
        const std::vector<uint8_t>& memory = model->memory(device);
        return {memory.begin() + first, memory.begin() + first + static_cast<std::ptrdiff_t>(count)};
    }

    std::size_t countWarnings(const std::string& text) const
    {
        const std::vector<std::string> warnings = log.warnings();
        return static_cast<std::size_t>(std::count(warnings.begin(), warnings.end(), text));
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::shared_ptr<CdkBoardModel> model;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    Utils::SmartPtr<Plugin::TICDKNodeImpl> node;
};

} // namespace Kestravion::Test
