// The depth node of the first-generation KV170 camera (the KV170V1, revision 131) behind a VC0258 bridge:
// its ROM layout, start with the controller wait, saturation strobe and stop, a fan switched by temperature
// with hysteresis, temperatures and acceleration over the bridge's I2C bus, and the range of its modulation.
#include "plugins/nodes/kv170-depth/KV170DepthImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0258Impl.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV170ROMLayout.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"
#include "rom/sensors/PeriodicOperation.h"

#include <algorithm>
#include <array>

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_WARNING;
using Utils::Threading::AutoLock;

// Strobes of the KV170 register map.
constexpr int s_strobeFanA = 0;
// The fan answers to two strobes, this one and s_strobeFanA; enableFan drives them to the same
// state inside one change bracket.
constexpr int s_strobeFanB = 1;
constexpr int s_strobeChange = 13;
constexpr int s_strobeSaturation = 20;

constexpr uint32_t s_firmwareVersionRegister = 33;
// Five tries with a 50 ms sleep before each one: a controller that stays silent delays a start by
// at least 250 ms.
constexpr int s_controllerWaitTries = 5;
constexpr unsigned long s_controllerWaitMs = 50;
constexpr long long s_periodUs = 1000000;
// Keys that getRange looks up in the descriptor store, this one first and register 0 as the
// fallback.
constexpr uint32_t s_modulationMeta = 1004;
constexpr uint32_t s_modulationRegister = 0;

} // namespace

KV170DepthImpl::KV170DepthImpl()
    : VCBridgeDepthNode(kv170DepthGUID)
{}

KV170DepthImpl::~KV170DepthImpl() = default;

void KV170DepthImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store,
                                DepthProcessorData* data)
{
    auto chip = std::make_unique<IO::VC0258Impl>(std::make_unique<IO::KV170_register_map>());
    // The typed pointer has to be taken before the move below, which leaves the local unique_ptr
    // empty.
    m_chip = chip.get();
    // The lambda copies the store pointer rather than referring to the parameter, so it can still
    // be called after this method returns, as long as the store lives.
    initializeNode(event, store, data, std::move(chip),
                   [store](KV1xxEEPROM* eeprom) { return std::make_unique<KV170ROMLayout>(store, eeprom); });
}

void KV170DepthImpl::configurePeriodicOperations(PeriodicOperationList& operations)
{
    const Core::DescriptorStore& store = *getDescriptorStore();
    if (store.getDepthFlags() & 0x1) {
        AutoLock lock(m_sensorMutex);
        m_temperatures = store.getSensorValueArray();
        // Sized together with m_temperatures because readTemperature uses one index for both;
        // every sensor starts without a request for the fan.
        m_overheatFlags.assign(m_temperatures.size(), 0);
        for (const SensorValueInternal& sensor : m_temperatures.getInternal()) {
            operations.push_back(
                    makeCounted<Core::TemperaturePeriodicOperation>(sensor.id, s_periodUs, true, true));
        }
    }
    // The mask 0x3 accepts either capability bit, so both bits together still add a single
    // operation.
    if (store.getDepthCapabilities() & 0x3) {
        operations.push_back(makeCounted<Core::AccelerometerPeriodicOperation>(0, s_periodUs, true));
    }
}

void KV170DepthImpl::startStreaming(ConfigurationPtr configuration)
{
    {
        AutoLock lock(m_sensorMutex);
        // Set before the stream is enabled, in a scope of its own so that the sensor mutex is free
        // again during the slow device and chip work. No strobe is written here, only the belief
        // changes.
        m_fanOn = true;
    }
    IO::VideoDeviceProxy& device = proxy();
    try {
        device.enableStreaming(configuration);
        applyConfiguration(configuration);
    } catch (const PluginException& failure) {
        // Covers a failed enable, where no configuration step has run. After a failed
        // configuration stopStreaming has already disabled the stream, and this is a second call.
        device.disableStreaming(false);
        throw StreamingPluginException(failure.what());
    }
}

void KV170DepthImpl::waitForTOFController()
{
    for (int attempt = 0; attempt < s_controllerWaitTries; ++attempt) {
        // The sleep comes before the read, so even a controller that is ready at once costs 50 ms.
        Utils::Threading::ThreadBase::sleep(s_controllerWaitMs);
        try {
            // The value is dropped: that the read does not throw is the whole test.
            chip().getTOFControllerRegisterLocked(s_firmwareVersionRegister);
            return;
        } catch (const PluginException&) {
            // The controller is still starting; the next try may find it.
        }
    }
}

void KV170DepthImpl::applyConfiguration(ConfigurationPtr configuration)
{
    Core::DescriptorStore* store = getDescriptorStore();
    try {
        waitForTOFController();
        chip().processCommands(store->getPreCommonSettings());
        chip().processCommands(store->getSpecificSettings());
        // A configuration of another type, or a null one, gives a null pointer here, which
        // applySaturation receives as false; the strobe is then reset rather than left as it was.
        const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
        applySaturation(depth && depth->getSaturation());
        chip().processCommands(store->getPostCommonSettings());
        readFirmwareVersionsOnce();
    } catch (const PluginException& failure) {
        // stopStreaming catches the PluginExceptions of its own steps, so a camera that also fails
        // to stop does not replace the failure reported below.
        stopStreaming(0);
        kv_throw(failure);
    }
}

void KV170DepthImpl::applySaturation(bool saturation)
{
    // The change strobe brackets the write: set first, reset last, with the saturation strobe
    // altered in between. enableFan follows the same pattern.
    chip().setStrobeLocked(s_strobeChange);
    if (saturation)
        chip().setStrobeLocked(s_strobeSaturation);
    else
        chip().resetStrobeLocked(s_strobeSaturation);
    chip().resetStrobeLocked(s_strobeChange);
}

void KV170DepthImpl::stopStreaming(uint32_t)
{
    try {
        // The stop list goes through the bridge, so it must run before the stream is disabled and
        // the device closed. The two steps have separate try blocks so that a failed command list
        // still lets the device be disabled.
        chip().processCommands(getDescriptorStore()->getStopCommonSettings());
        chip().reset();
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "stop commands failed: %", failure.what());
    }
    try {
        proxy().disableStreaming(false);
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "disabling streaming failed: %", failure.what());
    }
}

void KV170DepthImpl::setIlluminationLevel(CameraMode, int32_t)
{}

float KV170DepthImpl::getRange()
{
    const Core::DescriptorStore& store = *getDescriptorStore();
    unsigned int v = 0;
    if (!store.getValue(s_modulationMeta, v) && !store.getValue(s_modulationRegister, v))
        v = 0;
    // Adds the low byte and the 16 bits above it. For v = 0x0F0F that is 15 + 15 = 30, hence 1.2
    // GHz / 30 = 40 MHz and a range of 149896224 / 40000000, about 3.75 m.
    const auto divider = static_cast<float>((v & 0xFF) + ((v >> 8) & 0xFFFF));
    // Without a modulation value, or with one whose two fields are zero, the division below would
    // be by zero.
    if (divider == 0.0F)
        return 0.0F;
    const float modulationFrequency = 1.2e9F / divider;
    return 149896224.0F / modulationFrequency;
}

int32_t KV170DepthImpl::getDVPFrameMode()
{
    return KV1xxDepthFormulas::getDVPFrameMode(*getDescriptorStore());
}

TemperatureCompensation KV170DepthImpl::getTemperatureCompensation(ConfigurationPtr)
{
    return layout().getTemperatureCompensation();
}

bool KV170DepthImpl::fanOn() const
{
    AutoLock lock(m_sensorMutex);
    return m_fanOn;
}

void KV170DepthImpl::enableFan(bool on)
{
    // Runs with the sensor mutex held and takes the chip mutex inside the Locked calls, which is
    // the permitted order.
    try {
        chip().setStrobeLocked(s_strobeChange);
        if (on) {
            chip().setStrobeLocked(s_strobeFanB);
            chip().setStrobeLocked(s_strobeFanA);
        } else {
            chip().resetStrobeLocked(s_strobeFanB);
            chip().resetStrobeLocked(s_strobeFanA);
        }
        chip().resetStrobeLocked(s_strobeChange);
    } catch (const PluginException& failure) {
        // The fan may not have changed: the belief stays, so the next poll writes it again.
        writeLog(ZQ_LOG_WARNING, "unable to enable fan: %", failure.what());
        return;
    }
    // Reached only when every strobe write succeeded.
    m_fanOn = on;
}

std::optional<uint16_t> KV170DepthImpl::readTemperatureSensor(uint8_t address)
{
    try {
        // Keeps the upper 11 of 16 bits: 0x2800 becomes 320, which is 40 °C at 0.125 °C a count.
        return static_cast<uint16_t>((chip().getI2cLocked(address, 0, 1, 2, true) & 0xFFFF) >> 5);
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "unable to read temperature: %", failure.what());
        return std::nullopt;
    }
}

SensorValueArray KV170DepthImpl::readTemperature(Core::TemperaturePeriodicOperation* operation)
{
    AutoLock lock(m_sensorMutex);
    if (!getDepthProcessorData()->_noFan) {
        if (!m_fanOn)
            enableFan(true);
        // Returns the stored values as they stand, without touching the I2C bus.
        return m_temperatures;
    }

    const uint32_t address = operation->getRegAddress();
    const std::optional<uint16_t> raw = readTemperatureSensor(static_cast<uint8_t>(address & 0xFF));
    const int index = m_temperatures.getIndexOf(address);
    // A failed read keeps the sensor's last value and flag: a cool 0 °C must not switch off a hot camera's
    // fan.
    if (raw && index >= 0 && static_cast<std::size_t>(index) < m_overheatFlags.size()) {
        // With the fan off, 321 counts (40.125 °C) raise the flag while 320 do not; with it on,
        // 279 (34.875 °C) clear it while 280 do not. Counts between the limits leave the flag
        // alone, which keeps the fan from toggling around one temperature.
        m_temperatures.set(address, static_cast<float>(*raw) * 0.125F);
        if (!m_fanOn && *raw > s_fanOnAboveRaw)
            m_overheatFlags[index] = 1;
        else if (m_fanOn && *raw <= s_fanOffRaw)
            m_overheatFlags[index] = 0;
    }
    // One flag is enough to keep the fan on; it goes off when the last one is cleared. Strobes are
    // written only when this result differs from m_fanOn.
    const bool any = std::any_of(m_overheatFlags.begin(), m_overheatFlags.end(),
                                 [](uint8_t flag) { return flag != 0; });
    if (any && !m_fanOn)
        enableFan(true);
    else if (!any && m_fanOn)
        enableFan(false);
    return m_temperatures;
}

ROM::AccelerometerData KV170DepthImpl::readAccelerometer(Core::AccelerometerPeriodicOperation*)
{
    std::array<uint32_t, 6> bytes{};
    try {
        // The bus is read without the sensor mutex, and a failure part way leaves
        // m_lastAcceleration untouched, so bytes of two samples never mix in it.
        for (uint32_t reg = 0; reg < bytes.size(); ++reg)
            bytes[reg] = chip().getI2cLocked(s_accelerometerAddress, reg, 1, 1, true) & 0xFF;
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "unable to read accelerometer: %", failure.what());
        AutoLock lock(m_sensorMutex);
        return m_lastAcceleration;
    }
    // Three 12-bit readings centred on 2048, 819 counts per g; the first pair is y, the second x.
    const auto axis = [&bytes](std::size_t first) {
        // The low four bits of the second byte are dropped. Bytes 0xB3 and 0x30 give 0xB33 = 2867,
        // and (2867 - 2048) / 819 = 1 g.
        const auto value = static_cast<int>((bytes[first] << 4) | (bytes[first + 1] >> 4));
        return static_cast<float>(value - 2048) / 819.0F;
    };
    AutoLock lock(m_sensorMutex);
    m_lastAcceleration = ROM::AccelerometerData(axis(2), axis(0), axis(4));
    return m_lastAcceleration;
}

} // namespace Kestravion::Plugin
