// The twelve camera controls of a colour node as one table, with the range test and the defaults rule.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "remote/NodeImpl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Kestravion::Core {

// Named and ordered as the colour node's control properties, so that the node's operation forms follow the
// list.
#define KESTRAVION_COLOR_CONTROL_ROW(Name, name, Type) Name,
enum class ColorControl
{
    KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_COLOR_CONTROL_ROW)
};
#undef KESTRAVION_COLOR_CONTROL_ROW

// How a setter checks and writes its control.
enum class ColorControlKind
{
    // Range test before the comparison with the current value; the plug-in call takes no node-wide lock.
    Plain,
    // white balance and exposure: comparison first, then the range test; sent with the current auto mode.
    Manual,
    // exposureAuto and whiteBalanceAuto: the auto mode, sent with the current manual value.
    AutoMode,
    // exposureAutoPriority: never written.
    Fixed,
};

struct ColorControlRow
{
    ColorControl control;
    const char* property;
    // The name in the support messages ("Brightness is not supported by this device").
    const char* supportName;
    ColorControlKind kind;
    CameraControlRanges::Index range;
    // The control id given to the plug-in (unused for Fixed).
    IO::CameraControlsEnum id;
    // The parameter of the value test's ArgumentException.
    const char* parameter;
    // Where the value lives; bool fields read as 0 or 1.
    int32_t CameraControls::*value;
    bool CameraControls::*flag;
    // For Manual and AutoMode: the other half of the pair sent to the plug-in (the auto mode of a manual
    // control, the manual value of an auto mode).
    ColorControl partner;
};

// Every control, indexed by ColorControl.
extern const std::array<ColorControlRow, 12> colorControlTable;

inline const ColorControlRow& colorControlRow(ColorControl control)
{
    return colorControlTable[static_cast<std::size_t>(control)];
}

// The stored value of a control: its int field, or its bool field as 0 or 1.
int32_t readControl(const CameraControls& controls, ColorControl control);
void writeControl(CameraControls& controls, ColorControl control, int32_t value);

// Whether value lies in [min, max] on the step grid from min. Computed in 64 bits; a step of 0 or below
// accepts every value of the range, and a range whose min lies above its max accepts none.
bool isInControlRange(const CameraControlRange& range, std::int64_t value);
// "out of range (min: %, max: %, step: %): asked %", filled from the record.
std::string controlRangeMessage(const CameraControlRange& range, std::int64_t value);

// The values a newly opened node starts from: the plug-in's defaults corrected by its ranges (the range
// defaults for the valued controls, auto exposure 2 or 0 when the device has the auto mode, white-balance
// auto its auto default, the auto priority off when the device has it).
CameraControls defaultControlValues(const CameraControls& pluginDefaults, const CameraControlRanges& ranges);

} // namespace Kestravion::Core
