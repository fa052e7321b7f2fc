// The arithmetic the KV1xx depth nodes share: configurations with the camera's phase delay, range and DVP
// frame mode from the command lists, and the temperature and accelerometer conversions.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "rom/calibration/AccelerometerData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Kestravion::Core {
class DescriptorStore;
}

namespace Kestravion::Plugin {

// Plain functions of their arguments: no state, no device access, no lock. The "command-list value" of a
// register is what the descriptor's lists write to it (DescriptorStore::getValue).
class KV1xxDepthFormulas
{
public:
    // The accelerometer's TOF controller registers.
    static constexpr uint32_t s_accelerometerY = 56;
    static constexpr uint32_t s_accelerometerX = 57;
    static constexpr uint32_t s_accelerometerZ = 58;

    // The first phase offset of the configuration's calibration becomes phaseDelay plus the store's
    // calibration offset of the configuration (16 bits); everything else stays. Throws the store's
    // ConfigurationPluginException for a configuration it does not list.
    static void applyPhaseOffset(const Utils::SmartPtr<DepthBaseConfiguration>& configuration,
                                 int16_t phaseDelay, const Core::DescriptorStore& store);
    // The store's default configuration (its configurations, in order), each through applyPhaseOffset with
    // the delay phaseDelay gives for it.
    using PhaseDelayOf = std::function<int16_t(const Utils::SmartPtr<DepthBaseConfiguration>&)>;
    static Utils::SmartPtr<DepthBaseConfiguration> defaultConfiguration(const Core::DescriptorStore& store,
                                                                        const PhaseDelayOf& phaseDelay);
    static std::vector<Utils::SmartPtr<DepthBaseConfiguration>>
    configurations(const Core::DescriptorStore& store, const PhaseDelayOf& phaseDelay);
    // Half the speed of light over the modulation frequency 1.2 GHz / d, d from the value of meta register
    // 1005 (or of register 0); 0 when neither is written or d is 0.
    static float getRange(const Core::DescriptorStore& store);
    // From register 28: 6, 7, 0, 0, 12, 13 for 0 to 5, 0 above; 6 when no list writes it.
    static int getDVPFrameMode(const Core::DescriptorStore& store);

    // The TOF controller register of temperature sensor 10 to 13 (53 or 54), none for other ids.
    static std::optional<uint32_t> temperatureRegister(uint32_t sensorId);
    // The sensor's signed byte of its register's value (10 and 12 the low byte, 11 and 13 the high one).
    static float temperatureOf(uint32_t sensorId, uint16_t registerValue);

    // The command-list value of register 68, the accelerometer's rate divisor; absent when no list writes
    // it (60, the rate of the per-axis accelerometers).
    static float accelerometerDivisor(const Core::DescriptorStore& store, float absent = 60.0F);
    // The period in microseconds of each of the three accelerometer operations: two samples of the rate
    // divisor at 120 Hz.
    static int64_t accelerometerPeriod(float divisor);
    // A digital accelerometer read all at once: 12-bit readings centred on 2048, 819 counts per g.
    static ROM::AccelerometerData digitalAcceleration(uint16_t y, uint16_t x, uint16_t z);
    // One axis of the KV170v2's per-axis accelerometer into pending: raw / divisor x 0.047 g less the
    // calibration, y and z negated. False, pending unchanged, for another register or a divisor of 0 (a
    // camera whose lists write 0 to register 68 gives no scale).
    static bool storeCalibratedAxis(uint32_t reg, int16_t raw, float divisor,
                                    const ROM::AccelerometerData& calibration,
                                    ROM::AccelerometerData& pending);
    // One axis of the KV160's accelerometer: raw / divisor / 1024 g, y negated. False as above.
    static bool storeKV160Axis(uint32_t reg, int16_t raw, float divisor, ROM::AccelerometerData& pending);
};

} // namespace Kestravion::Plugin
