// The operations the KV290 depth nodes share.
#include "plugins/common/fx2/KV290SharedOperations.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugins/common/fx2/FX2NodeSteps.h"

namespace Kestravion::Plugin {
namespace {

constexpr long long temperaturePeriod = 3000000;
constexpr uint64_t accelerometerCapability = 0x2;
constexpr unsigned int accelerometerRegisters[] = {45, 46, 47};

} // namespace

void appendKV290PeriodicOperations(const Core::Plugin& plugin, const SensorValueArray& sensors,
                                   uint64_t depthCapabilities,
                                   Core::DepthNodeInterface::PeriodicOperationList& operations,
                                   long long accelerometerPeriod)
{
    for (const auto& [id, value] : sensors)
        operations.push_back(
                plugin.makeCounted<Core::TemperaturePeriodicOperation>(id, temperaturePeriod, true, true));
    if (!(depthCapabilities & accelerometerCapability))
        return;
    for (const unsigned int axis : accelerometerRegisters)
        operations.push_back(
                plugin.makeCounted<Core::AccelerometerPeriodicOperation>(axis, accelerometerPeriod, true));
}

} // namespace Kestravion::Plugin
