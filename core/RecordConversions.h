// Kestravion::Core record conversions between plug-in and public records, and plug-in failures made public.
#pragma once

#include <Kestravion/Values.h>

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "rom/calibration/AccelerometerData.h"

#include <string>

namespace Kestravion::Core {

// Each conversion copies the values one to one: no checks, rounding or change of unit. A configuration
// SmartPtr must hold an object.
IntrinsicParameters toIntrinsicParameters(const IntrinsicParametersInternal& intrinsics);
ExtrinsicParameters toExtrinsicParameters(const ExtrinsicParametersInternal& extrinsics);
DepthNodeValues::Acceleration toAcceleration(const ROM::AccelerometerData& acceleration);
ColorNodeValues::Configuration toColorConfiguration(const Utils::SmartPtr<ColorConfiguration>& configuration);
AudioNodeValues::Configuration toAudioConfiguration(const Utils::SmartPtr<AudioConfiguration>& configuration);
DepthNodeValues::Configuration toDepthConfiguration(const DepthConfiguration& configuration);
// A new configuration of the core's own (no plug-in owns it); the caller holds its one reference.
Utils::SmartPtr<ColorConfiguration>
fromColorConfiguration(const ColorNodeValues::Configuration& configuration);
Utils::SmartPtr<AudioConfiguration>
fromAudioConfiguration(const AudioNodeValues::Configuration& configuration);

// Throws the public exception of a plug-in failure's kind with its message, through the public factory (so
// its WARNING line is logged): Streaming, Configuration, Timeout (message always "timeout"), Argument
// (parameter "argument"), IO, NotSupported, Initialization, InvalidOperation, UnauthorizedAccess for the
// codes 0 to 8; any other code is InvalidOperationException.
[[noreturn]] void rethrowPluginException(const Kestravion::Plugin::PluginException& failure);
// The same for a failure that crossed threads as its kind code and message (a task's result).
[[noreturn]] void throwExceptionByCode(unsigned int code, const std::string& message);

} // namespace Kestravion::Core
