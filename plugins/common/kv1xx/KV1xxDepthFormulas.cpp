// The arithmetic the KV1xx depth nodes share: configurations with the camera's phase delay, range and DVP
// frame mode from the command lists, and the temperature and accelerometer conversions.
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"

#include "plugin-framework/descriptors/DescriptorStore.h"

#include <array>

namespace Kestravion::Plugin {
namespace {

// Half the speed of light in m/s, as the float the cameras' firmware tools use.
constexpr float s_halfSpeedOfLight = 149896229.0F;
constexpr float s_modulationClock = 1200000000.0F;

ROM::AccelerometerData withAxis(const ROM::AccelerometerData& data, uint32_t reg, float value)
{
    switch (reg) {
    case KV1xxDepthFormulas::s_accelerometerX:
        return {value, data.getY(), data.getZ()};
    case KV1xxDepthFormulas::s_accelerometerY:
        return {data.getX(), value, data.getZ()};
    default:
        return {data.getX(), data.getY(), value};
    }
}

bool isAxis(uint32_t reg)
{
    return reg >= KV1xxDepthFormulas::s_accelerometerY && reg <= KV1xxDepthFormulas::s_accelerometerZ;
}

} // namespace

void KV1xxDepthFormulas::applyPhaseOffset(const Utils::SmartPtr<DepthBaseConfiguration>& configuration,
                                          int16_t phaseDelay, const Core::DescriptorStore& store)
{
    ROM::Configuration calibration = configuration->getCalibration();
    calibration.m_phaseOffset1.value =
            static_cast<int16_t>(phaseDelay + store.getCalibrationOffset(configuration));
    configuration->setCalibration(calibration);
}

Utils::SmartPtr<DepthBaseConfiguration>
KV1xxDepthFormulas::defaultConfiguration(const Core::DescriptorStore& store, const PhaseDelayOf& phaseDelay)
{
    Utils::SmartPtr<DepthBaseConfiguration> configuration;
    store.getDefaultConfiguration(configuration);
    applyPhaseOffset(configuration, phaseDelay(configuration), store);
    return configuration;
}

std::vector<Utils::SmartPtr<DepthBaseConfiguration>>
KV1xxDepthFormulas::configurations(const Core::DescriptorStore& store, const PhaseDelayOf& phaseDelay)
{
    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> listed;
    store.getConfigurations(&listed);
    for (const Utils::SmartPtr<DepthBaseConfiguration>& configuration : listed)
        applyPhaseOffset(configuration, phaseDelay(configuration), store);
    return listed;
}

float KV1xxDepthFormulas::getRange(const Core::DescriptorStore& store)
{
    unsigned int value = 0;
    if (!store.getValue(1005, value) && !store.getValue(0, value))
        value = 0;
    const unsigned int divider = (value & 0xFF) + ((value >> 8) & 0xFFFF);
    if (divider == 0)
        return 0.0F;
    const float frequency = s_modulationClock / static_cast<float>(divider);
    return s_halfSpeedOfLight / frequency;
}

int KV1xxDepthFormulas::getDVPFrameMode(const Core::DescriptorStore& store)
{
    constexpr std::array<int, 6> modes{6, 7, 0, 0, 12, 13};
    unsigned int value = 0;
    store.getValue(28, value);
    return value < modes.size() ? modes[value] : 0;
}

std::optional<uint32_t> KV1xxDepthFormulas::temperatureRegister(uint32_t sensorId)
{
    if (sensorId < 10 || sensorId > 13)
        return std::nullopt;
    return sensorId < 12 ? 53U : 54U;
}

float KV1xxDepthFormulas::temperatureOf(uint32_t sensorId, uint16_t registerValue)
{
    const bool highByte = (sensorId & 1) != 0;
    const auto byte = static_cast<uint8_t>(highByte ? registerValue >> 8 : registerValue & 0xFF);
    return static_cast<float>(static_cast<int8_t>(byte));
}

float KV1xxDepthFormulas::accelerometerDivisor(const Core::DescriptorStore& store, float absent)
{
    unsigned int value = 0;
    if (!store.getValue(68, value))
        return absent;
    return static_cast<float>(value >> 16) * 65536.0F + static_cast<float>(value & 0xFFFF);
}

int64_t KV1xxDepthFormulas::accelerometerPeriod(float divisor)
{
    return 2 * static_cast<int64_t>(divisor * 1000000.0F / 120.0F);
}

ROM::AccelerometerData KV1xxDepthFormulas::digitalAcceleration(uint16_t y, uint16_t x, uint16_t z)
{
    return {(static_cast<float>(x) - 2048.0F) / 819.0F, -(static_cast<float>(y) - 2048.0F) / 819.0F,
            -(static_cast<float>(z) - 2048.0F) / 819.0F};
}

bool KV1xxDepthFormulas::storeCalibratedAxis(uint32_t reg, int16_t raw, float divisor,
                                             const ROM::AccelerometerData& calibration,
                                             ROM::AccelerometerData& pending)
{
    if (!isAxis(reg) || divisor == 0.0F)
        return false;
    const float scaled = static_cast<float>(raw) / divisor;
    switch (reg) {
    case s_accelerometerX:
        pending = withAxis(pending, reg, scaled * 0.047F - calibration.getX());
        break;
    case s_accelerometerY:
        pending = withAxis(pending, reg, scaled * -0.047F - calibration.getY());
        break;
    default:
        pending = withAxis(pending, reg, scaled * -0.047F - calibration.getZ());
        break;
    }
    return true;
}

bool KV1xxDepthFormulas::storeKV160Axis(uint32_t reg, int16_t raw, float divisor,
                                        ROM::AccelerometerData& pending)
{
    if (!isAxis(reg) || divisor == 0.0F)
        return false;
    const float scaled = static_cast<float>(raw) / divisor;
    // On this board register 56 carries x and 57 y.
    switch (reg) {
    case s_accelerometerY:
        pending = withAxis(pending, s_accelerometerX, scaled * 0.0009765625F);
        break;
    case s_accelerometerX:
        pending = withAxis(pending, s_accelerometerY, -scaled * 0.0009765625F);
        break;
    default:
        pending = withAxis(pending, s_accelerometerZ, scaled * 0.0009765625F);
        break;
    }
    return true;
}

} // namespace Kestravion::Plugin
