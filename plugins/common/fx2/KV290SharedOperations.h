// The periodic operations the KV290 depth nodes (libKV290Depth and the legacy KV290 node) ask for alike;
// their shared overrides are KV290NodeBase's.
#pragma once

#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "rom/sensors/SensorValueArray.h"

namespace Kestravion::Plugin {

// The accelerometer's period in microseconds on the KV290 cameras: one read per frame at 60 fps.
inline constexpr long long kv290AccelerometerPeriod = 16666;

// One temperature operation per sensor (every 3 s, synchronised to frames) and, when the descriptor's
// capabilities have bit 0x2, the accelerometer's registers 45, 46 and 47; each held with plugin's library.
void appendKV290PeriodicOperations(const Core::Plugin& plugin, const SensorValueArray& sensors,
                                   uint64_t depthCapabilities,
                                   Core::DepthNodeInterface::PeriodicOperationList& operations,
                                   long long accelerometerPeriod = kv290AccelerometerPeriod);

} // namespace Kestravion::Plugin
