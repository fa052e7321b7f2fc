// The generic builders that make node and device descriptor records of the rows of the descriptor tables.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugins/descriptor-store/DescriptorRows.h"

namespace Kestravion::Plugin {

// Each call makes a new descriptor with new lists, configurations and commands, nothing shared with an
// earlier call or another list; the descriptor and every configuration and command in it are held with
// plugin's makeSmartPtr, so that they keep the plug-in's code loaded. A depth descriptor's three defaults
// hold the configuration marked as the default itself; colour and audio defaults are objects of their own.
// A list the row leaves absent stays absent. Nothing is checked or caught: an allocation failure passes to
// the caller once what was built is released. Any thread; the builders share no state.
Utils::SmartPtr<Core::NodeDescriptor> buildDepthNodeDescriptor(const Core::Plugin& plugin,
                                                               const DepthRow& row);
Utils::SmartPtr<Core::NodeDescriptor> buildColorNodeDescriptor(const Core::Plugin& plugin,
                                                               const ColorRow& row);
Utils::SmartPtr<Core::NodeDescriptor> buildAudioNodeDescriptor(const Core::Plugin& plugin,
                                                               const AudioRow& row);
Utils::SmartPtr<Core::NodeDescriptor> buildUnsupportedNodeDescriptor(const Core::Plugin& plugin,
                                                                     const UnsupportedRow& row);
// The builder of the row's kind.
Utils::SmartPtr<Core::NodeDescriptor> buildNodeDescriptor(const Core::Plugin& plugin, NodeRow row);

Utils::SmartPtr<Core::DeviceDescriptor> buildDeviceDescriptor(const Core::Plugin& plugin,
                                                              const Core::DeviceDescriptor::Fields& row);

} // namespace Kestravion::Plugin
