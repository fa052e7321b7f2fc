// The legacy KV290 node's suites: the legacy board model behind the model test back end (its sensor at the
// table's power-up values), a descriptor with the ROM elements of the older boards, and the node initialised
// over them with the generated FPGA images as the installation's firmware.
#pragma once

#include "camera-model/KV290LegacyBoardModel.h"
#include "device-io/chips/support/ModelBackend.h"
#include "emulation/TaggedRomImage.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugins/common/FX2BoardFixture.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {

using CameraModel::KV290LegacyBoardModel;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
using Command = Utils::SmartPtr<IO::xuRequest>;
using Transfer = CameraModel::FX2CameraBoardModel::Transfer;

// Used twice in start: as the place the serial record is copied to, and as the address of ROM
// element 4. Both must stay the same for the node to find the record.
inline constexpr uint32_t legacySerialAddress = 0x133;
// Without this bit the node leaves pins 2 and 9 alone, as WithoutThePowerFlagNoPowerPinMoves
// shows. It is on by default here because many tests look for the final power-off.
inline constexpr uint64_t powerSwitchFlag = 0x20000;

// The address is one byte long in each request made here, while valueLength counts the bytes of
// the value. At slave 0x42 an address of 2000 plus an id means a sensor field, and a low address
// such as 94 means the whole register.
inline Command i2cWrite(unsigned int slave, unsigned int address, unsigned int value,
                        unsigned int valueLength)
{
    return Utils::makeCounted<IO::setI2CRegisterRequest>(slave, address, value, 1u, valueLength);
}

// A close mode with the single frequency 48 MHz, the second one being 0. The frame rate is left to
// the caller because the node checks it against the low latency setting.
inline ConfigurationPtr legacyConfiguration(uint16_t sectionUID, int framerate, std::vector<Command> commands)
{
    auto* depth = new DepthConfiguration(FRAME_FORMAT_QVGA, framerate,
                                         DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false,
                                         Core::createFourCC(Core::FOURCC_I8IQ), sectionUID, 0);
    depth->setModulationFrequencies(48.0F, 0.0F);
    depth->setCommands(commands);
    return ConfigurationPtr(depth);
}

// Tests fill this with designated initialisers, which must follow the order of declaration. Moving
// a member can therefore break calls such as {.legacyROM = ..., .versionElement = ...}.
struct LegacySetUp
{
    // The version the board reports. From 9 on the node reads the serial number; below that it
    // only warns.
    uint16_t firmware = 10;
    uint16_t controllerVersion = 0x0102;
    uint32_t vendorId = 0x04B4;
    uint32_t productId = 0x1003;
    uint64_t depthFlags = powerSwitchFlag;
    // The value 0x2 makes the node offer accelerometer operations besides the two it offers with
    // 0.
    uint64_t capabilities = 0;
    Core::DepthNodeDescriptor::SensorNameMap sensors{{10, "Temperature Sensor Laser"},
                                                     {0, "Temperature Sensor QVGAD"}};
    // The serial number record: "ABC1".
    std::vector<uint8_t> serialRecord{0x0A, 0x03, 'A', 0, 'B', 0, 'C', 0, '1', 0};
    // The legacy records (version, phase word, hardware bytes 4 and 5); none leaves them blank.
    std::optional<std::array<uint16_t, 4>> legacyROM{};
    // When false, ROM element 11 is left out of the descriptor. The legacy layout then warns and
    // loads neither version nor phase word.
    bool versionElement = true;
    std::vector<Emulation::TaggedRomSection> romSections{};
    // The value a descriptor command list writes to the accelerometer's scale register 48; none writes it.
    std::optional<unsigned int> accelerometerScale{};
};

// The ROM region of the FX2 development ids: 0x3000 to 0x4000, header at the end.
inline constexpr Emulation::TaggedRomRegion legacyRegion{0x3000, 0x1000, 10, false};

// A test that calls start more than once disposes of the node, drops it and detaches the board in
// between. The warning log is not renewed by start, so its counts run on through such a loop.
class KV290LegacyNodeTest : public FX2NodeTest<KV290LegacyBoardModel, Plugin::KV290DepthLegacyImpl>
{
protected:
    // Builds board and descriptor; initialises the node when initialise is set.
    void start(LegacySetUp setUp = {}, bool initialise = true)
    {
        auto model = std::make_shared<KV290LegacyBoardModel>(setUp.firmware, setUp.controllerVersion);
        // The record's first byte counts the whole record: 0x0A is two header bytes plus four
        // characters of two bytes each. The EEPROM is filled before the model is attached, so the
        // node meets the finished contents.
        std::copy(setUp.serialRecord.begin(), setUp.serialRecord.end(),
                  model->board().eeprom().begin() + legacySerialAddress);
        if (setUp.legacyROM) {
            const auto& rom = *setUp.legacyROM;
            model->writeLegacyROM(rom[0], rom[1], static_cast<uint8_t>(rom[2]), static_cast<uint8_t>(rom[3]));
        }
        if (!setUp.romSections.empty()) {
            const std::vector<uint8_t> region =
                    Emulation::TaggedRomImage::write(legacyRegion, setUp.romSections);
            std::copy(region.begin(), region.end(), model->board().eeprom().begin() + legacyRegion.base);
        }
        attach(model);

        Core::DepthNodeDescriptor::Fields fields;
        fields.node.vendorId = setUp.vendorId;
        fields.node.productId = setUp.productId;
        fields.node.avDeviceImplGUID = modelVideoBackendGUID;
        fields.depthCapabilities = setUp.capabilities;
        fields.depthFlags = setUp.depthFlags;
        // Each entry maps an element number to an address and a size in bytes. The hardware
        // element spans 6 bytes, so that bytes 4 and 5, which writeLegacyROM sets, lie within it.
        Core::DepthNodeDescriptor::ROMElementMap elements{
                {4, {legacySerialAddress, 255}},
                {0, {KV290LegacyBoardModel::phaseElementAddress, 2}},
                {10, {KV290LegacyBoardModel::hardwareElementAddress, 6}}};
        if (setUp.versionElement)
            elements[11] = {KV290LegacyBoardModel::versionElementAddress, 4};
        fields.romElements = elements;
        fields.sensorNames = setUp.sensors;
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
        if (setUp.accelerometerScale)
            descriptor->preCommonSettings.emplace({Command(Utils::makeCounted<IO::UVCCommandRequest>(
                    IO::UVC_PREFIX_CONTROLLER_REGISTER, 48u, *setUp.accelerometerScale))});
        // The store gets a plain pointer while the unique_ptr keeps ownership. A later start
        // replaces the descriptor, so the node using the old one has to be gone by then.
        store.setNodeDescriptor(descriptor.get());
        store.setProfile(Core::PROFILE_STREAMING);

        event.hardwareIds.vendorId = setUp.vendorId;
        event.hardwareIds.productId = setUp.productId;
        event.hardwareIds.revision = 90;
        node = Utils::makeCounted<Plugin::KV290DepthLegacyImpl>();
        if (initialise)
            node->initialize(&event, &store, &data);
    }

    // The vendor requests since the last clearBoard, without the controller's register traffic.
    std::vector<Transfer> boardRequests()
    {
        std::vector<Transfer> requests;
        for (const Transfer& transfer : transfers())
            if (transfer.request != 0xA4 && transfer.request != 0xB4)
                requests.push_back(transfer);
        return requests;
    }

    // Addresses in the order written, with repeats kept, so a test can check sequence as well as
    // presence.
    std::vector<uint32_t> writtenRegisters()
    {
        std::vector<uint32_t> registers;
        for (const auto& write : controllerWrites())
            registers.push_back(write.address);
        return registers;
    }

    // Counts entries equal to the whole text, not those merely containing it, over everything
    // logged since the fixture was built.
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
