// What the KV290 depth nodes (libKV290Depth and the legacy KV290 node) do alike beside the FX2 channel: the
// range frequency of a configuration and the periodic operations they ask for.
#pragma once

#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "rom/SensorValueArray.h"

#include <optional>

namespace Kestravion::Plugin {

// The modulation frequency in hertz that setConfiguration keeps: the second frequency with dealiasing, the
// first without; none for a configuration that is not a depth configuration.
std::optional<float> kv290ModulationFrequency(const DepthBaseConfiguration* configuration);

// Without low latency the boards stream at most 30 fps: StreamingPluginException "Cannot % low latency with
// framerate %" ("disable", the rate) above it.
void checkKV290LowLatency(bool lowLatency, int framerate);

// The accelerometer's period in microseconds on the KV290 cameras: one read per frame at 60 fps.
inline constexpr long long kv290AccelerometerPeriod = 16666;

// One temperature operation per sensor (every 3 s, synchronised to frames) and, when the descriptor's
// capabilities have bit 0x2, the accelerometer's registers 45, 46 and 47; each held with plugin's library.
void appendKV290PeriodicOperations(const Core::Plugin& plugin, const SensorValueArray& sensors,
                                   uint64_t depthCapabilities,
                                   Core::DepthNodeInterface::PeriodicOperationList& operations,
                                   long long accelerometerPeriod = kv290AccelerometerPeriod);

} // namespace Kestravion::Plugin
