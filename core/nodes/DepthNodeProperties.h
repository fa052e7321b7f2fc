// The depth node's properties as data: the node-wide settings with the record field, support test and
// range each one has, the per-context output switches, and the named operations built on them.
#pragma once

#include <Kestravion/EnumerationValues.h>

#include "plugin-framework/DepthProcessorData.h"

#include <cstdint>

namespace Kestravion::Core {

class ContextServer;

// The node-wide settings: one writer, the context that controls the node; stored in the node's record.
enum class DepthSetting
{
    CoordinateSystemType,
    NoFan,
    ConfidenceThreshold,
    IlluminationLevel,
    EnableDenoising,
    HighSensitivityMode,
    HighSensitivityModeParameter1,
    HighSensitivityModeParameter2,
    EnableFilter1,
    EnableFilter2,
    EnableFilter3,
    EnableFilter4,
    EnableFilter8,
    EnableFilter9,
    Filter1Parameter1,
    Filter1Parameter2,
    Filter1Parameter3,
    Filter1Parameter4,
    Filter2Parameter1,
    Filter3Parameter1,
    Filter3Parameter2,
    Filter3Parameter3,
    Filter4Parameter1,
    Filter8Parameter1,
    Filter9Parameter1,
    Filter9Parameter2,
    Filter9Parameter3,
    Filter9Parameter4,
    Count
};

// The per-context switches: each context chooses its own, without control.
enum class DepthOutput
{
    EnableConfidenceMap,
    EnablePhaseMap,
    EnableDepthMap,
    EnableDepthMapFloatingPoint,
    EnableVertices,
    EnableVerticesFloatingPoint,
    DepthMap3Planes,
    DepthMapFloatingPoint3Planes,
    EnableUvMap,
    EnableAccelerometer,
    Count
};

enum class SettingType
{
    Bool,
    Int,
    Float
};

// A descriptor bit that decides whether the device has a feature.
struct DepthSupportTest
{
    enum Word
    {
        None,
        Capabilities,
        Flags
    };
    enum Failure
    {
        NotSupported,
        InvalidOperation
    };

    Word word = None;
    std::uint64_t mask = 0;
    // True: the feature is there when a bit of mask is set; false: when none is.
    bool presentWhenSet = true;
    Failure failure = NotSupported;
    // Fills "% is not supported by this device".
    const char* feature = nullptr;
};

enum class RangeKind
{
    None,
    Fixed,
    Descriptor // the confidence threshold range of the node's descriptor
};

struct DepthSettingRow
{
    DepthSetting setting;
    // The property's name; also the parameter of its range error.
    const char* property;
    SettingType type;
    // The record field; a bool, int32 or float as type says.
    void* (*field)(DepthProcessorData& data);
    DepthSupportTest support{};
    RangeKind range = RangeKind::None;
    // Bounds of a fixed range, compared in double: exact for every int32 and float bound of the table.
    double minimum = 0.0;
    double maximum = 0.0;
    // A change hands the processor a copy of the record; without, the plug-in alone sees it at once.
    bool refresh = true;
};

const DepthSettingRow& depthSettingRow(DepthSetting setting);

// The named getters, setters and read-only tests of the node's properties, each a call of the node's
// generic operation for its row. Node: the depth node server, which provides getSetting, setSetting,
// settingIsReadOnly, getOutput, setOutput and outputIsReadOnly.
template <typename Node>
class DepthNodePropertyForms
{
public:
#define KESTRAVION_DEPTH_SETTING(Name, Type, row)                                                            \
    Type get##Name()                                                                                         \
    {                                                                                                        \
        return static_cast<Type>(node().getSetting(DepthSetting::row));                                      \
    }                                                                                                        \
    void set##Name(ContextServer* context, Type value)                                                       \
    {                                                                                                        \
        node().setSetting(context, DepthSetting::row, static_cast<double>(value));                           \
    }
    // The read-only tests follow the property's name, which begins in lower case.
#define KESTRAVION_DEPTH_SETTING_TEST(name, row)                                                             \
    bool name##IsReadOnly(ContextServer* context)                                                            \
    {                                                                                                        \
        return node().settingIsReadOnly(context, DepthSetting::row);                                         \
    }
#define KESTRAVION_DEPTH_OUTPUT(Name, name, row)                                                             \
    bool get##Name(ContextServer* context)                                                                   \
    {                                                                                                        \
        return node().getOutput(context, DepthOutput::row);                                                  \
    }                                                                                                        \
    void set##Name(ContextServer* context, bool value)                                                       \
    {                                                                                                        \
        node().setOutput(context, DepthOutput::row, value);                                                  \
    }                                                                                                        \
    bool name##IsReadOnly()                                                                                  \
    {                                                                                                        \
        return node().outputIsReadOnly(DepthOutput::row);                                                    \
    }

    KESTRAVION_DEPTH_OUTPUT(EnableConfidenceMap, enableConfidenceMap, EnableConfidenceMap)
    KESTRAVION_DEPTH_OUTPUT(EnablePhaseMap, enablePhaseMap, EnablePhaseMap)
    KESTRAVION_DEPTH_OUTPUT(EnableDepthMap, enableDepthMap, EnableDepthMap)
    KESTRAVION_DEPTH_OUTPUT(EnableDepthMapFloatingPoint, enableDepthMapFloatingPoint,
                            EnableDepthMapFloatingPoint)
    KESTRAVION_DEPTH_OUTPUT(EnableVertices, enableVertices, EnableVertices)
    KESTRAVION_DEPTH_OUTPUT(EnableVerticesFloatingPoint, enableVerticesFloatingPoint,
                            EnableVerticesFloatingPoint)
    KESTRAVION_DEPTH_OUTPUT(DepthMap3Planes, depthMap3Planes, DepthMap3Planes)
    KESTRAVION_DEPTH_OUTPUT(DepthMapFloatingPoint3Planes, depthMapFloatingPoint3Planes,
                            DepthMapFloatingPoint3Planes)
    KESTRAVION_DEPTH_OUTPUT(EnableUvMap, enableUvMap, EnableUvMap)
    KESTRAVION_DEPTH_OUTPUT(EnableAccelerometer, enableAccelerometer, EnableAccelerometer)

    KESTRAVION_DEPTH_SETTING(CoordinateSystemType, CoordinateSystemType, CoordinateSystemType)
    KESTRAVION_DEPTH_SETTING_TEST(coordinateSystemType, CoordinateSystemType)
    KESTRAVION_DEPTH_SETTING(_noFan, bool, NoFan)
    KESTRAVION_DEPTH_SETTING_TEST(_noFan, NoFan)
    KESTRAVION_DEPTH_SETTING(ConfidenceThreshold, std::int32_t, ConfidenceThreshold)
    KESTRAVION_DEPTH_SETTING_TEST(confidenceThreshold, ConfidenceThreshold)
    KESTRAVION_DEPTH_SETTING(IlluminationLevel, std::int32_t, IlluminationLevel)
    KESTRAVION_DEPTH_SETTING_TEST(illuminationLevel, IlluminationLevel)
    KESTRAVION_DEPTH_SETTING(EnableDenoising, bool, EnableDenoising)
    KESTRAVION_DEPTH_SETTING_TEST(enableDenoising, EnableDenoising)
    KESTRAVION_DEPTH_SETTING(HighSensitivityMode, std::int32_t, HighSensitivityMode)
    KESTRAVION_DEPTH_SETTING_TEST(highSensitivityMode, HighSensitivityMode)
    KESTRAVION_DEPTH_SETTING(HighSensitivityModeParameter1, std::int32_t, HighSensitivityModeParameter1)
    KESTRAVION_DEPTH_SETTING_TEST(highSensitivityModeParameter1, HighSensitivityModeParameter1)
    KESTRAVION_DEPTH_SETTING(HighSensitivityModeParameter2, std::int32_t, HighSensitivityModeParameter2)
    KESTRAVION_DEPTH_SETTING_TEST(highSensitivityModeParameter2, HighSensitivityModeParameter2)
    KESTRAVION_DEPTH_SETTING(EnableFilter1, bool, EnableFilter1)
    KESTRAVION_DEPTH_SETTING_TEST(enableFilter1, EnableFilter1)
    KESTRAVION_DEPTH_SETTING(EnableFilter2, bool, EnableFilter2)
    KESTRAVION_DEPTH_SETTING_TEST(enableFilter2, EnableFilter2)
    KESTRAVION_DEPTH_SETTING(EnableFilter3, bool, EnableFilter3)
    KESTRAVION_DEPTH_SETTING_TEST(enableFilter3, EnableFilter3)
    KESTRAVION_DEPTH_SETTING(EnableFilter4, bool, EnableFilter4)
    KESTRAVION_DEPTH_SETTING_TEST(enableFilter4, EnableFilter4)
    KESTRAVION_DEPTH_SETTING(EnableFilter8, bool, EnableFilter8)
    KESTRAVION_DEPTH_SETTING_TEST(enableFilter8, EnableFilter8)
    KESTRAVION_DEPTH_SETTING(EnableFilter9, bool, EnableFilter9)
    KESTRAVION_DEPTH_SETTING_TEST(enableFilter9, EnableFilter9)
    KESTRAVION_DEPTH_SETTING(Filter1Parameter1, std::int32_t, Filter1Parameter1)
    KESTRAVION_DEPTH_SETTING_TEST(filter1Parameter1, Filter1Parameter1)
    KESTRAVION_DEPTH_SETTING(Filter1Parameter2, std::int32_t, Filter1Parameter2)
    KESTRAVION_DEPTH_SETTING_TEST(filter1Parameter2, Filter1Parameter2)
    KESTRAVION_DEPTH_SETTING(Filter1Parameter3, std::int32_t, Filter1Parameter3)
    KESTRAVION_DEPTH_SETTING_TEST(filter1Parameter3, Filter1Parameter3)
    KESTRAVION_DEPTH_SETTING(Filter1Parameter4, std::int32_t, Filter1Parameter4)
    KESTRAVION_DEPTH_SETTING_TEST(filter1Parameter4, Filter1Parameter4)
    KESTRAVION_DEPTH_SETTING(Filter2Parameter1, std::int32_t, Filter2Parameter1)
    KESTRAVION_DEPTH_SETTING_TEST(filter2Parameter1, Filter2Parameter1)
    KESTRAVION_DEPTH_SETTING(Filter3Parameter1, float, Filter3Parameter1)
    KESTRAVION_DEPTH_SETTING_TEST(filter3Parameter1, Filter3Parameter1)
    KESTRAVION_DEPTH_SETTING(Filter3Parameter2, float, Filter3Parameter2)
    KESTRAVION_DEPTH_SETTING_TEST(filter3Parameter2, Filter3Parameter2)
    KESTRAVION_DEPTH_SETTING(Filter3Parameter3, std::int32_t, Filter3Parameter3)
    KESTRAVION_DEPTH_SETTING_TEST(filter3Parameter3, Filter3Parameter3)
    KESTRAVION_DEPTH_SETTING(Filter4Parameter1, std::int32_t, Filter4Parameter1)
    KESTRAVION_DEPTH_SETTING_TEST(filter4Parameter1, Filter4Parameter1)
    KESTRAVION_DEPTH_SETTING(Filter8Parameter1, std::int32_t, Filter8Parameter1)
    KESTRAVION_DEPTH_SETTING_TEST(filter8Parameter1, Filter8Parameter1)
    KESTRAVION_DEPTH_SETTING(Filter9Parameter1, std::int32_t, Filter9Parameter1)
    KESTRAVION_DEPTH_SETTING_TEST(filter9Parameter1, Filter9Parameter1)
    KESTRAVION_DEPTH_SETTING(Filter9Parameter2, float, Filter9Parameter2)
    KESTRAVION_DEPTH_SETTING_TEST(filter9Parameter2, Filter9Parameter2)
    KESTRAVION_DEPTH_SETTING(Filter9Parameter3, float, Filter9Parameter3)
    KESTRAVION_DEPTH_SETTING_TEST(filter9Parameter3, Filter9Parameter3)
    KESTRAVION_DEPTH_SETTING(Filter9Parameter4, float, Filter9Parameter4)
    KESTRAVION_DEPTH_SETTING_TEST(filter9Parameter4, Filter9Parameter4)

#undef KESTRAVION_DEPTH_SETTING
#undef KESTRAVION_DEPTH_SETTING_TEST
#undef KESTRAVION_DEPTH_OUTPUT

private:
    Node& node()
    {
        return static_cast<Node&>(*this);
    }
};

} // namespace Kestravion::Core
