// The KV290's temperature drift model: the reference temperatures and the compensation a configuration's ROM
// calibration holds, for the laser sensor its descriptor lists.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "rom/sensors/TemperatureCalibration.h"
#include "rom/sensors/TemperatureCompensation.h"

namespace Kestravion::Core {
class DescriptorStore;
} // namespace Kestravion::Core

namespace Kestravion::Plugin {

// The sensor of the model: 10 "Temperature Sensor Laser" when the descriptor lists it, else 274
// "Temperature Sensor 112" when listed, else none. Only algorithm 1 (one factor) carries a sensor and the
// ROM's values; algorithms 2 to 4 carry their id alone, any other id algorithm 0. Neither reads the device.
// A configuration that is not a DepthConfiguration is ArgumentPluginException.
TemperatureCalibration temperatureCalibrationOf(const Core::DescriptorStore& store,
                                                const Utils::SmartPtr<DepthBaseConfiguration>& configuration);
TemperatureCompensation
temperatureCompensationOf(const Core::DescriptorStore& store,
                          const Utils::SmartPtr<DepthBaseConfiguration>& configuration);

} // namespace Kestravion::Plugin
