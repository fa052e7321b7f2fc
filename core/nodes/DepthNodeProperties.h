// The depth node's properties as data: the node-wide settings with the record field, support test and
// range each one has, the per-context output switches, and the named operations built on them.
#pragma once

#include <Kestravion/EnumerationValues.h>

#include "plugin-framework/configurations/DepthProcessorData.h"
#include "remote/NodeImpl.h"

#include <cstdint>

namespace Kestravion::Core {

// The node-wide settings: one writer, the context that controls the node; stored in the node's record. Named
// and ordered as the node's properties, so that the operation forms below follow the list.
#define KESTRAVION_DEPTH_PROPERTY_ROW(Name, name, Type) Name,
enum class DepthSetting
{
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_DEPTH_PROPERTY_ROW) Count
};

// The per-context switches: each context chooses its own, without control.
enum class DepthOutput
{
    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_DEPTH_PROPERTY_ROW) Count
};
#undef KESTRAVION_DEPTH_PROPERTY_ROW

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

// The depth node's property operations, each a call of the node's generic operation for its row. Node: the
// depth node server, which provides getSetting, setSetting, settingIsReadOnly, getOutput, setOutput and
// outputIsReadOnly, each taking the operation's caller as it came.
template <typename Node>
class DepthNodePropertyForms : public virtual DepthNodeImpl
{
public:
#define KESTRAVION_DEPTH_SETTING_FORMS(Name, name, Type)                                                     \
    Type get##Name(ContextImpl* caller) override                                                             \
    {                                                                                                        \
        return static_cast<Type>(node().getSetting(caller, DepthSetting::Name));                             \
    }                                                                                                        \
    void set##Name(ContextImpl* caller, Type value) override                                                 \
    {                                                                                                        \
        node().setSetting(caller, DepthSetting::Name, static_cast<double>(value));                           \
    }                                                                                                        \
    bool name##IsReadOnly(ContextImpl* caller) override                                                      \
    {                                                                                                        \
        return node().settingIsReadOnly(caller, DepthSetting::Name);                                         \
    }
#define KESTRAVION_DEPTH_OUTPUT_FORMS(Name, name, Type)                                                      \
    Type get##Name(ContextImpl* caller) override                                                             \
    {                                                                                                        \
        return node().getOutput(caller, DepthOutput::Name);                                                  \
    }                                                                                                        \
    void set##Name(ContextImpl* caller, Type value) override                                                 \
    {                                                                                                        \
        node().setOutput(caller, DepthOutput::Name, value);                                                  \
    }                                                                                                        \
    bool name##IsReadOnly(ContextImpl* caller) override                                                      \
    {                                                                                                        \
        return node().outputIsReadOnly(caller, DepthOutput::Name);                                           \
    }

    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_DEPTH_OUTPUT_FORMS)
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_DEPTH_SETTING_FORMS)

#undef KESTRAVION_DEPTH_SETTING_FORMS
#undef KESTRAVION_DEPTH_OUTPUT_FORMS

private:
    Node& node()
    {
        return static_cast<Node&>(*this);
    }
};

} // namespace Kestravion::Core
