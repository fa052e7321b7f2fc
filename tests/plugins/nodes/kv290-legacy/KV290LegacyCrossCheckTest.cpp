// Cross-check of the legacy KV290 generator with the KV290 USB camera's tables: the standard modes that both
// offer program the QVGA-D fields and the frame geometry registers of the TOF controller alike.
#include "KV290LegacyModesFixture.h"
#include "plugins/descriptor-store/SelectedDepth.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV290LegacyCrossCheck = KV290LegacyModesTest;

// What a list leaves in the sensor's fields (legacy ids) and the controller's registers.
struct FinalValues
{
    std::map<uint32_t, uint32_t> fields;
    std::map<uint32_t, uint32_t> registers;
};

FinalValues legacyFinalValues(const CommandList& commands)
{
    FinalValues values;
    for (const Record& record : recordsOf(commands)) {
        if (record.kind == "field")
            values.fields[record.target] = record.value;
        else if (record.kind == "ctl")
            values.registers[record.target] = record.value;
    }
    return values;
}

// The camera's lists name a sensor field by its table index, the legacy lists by index + 1.
FinalValues cameraFinalValues(const CommandList& commands)
{
    FinalValues values;
    for (const auto& command : commands) {
        const auto* uvc = dynamic_cast<const IO::UVCCommandRequest*>(command.get());
        if (!uvc)
            continue;
        if (uvc->prefix == IO::UVC_PREFIX_SENSOR_FIELD)
            values.fields[uvc->address + 1] = uvc->value;
        else if (uvc->prefix == IO::UVC_PREFIX_CONTROLLER_REGISTER)
            values.registers[uvc->address] = uvc->value;
    }
    return values;
}

std::string fieldName(uint32_t id)
{
    return id >= 1 && id <= IO::qvgadFieldTable.size() ? IO::qvgadFieldTable[id - 1].name : "?";
}

TEST_F(KV290LegacyCrossCheck, StandardModesEndWithTheCameraTablesValues)
{
    // The camera's rows are the product's: without them the case fails.
    const Core::TableTest::SelectedDepth camera(HardwareIDs{0x6D1A, 0x0B90, 5, 0});
    const std::vector<ConfigurationPtr> legacy = build({.depthFlags = 0x200});
    const std::set<uint32_t> comparedRegisters{0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 23, 24};
    for (const uint16_t uid : {0x101, 0x102, 0x103, 0x104, 0x220, 0x221, 0x223, 0x224}) {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << uid);
        const auto mode = std::find_if(legacy.begin(), legacy.end(), [&](const ConfigurationPtr& item) {
            return item->getSectionUID() == uid;
        });
        ASSERT_NE(mode, legacy.end());
        const FinalValues ours = legacyFinalValues((*mode)->getCommands());
        const FinalValues theirs = cameraFinalValues(camera.commands(uid));
        std::size_t shared = 0;
        for (const auto& [id, value] : ours.fields) {
            const auto other = theirs.fields.find(id);
            if (other == theirs.fields.end())
                continue;
            ++shared;
            EXPECT_EQ(value, other->second) << "field " << id << " " << fieldName(id);
        }
        EXPECT_GT(shared, 50u) << "both lists program the sensor";
        for (const uint32_t address : comparedRegisters) {
            ASSERT_TRUE(ours.registers.count(address)) << "register " << address;
            ASSERT_TRUE(theirs.registers.count(address)) << "register " << address;
            EXPECT_EQ(ours.registers.at(address), theirs.registers.at(address)) << "register " << address;
        }
    }
}

} // namespace
} // namespace Kestravion::Test
