// The legacy KV290 generator's suites without a device: a ROM layout reporting chosen types and noting the
// calibrations asked of it, a descriptor with chosen flags, capabilities and value 48, and the records of a
// command list read back as controller writes, sensor field writes, pauses and illumination writes.
#pragma once

#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/sleepRequest.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyModeGenerator.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacySequences.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

using CommandList = DepthBaseConfiguration::CommandList;
namespace LegacyModes = Plugin::LegacyModes;

// Reports its three types; each calibration asked for is noted and answered with the UID as phase offset,
// or fails with IOPluginException "calibration %" for failingUid.
class ChosenTypesLayout : public Plugin::ROMLayoutInterface
{
public:
    ROM::Configuration getCalibration(uint16_t uid) override
    {
        requests.push_back(uid);
        if (failingUid && uid == *failingUid)
            throw Plugin::IOPluginException("calibration " + std::to_string(uid));
        ROM::Configuration calibration;
        calibration.m_phaseOffset1 = ROM::PhaseOffset(static_cast<int16_t>(uid));
        return calibration;
    }
    void setCalibration(uint16_t, ROM::Configuration) override {}
    ImageRegistrationCalibration getSystemCalibration() const override { return {}; }
    void setSystemCalibration(const ImageRegistrationCalibration&) override {}
    uint16_t getPrvNumber() const override { return 0; }
    void setPrvNumber(uint16_t) override {}
    std::string getProductionId() const override { return {}; }
    void setProductionId(const std::string&) override {}
    ROM::LensType getLensType() const override { return lens; }
    void setLensType(ROM::LensType) override {}
    ROM::SensorType getSensorType() const override { return sensor; }
    void setSensorType(ROM::SensorType) override {}
    ROM::IlluminationType getIlluminationType() const override { return illumination; }
    void setIlluminationType(ROM::IlluminationType) override {}
    ROM::DiffuserType getDiffuserType() const override { return ROM::DIFFUSER_TYPE_INVALID; }
    void setDiffuserType(ROM::DiffuserType) override {}
    ROM::SystemInfo getSystemInfo() const override { return {}; }

    ROM::LensType lens = ROM::LENS_TYPE_L7P_QK420915C;
    ROM::SensorType sensor = ROM::SENSOR_TYPE_X7310;
    ROM::IlluminationType illumination = ROM::ILLUMINATION_TYPE_PELI_75X51;
    std::optional<uint16_t> failingUid;
    std::vector<uint16_t> requests;
};

struct BoardTypes
{
    int lens = 0;
    int sensor = 0;
    int illumination = 0;
    uint64_t depthFlags = 0;
    uint64_t capabilities = 0;
    std::optional<unsigned int> value48{};
    uint32_t productId = 0x1003;
};

// One record of a list, by kind: "ctl", "field" (target = field id), "aux", "sleep" or "other".
struct Record
{
    std::string kind;
    uint32_t target = 0;
    uint32_t value = 0;

    bool operator==(const Record&) const = default;
};

inline Record recordOf(const IO::xuRequest& request)
{
    if (request.type == IO::XU_REQUEST_SLEEP)
        return {"sleep", 0, static_cast<const IO::sleepRequest&>(request).duration};
    if (request.type != IO::XU_REQUEST_SET_I2C_REGISTER)
        return {"other", static_cast<uint32_t>(request.type), 0};
    const auto& write = static_cast<const IO::setI2CRegisterRequest&>(request);
    if (write.slaveAddress == 0x21 && write.addressLength == 1 && write.valueLength == 2)
        return {"ctl", write.registerAddress, write.value};
    if (write.slaveAddress == 0x42 && write.addressLength == 1 && write.valueLength == 4 &&
        write.registerAddress >= 2000)
        return {"field", write.registerAddress - 2000, write.value};
    if (write.slaveAddress == 0x63 && write.addressLength == 1 && write.valueLength == 1)
        return {"aux", write.registerAddress, write.value};
    return {"other", write.slaveAddress, write.registerAddress};
}

inline std::vector<Record> recordsOf(const CommandList& commands, std::size_t from = 0)
{
    std::vector<Record> records;
    for (std::size_t i = from; i < commands.size(); ++i)
        records.push_back(recordOf(*commands[i]));
    return records;
}

inline Record ctl(uint32_t address, uint32_t value)
{
    return {"ctl", address, value};
}

// A field write named as the QVGA-D table names it.
inline Record fieldWrite(const char* name, uint32_t value)
{
    for (std::size_t i = 0; i < IO::qvgadFieldTable.size(); ++i) {
        if (std::string(IO::qvgadFieldTable[i].name) == name)
            return {"field", static_cast<uint32_t>(i + 1), value};
    }
    ADD_FAILURE() << "no field " << name;
    return {};
}

// The values written to one field, in order.
inline std::vector<uint32_t> valuesOf(const CommandList& commands, const char* name)
{
    const uint32_t id = fieldWrite(name, 0).target;
    std::vector<uint32_t> values;
    for (const Record& record : recordsOf(commands)) {
        if (record.kind == "field" && record.target == id)
            values.push_back(record.value);
    }
    return values;
}

// The section UIDs of a list, in its order.
inline std::vector<uint16_t> idsOf(const std::vector<Utils::SmartPtr<DepthBaseConfiguration>>& list)
{
    std::vector<uint16_t> ids;
    for (const auto& configuration : list)
        ids.push_back(configuration->getSectionUID());
    return ids;
}

// The generator and its sequences over a layout and a descriptor of the given types; the owner is a legacy
// node that is never initialised.
class KV290LegacyModesTest : public testing::Test
{
protected:
    void board(const BoardTypes& types)
    {
        layout.lens = static_cast<ROM::LensType>(types.lens);
        layout.sensor = static_cast<ROM::SensorType>(types.sensor);
        layout.illumination = static_cast<ROM::IlluminationType>(types.illumination);
        Core::DepthNodeDescriptor::Fields fields;
        fields.node.vendorId = 0x04B4;
        fields.node.productId = types.productId;
        fields.depthFlags = types.depthFlags;
        fields.depthCapabilities = types.capabilities;
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
        if (types.value48)
            descriptor->preCommonSettings.emplace(
                    {Utils::SmartPtr<IO::xuRequest>(Utils::makeCounted<IO::UVCCommandRequest>(
                            IO::UVC_PREFIX_CONTROLLER_REGISTER, 48u, *types.value48))});
        store.setNodeDescriptor(descriptor.get());
        store.setProfile(Core::PROFILE_STREAMING);
        productId = types.productId;
    }

    Plugin::KV290LegacyModeSources sources() { return {*owner, layout, registerMap, store, productId}; }
    Plugin::KV290LegacySequenceWriter sequences() { return Plugin::KV290LegacySequenceWriter(sources()); }
    Plugin::KV290LegacyModeGenerator generator() { return {sources(), {hasDefault, defaultUid}}; }

    // The list the node would hold after one build.
    std::vector<Plugin::KV290LegacyModeGenerator::ConfigurationPtr> build(const BoardTypes& types)
    {
        board(types);
        std::vector<Plugin::KV290LegacyModeGenerator::ConfigurationPtr> list;
        generator().buildModeList(list);
        return list;
    }

    Utils::SmartPtr<Plugin::KV290DepthLegacyImpl> owner = Utils::makeCounted<Plugin::KV290DepthLegacyImpl>();
    ChosenTypesLayout layout;
    IO::KV290_register_map registerMap;
    std::unique_ptr<Core::DepthNodeDescriptor> descriptor;
    Core::DescriptorStore store;
    uint32_t productId = 0x1003;
    bool hasDefault = false;
    uint16_t defaultUid = 0;
};

} // namespace Kestravion::Test
