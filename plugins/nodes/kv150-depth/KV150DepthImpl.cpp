// The depth node of the KV150 camera (revisions 708 and 709) behind a VC0345 bridge: its ROM layout, the
// FPGA's reset and ready handshake at every start, a stop that holds the FPGA in reset, the illumination
// level over two controller registers and the range of controller register 2.
#include "plugins/nodes/kv150-depth/KV150DepthImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0345Impl.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV150ROMLayout.h"

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_WARNING;
using Utils::Threading::ThreadBase;

// The limits are in microseconds, to be compared with Clock::nowUs, while the pauses below are in
// milliseconds for ThreadBase::sleep.
constexpr long long s_resetLowLimitUs = 10000000;
constexpr long long s_resetHighLimitUs = 5000000;
constexpr long long s_readyLimitUs = 500000;
constexpr unsigned long s_resetPollMs = 10;
constexpr unsigned long s_releaseSettleMs = 150;
constexpr unsigned long s_stopSettleMs = 100;

constexpr uint32_t s_rangeRegister = 2;
constexpr uint32_t s_illuminationLowRegister = 25;
constexpr uint32_t s_illuminationHighRegister = 26;
constexpr uint32_t s_illuminationMeta = 1005;

// The result of getValue is ignored, so a register that has no value in the lists reads as 0 and
// cannot be told from one listed as 0. getRange and the illumination fallback both depend on that.
unsigned int listValue(const Core::DescriptorStore& store, unsigned int address)
{
    unsigned int value = 0;
    store.getValue(address, value);
    return value;
}

} // namespace

KV150DepthImpl::KV150DepthImpl()
    : VCBridgeDepthNode(kv150DepthGUID)
{}

KV150DepthImpl::~KV150DepthImpl() = default;

void KV150DepthImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store,
                                DepthProcessorData* data)
{
    initializeNode(event, store, data,
                   std::make_unique<IO::VC0345Impl>(std::make_unique<IO::KV150_register_map>()),
                   [store](KV1xxEEPROM* eeprom) { return std::make_unique<KV150ROMLayout>(store, eeprom); });
}

void KV150DepthImpl::configurePeriodicOperations(PeriodicOperationList&)
{}

bool KV150DepthImpl::driveResetLine(bool high, long long limitUs)
{
    const long long start = Utils::Clock::nowUs();
    for (;;) {
        // Read, change and write back, so the other seven bits of the bridge register survive:
        // 0x35 stays 0x35 for high and becomes 0x34 for low. The write is repeated on each pass
        // until the read-back agrees.
        const uint8_t value = bridge().getUSBBackendRegisterLocked(s_resetRegister);
        bridge().setUSBBackendRegisterLocked(s_resetRegister,
                                             static_cast<uint8_t>(high ? value | 0x01 : value & 0xFE));
        if (((bridge().getUSBBackendRegisterLocked(s_resetRegister) & 0x01) != 0) == high)
            return true;
        // Tested only after a full write and read-back, so even a limit of 0 makes one attempt.
        // Access failures are not caught here and reach the caller as exceptions, unlike the
        // deadline, which is a plain false.
        if (Utils::Clock::nowUs() - start >= limitUs)
            return false;
        ThreadBase::sleep(s_resetPollMs);
    }
}

void KV150DepthImpl::awaitFPGAReady()
{
    const long long start = Utils::Clock::nowUs();
    // Keeps the last good reading across failed reads. That cannot fake success, since a reading
    // equal to s_readyValue would already have ended the loop.
    uint16_t value = 0;
    for (;;) {
        try {
            value = bridge().getTOFControllerRegisterLocked(s_readyRegister);
        } catch (const PluginException&) {
            // The FPGA answers late while it boots: a failed read is tried again at once.
        }
        if (value == s_readyValue)
            break;
        if (Utils::Clock::nowUs() - start >= s_readyLimitUs) {
            closeDevice();
            throw StreamingPluginException("Timeout while waiting FPGA to be ready");
        }
    }
    // The FPGA's 0xAAAA is answered with 0x5555 in the same register, and the read-back proves
    // that the answer arrived before any command list is sent.
    bridge().setTOFControllerRegisterLocked(s_readyRegister, s_readyAnswer);
    if (bridge().getTOFControllerRegisterLocked(s_readyRegister) != s_readyAnswer) {
        closeDevice();
        throw StreamingPluginException("Wrong value from FPGA_RDY");
    }
}

void KV150DepthImpl::bootFPGA(bool enableStreaming, ConfigurationPtr configuration)
{
    if (!driveResetLine(false, s_resetLowLimitUs)) {
        closeDevice();
        throw StreamingPluginException("Timeout while waiting CS_RSTB to get low");
    }
    // The stream has to be enabled between the two reset steps, so that it is already running when
    // the FPGA leaves reset. A caller passing false gets the same handshake without a stream.
    if (enableStreaming)
        proxy().enableStreaming(configuration);
    if (!driveResetLine(true, s_resetHighLimitUs)) {
        closeDevice();
        throw StreamingPluginException("Timeout while waiting CS_RSTB to get high");
    }
    // This settling time comes before the ready poll starts its own clock, so it does not use up
    // any of the 500 ms allowed there.
    ThreadBase::sleep(s_releaseSettleMs);
    awaitFPGAReady();
}

void KV150DepthImpl::applyConfiguration(ConfigurationPtr configuration)
{
    Core::DescriptorStore* store = getDescriptorStore();
    try {
        // The order matters: the illumination is written after the first two lists, so the scaled
        // level replaces whatever they put into registers 25 and 26. The post-common list comes
        // last and would override it if it named those registers.
        bridge().processCommands(store->getPreCommonSettings());
        bridge().processCommands(store->getSpecificSettings());
        // A null configuration or one of another type gives a null pointer here, and the level is
        // then set as for close mode.
        const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
        setIlluminationLevel(depth ? depth->getCameraMode()
                                   : DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                             getDepthProcessorData()->illuminationLevel);
        bridge().processCommands(store->getPostCommonSettings());
        readFirmwareVersionsOnce();
    } catch (const PluginException& failure) {
        // Flag 0 selects the full stop, which logs its own command and chip failures, so the
        // failure reported is the one that broke the configuration.
        stopStreaming(0);
        kv_throw(failure);
    }
}

void KV150DepthImpl::startStreaming(ConfigurationPtr configuration)
{
    IO::VideoDeviceProxy& device = proxy();
    try {
        device.open();
        bootFPGA(true, configuration);
        applyConfiguration(configuration);
    } catch (const PluginException& failure) {
        // The device may already be closed by a time-out in bootFPGA or by the full stop, but a
        // failed register access leaves it open, so this runs for every PluginException.
        device.disableStreaming(false);
        throw StreamingPluginException(failure.what());
    }
}

void KV150DepthImpl::stopStreaming(uint32_t flags)
{
    IO::VideoDeviceProxy& device = proxy();
    // Only this bit is looked at: flags 0x3 stop quickly, flags 0x1 take the full path.
    if (flags & s_quickStop) {
        device.disableStreaming(true);
        closeDevice();
        return;
    }
    try {
        // Sent while the stream is still on and the FPGA still out of reset. A failure is only
        // logged, so that the stream is disabled and the device closed regardless.
        bridge().processCommands(getDescriptorStore()->getStopCommonSettings());
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "stop commands failed: %", failure.what());
    }
    device.disableStreaming(true);
    ThreadBase::sleep(s_stopSettleMs);
    try {
        // A stop that cannot hold the FPGA in reset still closes the device; the next start resets it anyway.
        driveResetLine(false, s_resetLowLimitUs);
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "holding the FPGA in reset failed: %", failure.what());
    }
    closeDevice();
}

void KV150DepthImpl::closeDevice()
{
    try {
        proxy().close();
    } catch (const PluginException& failure) {
        writeLog(ZQ_LOG_WARNING, "closing the device failed: %", failure.what());
    }
}

void KV150DepthImpl::setIlluminationLevel(CameraMode mode, int32_t level)
{
    const bool closeMode = mode == DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
    // The negative offsets are held as wrapped unsigned numbers, -44 being 4294967252; adding one
    // wraps round to the intended subtraction.
    const uint32_t offset = closeMode ? static_cast<uint32_t>(-44) : static_cast<uint32_t>(-22);
    const uint32_t base = closeMode ? 300 : 150;
    const uint32_t step = closeMode ? 512 : 256;

    const Core::DescriptorStore& store = *getDescriptorStore();
    unsigned int illumination = 0;
    // A meta value wins whenever it is present, even if it is 0. Otherwise the two halves are
    // joined: high 1 and low 34464 give 100000.
    if (!store.getValue(s_illuminationMeta, illumination)) {
        illumination = (listValue(store, s_illuminationHighRegister) << 16) +
                       listValue(store, s_illuminationLowRegister);
    }
    // Unsigned 32-bit throughout, as the controller's value is: a level of 0 wraps below zero.
    uint32_t t = static_cast<uint32_t>(level) * illumination;
    // Dividing by 100 has to come before the offset, as a wrapped value would not divide
    // correctly. Close mode, level 50, illumination 10000: 500000 / 100 - 44 = 4956, cut to 9 x
    // 512 = 4608, plus 300 gives 4908. The other modes give 4978, then 19 x 256 = 4864, plus 150,
    // so 5014.
    t = t / 100 + offset;
    const uint32_t x = t / step * step + base;
    // Level 0 in close mode wraps to 4294967252, is cut to 4294966784 and ends at 4294967084,
    // which is -212 as a signed number, so the smallest value 1 is written instead. A result of
    // 69932 would be split into 1 and 4396.
    if (static_cast<int32_t>(x) < 0) {
        bridge().setTOFControllerRegisterLocked(s_illuminationHighRegister, 0);
        bridge().setTOFControllerRegisterLocked(s_illuminationLowRegister, 1);
    } else {
        bridge().setTOFControllerRegisterLocked(s_illuminationHighRegister, x >> 16);
        bridge().setTOFControllerRegisterLocked(s_illuminationLowRegister, x & 0xFFFF);
    }
}

float KV150DepthImpl::getRange()
{
    // Answered from the descriptor's lists without touching the chip, so it needs no open device;
    // an unlisted register counts as 0 and gives the shorter range.
    return listValue(*getDescriptorStore(), s_rangeRegister) != 0 ? 9.993082F : 4.996541F;
}

int32_t KV150DepthImpl::getDVPFrameMode()
{
    return 9;
}

TemperatureCompensation KV150DepthImpl::getTemperatureCompensation(ConfigurationPtr configuration)
{
    return compensationInModeOf(configuration);
}

SensorValueArray KV150DepthImpl::readTemperature(Core::TemperaturePeriodicOperation*)
{
    // An empty array stands for no reading, which a caller can tell from a temperature of zero.
    // The operation is not looked at.
    return {};
}

ROM::AccelerometerData KV150DepthImpl::readAccelerometer(Core::AccelerometerPeriodicOperation*)
{
    return {0.0F, 0.0F, 0.0F};
}

ROM::AccelerometerData KV150DepthImpl::getAccelerometerCalibration() const
{
    return {0.0F, 0.0F, 0.0F};
}

} // namespace Kestravion::Plugin
