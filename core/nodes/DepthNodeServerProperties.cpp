// The depth node server's property operations: the table of node-wide settings and per-context switches, and
// the getters, setters and read-only tests that read it.
#include "core/nodes/DepthNodeProperties.h"

#include <Kestravion/DepthNode.h>

#include "core/context/ContextServer.h"
#include "core/nodes/DepthNodeServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

namespace {

using S = DepthSetting;
using T = SettingType;
using Support = DepthSupportTest;

constexpr Support illuminationSupport{Support::Capabilities, 0x4, true, Support::NotSupported,
                                      "IlluminationLevel"};
constexpr Support noFanSupport{Support::Flags, 0x1, true, Support::InvalidOperation, "_noFan"};

constexpr Support highSensitivity(Support::Failure failure, const char* feature)
{
    return {Support::Flags, 0x100, true, failure, feature};
}

// Rows in the order of the enumeration.
constexpr DepthSettingRow settingRows[] = {
        {.setting = S::CoordinateSystemType,
         .property = "coordinateSystemType",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.coordinateSystemType; }},
        // Read by the plug-in at once; the processor gets it with the next full copy.
        {.setting = S::_noFan,
         .property = "_noFan",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d._noFan; },
         .support = noFanSupport,
         .refresh = false},
        {.setting = S::ConfidenceThreshold,
         .property = "confidenceThreshold",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.confidenceThreshold; },
         .range = RangeKind::Descriptor},
        // Goes to the camera first, and is stored only when the camera took it.
        {.setting = S::IlluminationLevel,
         .property = "illuminationLevel",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.illuminationLevel; },
         .support = illuminationSupport,
         .range = RangeKind::Fixed,
         .minimum = 1,
         .maximum = 100,
         .refresh = false},
        {.setting = S::EnableDenoising,
         .property = "enableDenoising",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d.enableDenoising; }},
        {.setting = S::HighSensitivityMode,
         .property = "highSensitivityMode",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.binningArgs.mode; },
         .support = highSensitivity(Support::NotSupported, "HighSensitivityMode"),
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 2},
        {.setting = S::HighSensitivityModeParameter1,
         .property = "highSensitivityModeParameter1",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.binningArgs.threshold; },
         .support = highSensitivity(Support::InvalidOperation, "HighSensitivityModeParameter1"),
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 65535},
        {.setting = S::HighSensitivityModeParameter2,
         .property = "highSensitivityModeParameter2",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.binningArgs.maxBlockSize; },
         .support = highSensitivity(Support::InvalidOperation, "HighSensitivityModeParameter2"),
         .range = RangeKind::Fixed,
         .minimum = 2,
         .maximum = 16},
        {.setting = S::EnableFilter1,
         .property = "enableFilter1",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d.confidenceFilterArgs.enabled; }},
        {.setting = S::EnableFilter2,
         .property = "enableFilter2",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d.pixelDensityFilterArgs.enabled; }},
        {.setting = S::EnableFilter3,
         .property = "enableFilter3",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d.eparSmootherFilterArgs.enabled; }},
        {.setting = S::EnableFilter4,
         .property = "enableFilter4",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d.flyingPixelRemovalFilterArgs1.enabled; }},
        {.setting = S::EnableFilter8,
         .property = "enableFilter8",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d.flyingPixelRemovalFilterArgs2.enabled; }},
        {.setting = S::EnableFilter9,
         .property = "enableFilter9",
         .type = T::Bool,
         .field = [](DepthProcessorData& d) -> void* { return &d.shampooFilterArgs.enabled; }},
        {.setting = S::Filter1Parameter1,
         .property = "filter1Parameter1",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.confidenceFilterArgs.yMax; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 32000},
        {.setting = S::Filter1Parameter2,
         .property = "filter1Parameter2",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.confidenceFilterArgs.cy2Min; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 100000},
        {.setting = S::Filter1Parameter3,
         .property = "filter1Parameter3",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.confidenceFilterArgs.sureBadPix; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 32000},
        {.setting = S::Filter1Parameter4,
         .property = "filter1Parameter4",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.confidenceFilterArgs.sureGoodPix; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 32000},
        {.setting = S::Filter2Parameter1,
         .property = "filter2Parameter1",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.pixelDensityFilterArgs.maxBadNeighbors; },
         .range = RangeKind::Fixed,
         .minimum = 1,
         .maximum = 8},
        {.setting = S::Filter3Parameter1,
         .property = "filter3Parameter1",
         .type = T::Float,
         .field = [](DepthProcessorData& d) -> void* { return &d.eparSmootherFilterArgs.alpha; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 1},
        {.setting = S::Filter3Parameter2,
         .property = "filter3Parameter2",
         .type = T::Float,
         .field = [](DepthProcessorData& d) -> void* { return &d.eparSmootherFilterArgs.beta; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 1},
        // Up to 32000, so that its default read back can be written again.
        {.setting = S::Filter3Parameter3,
         .property = "filter3Parameter3",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.eparSmootherFilterArgs.rangeThreshold; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 32000},
        {.setting = S::Filter4Parameter1,
         .property = "filter4Parameter1",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.flyingPixelRemovalFilterArgs1.delta; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 32000},
        {.setting = S::Filter8Parameter1,
         .property = "filter8Parameter1",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.flyingPixelRemovalFilterArgs2.delta; },
         .range = RangeKind::Fixed,
         .minimum = 0,
         .maximum = 32000},
        {.setting = S::Filter9Parameter1,
         .property = "filter9Parameter1",
         .type = T::Int,
         .field = [](DepthProcessorData& d) -> void* { return &d.shampooFilterArgs.iter; },
         .range = RangeKind::Fixed,
         .minimum = 1,
         .maximum = 100},
        // The lower bound 0.01 is a double: the float nearest to it lies below and is refused.
        {.setting = S::Filter9Parameter2,
         .property = "filter9Parameter2",
         .type = T::Float,
         .field = [](DepthProcessorData& d) -> void* { return &d.shampooFilterArgs.lambda; },
         .range = RangeKind::Fixed,
         .minimum = 0.01,
         .maximum = 100},
        // Up to 15, so that its default read back can be written again.
        {.setting = S::Filter9Parameter3,
         .property = "filter9Parameter3",
         .type = T::Float,
         .field = [](DepthProcessorData& d) -> void* { return &d.shampooFilterArgs.sigma; },
         .range = RangeKind::Fixed,
         .minimum = 0.01,
         .maximum = 15},
        {.setting = S::Filter9Parameter4,
         .property = "filter9Parameter4",
         .type = T::Float,
         .field = [](DepthProcessorData& d) -> void* { return &d.shampooFilterArgs.tau; },
         .range = RangeKind::Fixed,
         .minimum = 0.01,
         .maximum = 2},
};
static_assert(std::size(settingRows) == static_cast<std::size_t>(DepthSetting::Count));

struct OutputRow
{
    DepthOutput output;
    const char* property;
    std::atomic<bool> DepthNodeServer::ContextSettings::*field;
    Support support;
};

using Switches = DepthNodeServer::ContextSettings;
using O = DepthOutput;

constexpr OutputRow outputRows[] = {
        {O::EnableConfidenceMap, "enableConfidenceMap", &Switches::enableConfidenceMap, {}},
        {O::EnablePhaseMap, "enablePhaseMap", &Switches::enablePhaseMap, {}},
        {O::EnableDepthMap, "enableDepthMap", &Switches::enableDepthMap, {}},
        {O::EnableDepthMapFloatingPoint,
         "enableDepthMapFloatingPoint",
         &Switches::enableDepthMapFloatingPoint,
         {}},
        {O::EnableVertices, "enableVertices", &Switches::enableVertices, {}},
        {O::EnableVerticesFloatingPoint,
         "enableVerticesFloatingPoint",
         &Switches::enableVerticesFloatingPoint,
         {}},
        {O::DepthMap3Planes, "depthMap3Planes", &Switches::depthMap3Planes, {}},
        {O::DepthMapFloatingPoint3Planes,
         "depthMapFloatingPoint3Planes",
         &Switches::depthMapFloatingPoint3Planes,
         {}},
        {O::EnableUvMap,
         "enableUvMap",
         &Switches::enableUvMap,
         {Support::Flags, 0x80000, false, Support::InvalidOperation, "EnableUvMap"}},
        {O::EnableAccelerometer,
         "enableAccelerometer",
         &Switches::enableAccelerometer,
         {Support::Capabilities, 0x3, true, Support::NotSupported, "EnableAccelerometer"}},
};
static_assert(std::size(outputRows) == static_cast<std::size_t>(DepthOutput::Count));

// The property names of the lists, in their order.
#define KESTRAVION_DEPTH_PROPERTY_NAME(Name, name, Type) #name,
constexpr std::string_view settingNames[] = {KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_DEPTH_PROPERTY_NAME)};
constexpr std::string_view outputNames[] = {KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_DEPTH_PROPERTY_NAME)};
#undef KESTRAVION_DEPTH_PROPERTY_NAME

// Whether each row sits at the place of its enumerator and carries the name the list gives it there: the
// lookups index the rows by enumerator, and a name names the property in errors and events.
template <typename Row, typename Key, std::size_t count, std::size_t nameCount>
constexpr bool rowsFollowList(const Row (&rows)[count], Key Row::*key,
                              const std::string_view (&names)[nameCount])
{
    if (count != nameCount)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].*key != static_cast<Key>(i) || rows[i].property != names[i])
            return false;
    }
    return true;
}
static_assert(rowsFollowList(settingRows, &DepthSettingRow::setting, settingNames),
              "a setting row is out of the order or names of KESTRAVION_DEPTH_NODE_SETTINGS");
static_assert(rowsFollowList(outputRows, &OutputRow::output, outputNames),
              "an output row is out of the order or names of KESTRAVION_DEPTH_NODE_OUTPUTS");

const OutputRow& outputRow(DepthOutput output)
{
    return outputRows[static_cast<std::size_t>(output)];
}

// Integers in decimal, float bounds and values with six significant digits (0.01, 100).
std::string numberText(SettingType type, double value)
{
    if (type != SettingType::Float)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A value NaN never lies inside.
bool isInside(double value, double minimum, double maximum)
{
    return value >= minimum && value <= maximum;
}

double readField(const DepthSettingRow& row, DepthProcessorData& data)
{
    void* field = row.field(data);
    switch (row.type) {
    case SettingType::Bool:
        return *static_cast<bool*>(field) ? 1.0 : 0.0;
    case SettingType::Int:
        return *static_cast<std::int32_t*>(field);
    case SettingType::Float:
        return *static_cast<float*>(field);
    }
    return 0.0;
}

// Compares as the field's type, so that a float equal to the stored one counts as unchanged.
bool writeField(const DepthSettingRow& row, DepthProcessorData& data, double value)
{
    void* field = row.field(data);
    switch (row.type) {
    case SettingType::Bool:
        return std::exchange(*static_cast<bool*>(field), value != 0.0) != (value != 0.0);
    case SettingType::Int: {
        const auto stored = static_cast<std::int32_t>(value);
        return std::exchange(*static_cast<std::int32_t*>(field), stored) != stored;
    }
    case SettingType::Float: {
        const auto stored = static_cast<float>(value);
        return std::exchange(*static_cast<float*>(field), stored) != stored;
    }
    }
    return false;
}

// Whether a descriptor with those capabilities and flags passes test.
bool isSupported(const DepthSupportTest& test, std::uint64_t capabilities, std::uint64_t flags)
{
    if (test.word == DepthSupportTest::None)
        return true;
    const std::uint64_t word = test.word == DepthSupportTest::Capabilities ? capabilities : flags;
    return ((word & test.mask) != 0) == test.presentWhenSet;
}

} // namespace

const DepthSettingRow& depthSettingRow(DepthSetting setting)
{
    return settingRows[static_cast<std::size_t>(setting)];
}

bool DepthNodeServer::supports(const DepthSupportTest& test)
{
    // A node that was never opened has no descriptor to refuse with; it cannot stream either.
    const DescriptorStore* store = getDescriptorStore();
    if (!store)
        return true;
    return isSupported(test, store->getDepthCapabilities(), store->getDepthFlags());
}

void DepthNodeServer::checkSupport(const DepthSupportTest& test)
{
    if (supports(test))
        return;
    if (test.failure == DepthSupportTest::InvalidOperation)
        throw PInvalidOperationException::create("% is not supported by this device", test.feature);
    throw PNotSupportedException::create(Utils::Format("% is not supported by this device") % test.feature);
}

double DepthNodeServer::getSetting(ContextImpl* caller, DepthSetting setting)
{
    {
        Checked checked(*this, ContextServer::fromCaller(caller), false);
    }
    AutoLock lock(m_recordLock);
    return readField(depthSettingRow(setting), m_processorData);
}

bool DepthNodeServer::settingIsReadOnly(ContextImpl* caller, DepthSetting setting)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    return isRemovalStarted() || !supports(depthSettingRow(setting).support) || !isControlledBy(context);
}

void DepthNodeServer::setSetting(ContextImpl* caller, DepthSetting setting, double value)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    const DepthSettingRow& row = depthSettingRow(setting);
    {
        Checked checked(*this, context, true);
    }
    checkSupport(row.support);
    double minimum = row.minimum;
    double maximum = row.maximum;
    if (row.range == RangeKind::Descriptor) {
        const DescriptorStore* store = getDescriptorStore();
        const ConfidenceThresholdRange range =
                store ? store->getConfidenceThresholdRange() : ConfidenceThresholdRange();
        minimum = range.minimum;
        maximum = range.maximum;
    }
    if (row.range != RangeKind::None && !isInside(value, minimum, maximum))
        throw PArgumentException::create(row.property, "out of range (min: %, max: %, step: 1): asked %",
                                         numberText(row.type, minimum), numberText(row.type, maximum),
                                         numberText(row.type, value));
    checkControl(context);
    if (setting == DepthSetting::HighSensitivityModeParameter2) {
        // Every stored value is a power of two, so an equal value never reaches this test.
        const auto size = static_cast<std::int32_t>(value);
        if ((size & (size - 1)) != 0)
            throw PArgumentException::create("HighSensitivityModeParameter2", "% is not a power of two",
                                             size);
    }
    const bool changed = setting == DepthSetting::IlluminationLevel ? writeIlluminationLevel(value)
                         : row.refresh ? changeProcessorData([&](DepthProcessorData& data) {
                               return writeField(row, data, value);
                           })
                                       : writeRecordOnly(row, value);
    if (changed)
        raisePropertyChanged(*this, DepthNode::type(), row.property, nullptr);
}

bool DepthNodeServer::writeRecordOnly(const DepthSettingRow& row, double value)
{
    AutoLock lock(m_recordLock);
    return writeField(row, m_processorData, value);
}

bool DepthNodeServer::writeIlluminationLevel(double value)
{
    const DepthSettingRow& row = depthSettingRow(DepthSetting::IlluminationLevel);
    {
        AutoLock lock(m_recordLock);
        if (readField(row, m_processorData) == value)
            return false;
    }
    // The camera takes the level first; a refusal leaves the stored one as it was.
    applyIlluminationLevel(static_cast<std::int32_t>(value));
    return writeRecordOnly(row, value);
}

bool DepthNodeServer::getOutput(ContextImpl* caller, DepthOutput output)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    {
        Checked checked(*this, context, false);
    }
    return getContextSettings(context).*outputRow(output).field;
}

bool DepthNodeServer::outputIsReadOnly(ContextImpl* caller, DepthOutput output)
{
    ContextServer::fromCaller(caller);
    return isRemovalStarted() || !supports(outputRow(output).support);
}

void DepthNodeServer::setOutput(ContextImpl* caller, DepthOutput output, bool value)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    const OutputRow& row = outputRow(output);
    {
        Checked checked(*this, context, false);
    }
    checkSupport(row.support);
    if ((getContextSettings(context).*row.field).exchange(value) == value)
        return;
    {
        AutoLock nodeLock(m_depthNodeLock);
        pushProcessorData(context);
    }
    raisePropertyChanged(*this, DepthNode::type(), row.property, context);
}

} // namespace Kestravion::Core
