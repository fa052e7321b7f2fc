// The depth node of the second-generation KV170 cameras behind an OV0570 bridge: ROM calibration,
// configurations, the power handshake, start and stop, temperatures and accelerometer.
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/OV0570Impl.h"
#include "device-io/chips/RegisterMaps.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/common/kv1xx/KV170v2ROMLayout.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"

#include <algorithm>
#include <optional>

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_INFO;
using Utils::ZQ_LOG_WARNING;
using Formulas = KV1xxDepthFormulas;

// Register 0 of the I2C device at address 1 of the bridge's table.
constexpr uint8_t s_ctrlDevice = 1;
// CTRL is both state and command. A read of 0, 2 or 3 is a settled state and 1 a change still
// running; writing 1 asks for power-up and writing 0 for power-down. Values above 3 are treated as
// errors by failOnCtrl.
enum CtrlValue : uint8_t
{
    CTRL_POWERED_DOWN = 0,
    CTRL_CHANGING = 1,
    CTRL_POWERED_UP = 2,
    CTRL_CRITICAL = 3,
};
// Without this depth flag CTRL is never touched: the power-up methods report success at once and
// powerDownCamera only clears m_fpgaPowered.
constexpr uint64_t s_powerControlFlag = 0x8;
constexpr long long s_powerLoopLimit = 999999;
constexpr unsigned long s_powerPollMs = 50;

// Bits of the flags argument of stopStreaming. The first raises the tries of the power check from
// one to three; the second leaves out the power check and the stop commands altogether, so the
// first has no effect beside it.
constexpr uint32_t s_stopCheckTwice = 1;
constexpr uint32_t s_stopSkipCommands = 2;

// Strobes of the KV170v2 register map.
constexpr int s_strobeVideoSyncFast = 1;
constexpr int s_strobeIlluminationLongRange = 5;
constexpr int s_strobeIllumination = 17;
constexpr int s_strobeVideoSync = 22;
constexpr int s_strobeSaturation = 34;

// These limits nest. Each of the three start attempts has its own three enables, ten power-up
// waits, ten configuration runs and fifteen frame reads, so raising one of them multiplies the
// longest possible start.
constexpr int s_configureAttempts = 10;
constexpr int s_startAttempts = 3;
constexpr int s_enableTries = 3;
constexpr int s_powerTries = 10;
constexpr int s_stopCommandTries = 10;
constexpr int s_frameReads = 15;
constexpr int s_firstFrameReads = 10;

// Gives null for a configuration of another kind, which callers take as "no depth settings". The
// pointer is borrowed and lives no longer than the configuration.
const DepthConfiguration*
asDepthConfiguration(const Core::DepthNodeInterface::ConfigurationPtr& configuration)
{
    return dynamic_cast<const DepthConfiguration*>(configuration.get());
}

bool isFastRate(int framerate)
{
    return framerate == 50 || framerate == 60;
}

// Runs step, retrying a Failure up to tries times with the family's warnings; the last failure is handed to
// giveUp, which decides what follows. Other exceptions pass at once.
template <typename Failure = PluginException, typename Step, typename GiveUp>
void retry(int tries, const char* what, Step step, GiveUp giveUp)
{
    // With tries 3, left runs 3, 2, 1: two warnings with "retrying", then the final one and
    // giveUp. There is no pause between tries, so a step that needs time has to wait by itself. If
    // giveUp returns instead of throwing, retry returns normally and the caller cannot tell this
    // from success.
    for (int left = tries;; --left) {
        try {
            step();
            return;
        } catch (const Failure& failure) {
            if (left > 1) {
                writeLog(ZQ_LOG_WARNING, "% failed: % - retrying...", what, failure.what());
                continue;
            }
            writeLog(ZQ_LOG_WARNING, "% failed: %", what, failure.what());
            giveUp(failure);
            return;
        }
    }
}

} // namespace

KV170v2DepthImpl::KV170v2DepthImpl()
    : KV170v2DepthImpl(kv170v2DepthGUID)
{}

KV170v2DepthImpl::KV170v2DepthImpl(GUID guid)
    : KV1xxDepthNode(guid)
{}

KV170v2DepthImpl::~KV170v2DepthImpl() = default;

void KV170v2DepthImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store,
                                  DepthProcessorData* data)
{
    const auto revision = static_cast<uint16_t>(event->hardwareIds.revision);
    initializeNode(
            event, store, data, std::make_unique<IO::KV170V2_register_map>(),
            [&](KV1xxEEPROM* eeprom) { return std::make_unique<KV170v2ROMLayout>(revision, store, eeprom); });
}

void KV170v2DepthImpl::setStrobe(int strobe, bool on)
{
    if (on)
        chip().setStrobeLocked(strobe);
    else
        chip().resetStrobeLocked(strobe);
}

// High illumination in long range sets both strobes, high illumination in another mode sets only
// the first, and low illumination clears both, whatever the mode. Both are written each time, so
// nothing is left over from the previous mode.
void KV170v2DepthImpl::applyIlluminationStrobes(CameraMode mode)
{
    setStrobe(s_strobeIllumination, m_highIllumination);
    setStrobe(s_strobeIlluminationLongRange,
              m_highIllumination && mode == DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE);
}

void KV170v2DepthImpl::configureWithRetries(const std::function<void()>& body)
{
    if (getDepthProcessorData()->disableAutoConfiguration)
        return;
    // The stop sequence clears m_fpgaPowered, so the next start goes through the power handshake
    // again instead of relying on the old flag.
    retry(s_configureAttempts, "configuring FPGA", body, [this](const PluginException& failure) {
        stopStreaming(0);
        kv_throw(failure);
    });
}

void KV170v2DepthImpl::configureFPGA(ConfigurationPtr configuration)
{
    Core::DescriptorStore* store = getDescriptorStore();
    // Every retry replays the whole sequence from the first list, not from the step that failed,
    // so each step in here must bear being repeated.
    configureWithRetries([&] {
        chip().processCommands(store->getPreCommonSettings());
        chip().processCommands(store->getSpecificSettings());
        // For a configuration that is not a depth configuration the saturation strobe is cleared,
        // while the illumination strobes keep their state.
        const DepthConfiguration* depth = asDepthConfiguration(configuration);
        setStrobe(s_strobeSaturation, depth && depth->getSaturation());
        // Configuring always ends with video sync off, so a caller that wants it has to enable it
        // after the start. If it is off already, changeVideoSync returns without the pause and
        // without writing.
        setEnableVideoSync(configuration, false);
        if (depth)
            applyIlluminationStrobes(depth->getCameraMode());
        chip().processCommands(store->getPostCommonSettings());
        readFirmwareVersions();
    });
}

void KV170v2DepthImpl::readFirmwareVersions()
{
    readFirmwareVersionsOnce();
}

void KV170v2DepthImpl::setIlluminationLevel(CameraMode mode, int32_t level)
{
    // 49 counts as low and 50 as high. The flag is kept even when nothing streams, because
    // configureFPGA applies it at the next start and getModeFrameCount depends on it.
    m_highIllumination = level >= 50;
    if (!m_streamingStarted)
        return;
    applyIlluminationStrobes(mode);
}

void KV170v2DepthImpl::changeVideoSync(ConfigurationPtr configuration, bool enable,
                                       const std::function<void(bool fastRate)>& write)
{
    // Example: sync on at 60 fps, then a call for 50 fps: both are fast rates, so only the rate is
    // stored. A call for 30 fps changes the fast state, so write(false) runs although enable stays
    // true. A null configuration counts as 0 fps, which is not a fast rate.
    const int framerate = configuration ? configuration->getFramerate() : 0;
    const bool wanted = enable && isFastRate(framerate);
    const bool current = m_videoSyncEnabled && isFastRate(m_videoSyncFrameRate);
    if (wanted == current && enable == m_videoSyncEnabled) {
        if (enable)
            m_videoSyncFrameRate = framerate;
        return;
    }
    // The controller needs the previous frame to end before its sync input changes.
    Utils::Threading::ThreadBase::sleep(50);
    write(wanted);
    // The new state is stored only after write has returned. If write throws, the old state stays
    // and the next call, such as a retry of configureFPGA, tries the change again.
    m_videoSyncEnabled = enable;
    m_videoSyncFrameRate = enable ? framerate : 0;
}

void KV170v2DepthImpl::setEnableVideoSync(ConfigurationPtr configuration, bool enable)
{
    changeVideoSync(configuration, enable, [this, enable](bool fastRate) {
        setStrobe(s_strobeVideoSync, enable);
        setStrobe(s_strobeVideoSyncFast, fastRate);
    });
}

bool KV170v2DepthImpl::getEnableVideoSync() const
{
    return m_videoSyncEnabled;
}

// Low illumination gives 0 in every mode. High illumination gives 3 in long range and 1 otherwise,
// also for a configuration that is not a depth configuration.
int32_t KV170v2DepthImpl::getModeFrameCount(ConfigurationPtr configuration)
{
    if (!m_highIllumination)
        return 0;
    const DepthConfiguration* depth = asDepthConfiguration(configuration);
    return depth && depth->getCameraMode() == DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE ? 3 : 1;
}

void KV170v2DepthImpl::setDiagnosticData(DiagnosticData data)
{
    layout().setDiagnosticData(data);
}

int32_t KV170v2DepthImpl::getPrvNumber() const
{
    return layout().getPrvNumber();
}

DiagnosticData KV170v2DepthImpl::getDiagnosticData() const
{
    return layout().getDiagnosticData();
}

void KV170v2DepthImpl::resetDevice()
{
    IO::VideoDeviceProxy& device = proxy();
    device.open();
    uint16_t value = 0;
    try {
        // The reset bit is added to the register's present value, so without this read the other
        // bits would be lost. That is why a failed read ends the operation, while a failed write
        // below is only logged.
        value = chip().getUSBBackendRegisterLocked(0x182800);
    } catch (const PluginException& failure) {
        device.close();
        kv_throw(failure);
    }
    try {
        chip().setUSBBackendRegisterLocked(0x182800, value | 0x40);
    } catch (const PluginException& failure) {
        // The bridge resets before it can acknowledge the write.
        writeLog(Utils::ZQ_LOG_DEBUG, "resetDevice: %", failure.what());
    }
    device.close();
}

void KV170v2DepthImpl::reloadROMLayout(bool closeAfter)
{
    writeLog(ZQ_LOG_INFO, "KV170v2DepthImpl: reloading ROM layout");
    reloadLayout(closeAfter);
}

// Power handshake.

bool KV170v2DepthImpl::hasPowerControl() const
{
    return (getDescriptorStore()->getDepthFlags() & s_powerControlFlag) != 0;
}

uint8_t KV170v2DepthImpl::readCtrl()
{
    return static_cast<uint8_t>(chip().getI2cLocked(s_ctrlDevice, 0, 0, 0, true) & 0xFF);
}

void KV170v2DepthImpl::writeCtrl(uint8_t value)
{
    chip().setI2cLocked(s_ctrlDevice, 0, value, 0, 0, true);
}

namespace {

// Being [[noreturn]], this and failOnCtrl may end a switch case or a function with a return value
// without a return or break; no case falls through after them.
[[noreturn]] void failPower(const char* text)
{
    throw StreamingPluginException(text);
}

// A critical error (critical the text of the step), or a value the register never holds.
[[noreturn]] void failOnCtrl(uint8_t value, const char* critical)
{
    // waitWhileChanging never hands out 1, and the callers deal with 0 and 2 first, so only 3 and
    // values above it arrive here.
    if (value == CTRL_CRITICAL)
        failPower(critical);
    throw StreamingPluginException(Utils::Format("Invalid CTRL value: %") % static_cast<unsigned>(value));
}

} // namespace

std::optional<uint8_t> KV170v2DepthImpl::waitWhileChanging()
{
    // The register is read before the first sleep, so a settled camera costs one read and no
    // delay. An empty result means only that time ran out; a failed I2C read leaves as an
    // exception.
    const long long start = Utils::Clock::nowUs();
    for (;;) {
        const uint8_t value = readCtrl();
        if (value != CTRL_CHANGING)
            return value;
        Utils::Threading::ThreadBase::sleep(s_powerPollMs);
        // Every loop ends at the same bound, exactly one second included.
        if (Utils::Clock::nowUs() - start > s_powerLoopLimit)
            return std::nullopt;
    }
}

// False means that the power-up was just commanded and is still running, so the caller has to wait
// a second time. The wait up front lets an earlier change finish before its outcome decides
// whether a command is needed.
bool KV170v2DepthImpl::commandPowerUp(const char* timeout)
{
    const std::optional<uint8_t> value = waitWhileChanging();
    if (!value)
        failPower(timeout);
    switch (*value) {
    case CTRL_POWERED_DOWN:
        writeCtrl(CTRL_CHANGING);
        // Gives the camera time to show the change. Without the pause the caller's next read could
        // still find 0, which powerUpCamera reports as a failure.
        Utils::Threading::ThreadBase::sleep(s_powerPollMs);
        return false;
    case CTRL_POWERED_UP:
        return true;
    default:
        failOnCtrl(*value, "Critical error during power up");
    }
}

void KV170v2DepthImpl::powerUpCamera(bool waitOnly)
{
    // Once the flag is set the handshake is skipped without reading CTRL. stopStreaming and
    // powerDownCamera clear it.
    if (m_fpgaPowered)
        return;
    if (!hasPowerControl() || (!waitOnly && commandPowerUp("Camera power up timedout"))) {
        m_fpgaPowered = true;
        return;
    }
    const std::optional<uint8_t> value = waitWhileChanging();
    if (!value)
        failPower("Camera power up timedout");
    switch (*value) {
    // After the wait nothing is changing any more, so 0 means that no power-up took place. With
    // waitOnly no command was sent either; startStreaming repeats the call up to ten times in that
    // case.
    case CTRL_POWERED_DOWN:
        failPower("Camera has been powered down");
    case CTRL_POWERED_UP:
        m_fpgaPowered = true;
        return;
    default:
        failOnCtrl(*value, "Critical error during camera power up");
    }
}

// Unlike powerUpCamera it neither reads nor sets m_fpgaPowered, so it reports the camera's real
// state, and a powered-down camera is an answer rather than an exception. stopStreaming relies on
// both.
bool KV170v2DepthImpl::checkCameraPowerUp(bool waitOnly)
{
    if (!hasPowerControl() || (!waitOnly && commandPowerUp("Camera power up check timedout")))
        return true;
    const std::optional<uint8_t> value = waitWhileChanging();
    if (!value)
        failPower("Camera power up check timedout");
    switch (*value) {
    case CTRL_POWERED_DOWN:
        return false;
    case CTRL_POWERED_UP:
        return true;
    default:
        failOnCtrl(*value, "Critical error during power up");
    }
}

void KV170v2DepthImpl::powerDownCamera()
{
    if (!m_fpgaPowered)
        return;
    if (!hasPowerControl()) {
        m_fpgaPowered = false;
        return;
    }
    const std::optional<uint8_t> value = waitWhileChanging();
    // A camera still changing or in a critical state is left as it is.
    if (!value || *value == CTRL_CRITICAL)
        return;
    // Values other than 0 and 3 get here, unknown ones included, and all of them are answered with
    // the power-down command. The method does not wait for the power-down to finish.
    if (*value != CTRL_POWERED_DOWN)
        writeCtrl(CTRL_POWERED_DOWN);
    m_fpgaPowered = false;
}

// Streaming.

void KV170v2DepthImpl::checkFirstFrame(std::vector<uint8_t>& buffer)
{
    // The check looks at the buffer before reading, so a frame with any non-zero byte already in
    // it costs no read. An empty buffer counts as all zeros, since std::all_of is true for an
    // empty range. Ten frames of zeros end the loop without an exception.
    const auto allZero = [&buffer] {
        return std::all_of(buffer.begin(), buffer.end(), [](uint8_t byte) { return byte == 0; });
    };
    for (int reads = 0; reads < s_firstFrameReads && allZero(); ++reads) {
        long long timestamp = 0;
        int bytes = 0;
        if (proxy().readBuffer(buffer.data(), static_cast<int>(buffer.size()), &timestamp, &bytes) != 1)
            throw StreamingPluginException("failed to get depth streaming data after starting device");
    }
}

void KV170v2DepthImpl::startStreaming(ConfigurationPtr configuration)
{
    IO::VideoDeviceProxy& device = proxy();
    device.threadInitialize();
    try {
        int width = 0;
        int height = 0;
        FrameFormat_toResolution(configuration->getFrameFormat(), &width, &height);
        // The casts make the product a size_t, and the maximum turns a negative pixel size into 0
        // instead of a huge unsigned number. Example: 640 by 480 with 2 bytes per pixel gives
        // 614400 bytes. The buffer starts as zeros, which checkFirstFrame relies on.
        std::vector<uint8_t> buffer(
                static_cast<std::size_t>(width) * height *
                static_cast<std::size_t>(std::max(configuration->getFourCC().bytesPerPixel, 0)));
        const bool autoConfiguration = !getDepthProcessorData()->disableAutoConfiguration;
        for (int attempt = 1; attempt <= s_startAttempts; ++attempt) {
            // Only StreamingPluginException is retried here; other kinds go straight to the outer
            // handler. The third failure throws out of the attempt loop too, so no further start
            // attempt follows.
            retry<StreamingPluginException>(
                    s_enableTries, "enabling streaming", [&] { device.enableStreaming(configuration); },
                    [&](const PluginException& failure) {
                        device.disableStreaming(false);
                        kv_throw(failure);
                    });
            retry(
                    s_powerTries, "powering up of FPGA", [this] { powerUpCamera(true); },
                    [this](const PluginException& failure) {
                        stopStreaming(0);
                        kv_throw(failure);
                    });
            try {
                configureFPGA(configuration);
            } catch (const PluginException& failure) {
                // Must come before stopStreaming, which clears m_fpgaPowered; with the flag
                // cleared powerDownCamera returns without doing anything.
                powerDownCamera();
                stopStreaming(0);
                kv_throw(failure);
            }
            // With auto-configuration off no frame is read as proof: the start counts as done once
            // the stream is enabled and the power handshake has passed.
            if (!autoConfiguration)
                break;

            int result = 0;
            for (int read = 0; read < s_frameReads; ++read) {
                long long timestamp = 0;
                int bytes = 0;
                // 0 means no frame yet and is read again, 1 is a frame, and any other value ends
                // the reads. Example: fifteen zeros in attempt 1 lead to attempt 2, while a -1
                // there allows no second attempt.
                result =
                        device.readBuffer(buffer.data(), static_cast<int>(buffer.size()), &timestamp, &bytes);
                if (result != 0)
                    break;
            }
            if (result == 1) {
                checkFirstFrame(buffer);
                break;
            }
            // A failed first-frame check would leave the camera powered and the stream on: stop first.
            stopStreaming(0);
            if (result != 0 || attempt == s_startAttempts) {
                // Here checkFirstFrame supplies the failure: while the buffer is still all zeros
                // it reads once more and throws unless that read gives 1.
                checkFirstFrame(buffer);
                break;
            }
        }
    } catch (const PluginException& failure) {
        // A stream left enabled by a failed first-frame check is stopped before the failure is reported.
        if (m_fpgaPowered)
            stopStreaming(0);
        device.threadUninitialize();
        kv_throw(failure);
    }
    // Set last, so until the start has succeeded setIlluminationLevel only stores its value and
    // leaves the chip to configureFPGA.
    m_streamingStarted = true;
    device.threadUninitialize();
}

void KV170v2DepthImpl::runStopCommands()
{
    const Core::DescriptorStore::CommandList* commands = getDescriptorStore()->getStopCommonSettings();
    if (!commands)
        return;
    // The last failure is swallowed on purpose: the stream must still be disabled and the state
    // flags cleared when the camera no longer takes commands.
    retry(
            s_stopCommandTries, "stopping FPGA", [&] { chip().processCommands(commands); },
            [](const PluginException&) {});
}

void KV170v2DepthImpl::stopStreaming(uint32_t flags)
{
    if ((flags & s_stopSkipCommands) == 0) {
        // Stays false when the check itself fails, so the stop commands go only to a camera that
        // has reported being powered up.
        bool powered = false;
        retry((flags & s_stopCheckTwice) ? 3 : 1, "checking if FPGA is powered up",
              [&] { powered = checkCameraPowerUp(true); }, [](const PluginException&) {});
        if (powered)
            runStopCommands();
    }
    chip().reset();
    try {
        proxy().disableStreaming(false);
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "disabling streaming failed: %", failure.what());
    }
    // Cleared even when disabling the stream failed, so that the next start begins with a fresh
    // handshake.
    m_fpgaPowered = false;
    m_streamingStarted = false;
}

// Sensors.

void KV170v2DepthImpl::configurePeriodicOperations(PeriodicOperationList& operations)
{
    const SensorValueArray sensors = getDescriptorStore()->getSensorValueArray();
    m_readings.setSensors(sensors);
    for (const auto& sensor : sensors) {
        operations.push_back(
                makeCounted<Core::TemperaturePeriodicOperation>(sensor.first, 3000000, true, true));
    }
    appendAccelerometerOperations(operations);
}

void KV170v2DepthImpl::updateTemperatureSensor(uint32_t sensorId)
{
    m_readings.updateTemperature(chip(), sensorId);
}

SensorValueArray KV170v2DepthImpl::readTemperature(Core::TemperaturePeriodicOperation* operation)
{
    // The low 16 bits of the operation's address are the sensor id: 0x1000C gives sensor 12. The
    // update is a virtual call, which lets the KV17Xv3 node use its own registers without
    // overriding this method.
    updateTemperatureSensor(operation->getRegAddress() & 0xFFFF);
    return m_readings.temperatures();
}

SensorValueArray KV170v2DepthImpl::readTemperatures()
{
    if (!m_fpgaPowered)
        throw InvalidOperationPluginException("FPGA must be powered on to read the temperature sensors");
    for (const uint32_t id : m_readings.sensorIds())
        updateTemperatureSensor(id);
    return m_readings.temperatures();
}

ROM::AccelerometerData KV170v2DepthImpl::readAccelerometer(Core::AccelerometerPeriodicOperation* operation)
{
    const uint64_t capabilities = getDescriptorStore()->getDepthCapabilities();
    // Bit 0x1 wins when both bits are set. With neither, the last stored reading is returned and
    // the chip is not accessed.
    if (capabilities & 0x1)
        return m_readings.readDigitalAccelerometer(chip());
    if (capabilities & 0x2) {
        const float divisor = Formulas::accelerometerDivisor(*getDescriptorStore());
        const ROM::AccelerometerData calibration = getDepthProcessorData()->accelerometerCalibration;
        return m_readings.readAxis(
                chip(), operation->getRegAddress(),
                [divisor, calibration](uint32_t reg, int16_t raw, ROM::AccelerometerData& pending) {
                    return Formulas::storeCalibratedAxis(reg, raw, divisor, calibration, pending);
                });
    }
    return m_readings.acceleration();
}

} // namespace Kestravion::Plugin
