// The depth node of the KV160 camera (revisions 2000 and 2006) behind an OV0570 bridge: its ROM layout, a
// plain start with a power-up wait, stop, video sync and its accelerometers.
#include "plugins/nodes/kv160-depth/KV160DepthImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/OV0570Impl.h"
#include "device-io/chips/RegisterMaps.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV160ROMLayout.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"

namespace Kestravion::Plugin {
namespace {

using Formulas = KV1xxDepthFormulas;

// Strobes of the KV160 register map.
constexpr int s_strobeVideoSyncFast = 2;
constexpr int s_strobeVideoSync = 23;
// Set or cleared at each start from the configuration's saturation setting.
constexpr int s_strobeSaturation = 35;

// Tested against the descriptor's depth flags; without this bit a start skips powerUpCamera
// altogether.
constexpr uint64_t s_powerControlFlag = 0x8;
// In microseconds and compared with a strict greater-than: 999999 elapsed still goes round again,
// 1000000 throws.
constexpr long long s_powerWaitLimit = 999999;

} // namespace

KV160DepthImpl::KV160DepthImpl()
    : KV1xxDepthNode(kv160DepthGUID)
{}

KV160DepthImpl::~KV160DepthImpl() = default;

void KV160DepthImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store,
                                DepthProcessorData* data)
{
    initializeNode(event, store, data, std::make_unique<IO::KV160_register_map>(),
                   [store](KV1xxEEPROM* eeprom) { return std::make_unique<KV160ROMLayout>(store, eeprom); });
}

// Polls the camera's control value until it reads 2. Only 1 means keep waiting; 0, 3 and unknown
// values throw at once instead of using up the limit. It closes nothing itself and leaves the
// clean-up to startStreaming.
void KV160DepthImpl::powerUpCamera()
{
    const long long start = Utils::Clock::nowUs();
    for (;;) {
        // Only the low byte counts, so a reading of 0x0102 is taken as 2.
        const auto value = static_cast<uint8_t>(chip().getI2cLocked(1, 0, 0, 0, true) & 0xFF);
        switch (value) {
        case 1:
            // Leaves the switch, not the loop, and so goes on to the pause and the time check.
            break;
        case 2:
            return;
        case 0:
            throw StreamingPluginException("Camera has been powered down");
        case 3:
            throw StreamingPluginException("Critical error during camera power up");
        default:
            throw StreamingPluginException(Utils::Format("Invalid CTRL value: %") %
                                           static_cast<unsigned>(value));
        }
        // The time is checked after the pause, so the value is read at least once, but a camera
        // that becomes ready during the last pause past the limit still times out.
        Utils::Threading::ThreadBase::sleep(50);
        // The same bound as every other wait of the family: exactly one second is a time-out too.
        if (Utils::Clock::nowUs() - start > s_powerWaitLimit)
            throw StreamingPluginException("Camera power up timedout");
    }
}

void KV160DepthImpl::startStreaming(ConfigurationPtr configuration)
{
    IO::VideoDeviceProxy& device = proxy();
    Core::DescriptorStore* store = getDescriptorStore();
    try {
        // The stream is enabled before the first chip access, including the power wait. A failure
        // here or in powerUpCamera skips the stop commands and goes straight to the outer handler.
        device.enableStreaming(configuration);
        if (store->getDepthFlags() & s_powerControlFlag)
            powerUpCamera();
        try {
            chip().processCommands(store->getPreCommonSettings());
            chip().processCommands(store->getSpecificSettings());
            const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
            // Both branches write the strobe, so a setting left by an earlier configuration does
            // not carry over. A null or non-depth configuration clears it.
            if (depth && depth->getSaturation())
                chip().setStrobeLocked(s_strobeSaturation);
            else
                chip().resetStrobeLocked(s_strobeSaturation);
            // Every start that gets this far switches video sync off and clears
            // m_videoSyncEnabled, so a caller that wants sync has to ask for it again after the
            // start.
            setEnableVideoSync(configuration, false);
            chip().processCommands(store->getPostCommonSettings());
            readFirmwareVersionsOnce();
        } catch (const PluginException&) {
            // stopStreaming catches the PluginExceptions of its own steps, so the rethrow passes
            // on the configuration failure that led here.
            stopStreaming(0);
            throw;
        }
    } catch (const PluginException& failure) {
        // After a configuration failure this is the second disable, as stopStreaming has already
        // made one. The new exception keeps the message but not the type of the first.
        device.disableStreaming(false);
        throw StreamingPluginException(failure.what());
    }
}

// The flags are ignored, so there is no quick stop here. The two steps have separate handlers: a
// chip that no longer answers cannot keep the stream from being disabled.
void KV160DepthImpl::stopStreaming(uint32_t)
{
    try {
        chip().processCommands(getDescriptorStore()->getStopCommonSettings());
        // Follows the stop list and is skipped when that list throws.
        chip().reset();
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "stopping FPGA failed: %", failure.what());
    }
    try {
        proxy().disableStreaming(false);
    } catch (const PluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "disabling streaming failed: %", failure.what());
    }
}

void KV160DepthImpl::setIlluminationLevel(CameraMode, int32_t)
{}

int32_t KV160DepthImpl::getModeFrameCount(ConfigurationPtr)
{
    return 3;
}

void KV160DepthImpl::setEnableVideoSync(ConfigurationPtr configuration, bool enable)
{
    if (enable) {
        Utils::writeLog(Utils::ZQ_LOG_INFO, "Enabling video sync");
        chip().setStrobeLocked(s_strobeVideoSync);
        // A null configuration counts as 0 frames per second. Rates of 50 and 60 set the fast
        // strobe beside the main one; others, such as 30, clear it, which also undoes an earlier
        // fast setting.
        const int framerate = configuration ? configuration->getFramerate() : 0;
        if (framerate == 50 || framerate == 60)
            chip().setStrobeLocked(s_strobeVideoSyncFast);
        else
            chip().resetStrobeLocked(s_strobeVideoSyncFast);
    } else {
        Utils::writeLog(Utils::ZQ_LOG_INFO, "Disabling video sync");
        chip().resetStrobeLocked(s_strobeVideoSync);
        chip().resetStrobeLocked(s_strobeVideoSyncFast);
    }
    // Set last, so a strobe access that throws leaves the previous state to be reported by
    // getEnableVideoSync, even if some strobes have already changed.
    m_videoSyncEnabled = enable;
}

bool KV160DepthImpl::getEnableVideoSync() const
{
    return m_videoSyncEnabled;
}

void KV160DepthImpl::configurePeriodicOperations(PeriodicOperationList& operations)
{
    const SensorValueArray sensors = getDescriptorStore()->getSensorValueArray();
    // The same sensor list is given to m_readings and used below to decide on the operations, so
    // the two agree.
    m_readings.setSensors(sensors);
    // Only the sensor on the illumination board is watched, twice a minute.
    if (sensors.contains(12)) {
        operations.push_back(makeCounted<Core::TemperaturePeriodicOperation>(12, 30000000, true, true));
    }
    appendAccelerometerOperations(operations);
}

ROM::AccelerometerData KV160DepthImpl::readAccelerometer(Core::AccelerometerPeriodicOperation* operation)
{
    const uint64_t capabilities = getDescriptorStore()->getDepthCapabilities();
    const uint32_t reg = operation->getRegAddress();
    // Bit 0x1 is tested first and wins: capabilities of 0x3 use the KV160 conversion and no
    // calibration. With neither bit set the register is not read, and m_readings answers with the
    // acceleration it has.
    if (capabilities & 0x1) {
        const float divisor = Formulas::accelerometerDivisor(*getDescriptorStore(), 1.0F);
        return m_readings.readAxis(chip(), reg,
                                   [divisor](uint32_t axis, int16_t raw, ROM::AccelerometerData& pending) {
                                       return Formulas::storeKV160Axis(axis, raw, divisor, pending);
                                   });
    }
    if (capabilities & 0x2) {
        const float divisor = Formulas::accelerometerDivisor(*getDescriptorStore());
        // Copied here and captured by value, so one axis reading is converted with a single set of
        // calibration numbers.
        const ROM::AccelerometerData calibration = getDepthProcessorData()->accelerometerCalibration;
        return m_readings.readAxis(
                chip(), reg,
                [divisor, calibration](uint32_t axis, int16_t raw, ROM::AccelerometerData& pending) {
                    return Formulas::storeCalibratedAxis(axis, raw, divisor, calibration, pending);
                });
    }
    return m_readings.acceleration();
}

void KV160DepthImpl::reloadROMLayout(bool closeAfter)
{
    reloadLayout(closeAfter);
}

} // namespace Kestravion::Plugin
