// The KV170v2 colour node plug-in, libKV170v2Color.
#include "plugins/nodes/kv170v2-color/KV170v2ColorImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/steps/ColorNodeQueries.h"
#include "plugins/common/steps/EnableRetries.h"
#include "plugins/common/steps/ProxyThreadSetUp.h"

#include <optional>

namespace Kestravion::Plugin {
namespace {

constexpr GUID kv170v2ColorGUID = findImplTypeRegistryEntry("KV170V2COLOR_IMPL").guid;
// The one back end that takes exposure steps rather than absolute values.
constexpr GUID stepBackendGUID = findImplTypeRegistryEntry("WMFVIDEO_IMPL").guid;

struct ExposurePair
{
    int absolute;
    int step;
};

// Step n is 2^n seconds; the absolute value is that time in 100 µs units, rounded down.
constexpr ExposurePair exposureTable[] = {
        {156, -6},  {312, -5},  {625, -4},  {1250, -3}, {2500, -2},
        {5000, -1}, {10000, 0}, {20000, 1}, {40000, 2}, {80000, 3},
};

// 1280 x 720 at three bytes a pixel: room for any frame these cameras send.
constexpr int scratchFrameBytes = 2764800;
constexpr int attempts = 3;
constexpr int readsPerAttempt = 15;

constexpr int exposureManual = 0;
constexpr int exposureAperturePriority = 1;
constexpr int exposureAuto = 2;
constexpr int exposureShutterPriority = 3;

int mappedExposureMode(int mode)
{
    if (mode == exposureManual)
        return exposureShutterPriority;
    if (mode == exposureAperturePriority)
        return exposureAuto;
    return mode;
}

// Whether the back end takes absolute exposure values: decided by the first node that asks, for the whole
// process, under the lock so that nodes asking at once decide once.
struct ExposureUnits
{
    Utils::Threading::Mutex lock;
    std::optional<bool> absolute KESTRAVION_GUARDED_BY(lock);
};

ExposureUnits& exposureUnits()
{
    static ExposureUnits units;
    return units;
}

} // namespace

KV170v2ColorImpl::KV170v2ColorImpl()
    : ColorNodeInterface(kv170v2ColorGUID)
{}

KV170v2ColorImpl::~KV170v2ColorImpl() = default;

int KV170v2ColorImpl::stepToAbsolute(int step)
{
    for (const ExposurePair& pair : exposureTable)
        if (pair.step == step)
            return pair.absolute;
    return exposureTable[0].absolute;
}

int KV170v2ColorImpl::absoluteToStep(int absolute)
{
    for (const ExposurePair& pair : exposureTable)
        if (pair.absolute == absolute)
            return pair.step;
    return exposureTable[0].step;
}

bool KV170v2ColorImpl::takesAbsoluteValues() const
{
    ExposureUnits& units = exposureUnits();
    Utils::Threading::AutoLock guard(units.lock);
    if (!units.absolute)
        units.absolute = getDescriptorStore()->getAVDeviceImplGUID() != stepBackendGUID;
    return *units.absolute;
}

void KV170v2ColorImpl::startStreaming(ConfigurationPtr configuration, CameraControls controls)
{
    Utils::Threading::AutoLock lock(m_lock);
    IO::VideoDeviceProxy& proxy = *getAVDeviceProxy();
    try {
        proxy.open();
    } catch (const PluginException& failure) {
        proxy.close();
        throw StreamingPluginException(failure.message());
    }
    const ProxyThreadSetUp threadSetUp(proxy);
    std::vector<unsigned char> frame(scratchFrameBytes);
    // Converted once, on the first attempt that finds auto exposure: later attempts send the same values.
    std::optional<CameraControls> translated;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const bool autoExposure = proxy.isCameraControlAvailable(IO::CAMERA_CONTROL_AUTO_EXPOSURE);
        if (autoExposure && !translated) {
            translated = controls;
            translated->exposureAuto = mappedExposureMode(controls.exposureAuto);
            if (takesAbsoluteValues())
                translated->exposure = stepToAbsolute(controls.exposure);
        }
        const int result = startAttempt(proxy, configuration, autoExposure ? *translated : controls,
                                        autoExposure, frame);
        if (result == 1)
            return;
        proxy.disableStreaming(true);
        proxy.close();
        if (result != 0)
            break;
    }
    throw StreamingPluginException("failed to get color streaming data after starting device");
}

int KV170v2ColorImpl::startAttempt(IO::VideoDeviceProxy& proxy, const ConfigurationPtr& configuration,
                                   const CameraControls& controls, bool autoExposure,
                                   std::vector<unsigned char>& frame)
{
    enableWithRetries([&] { proxy.enableStreaming(configuration, controls); },
                      [&] { proxy.disableStreaming(true); });
    // In shutter priority the exposure value is written again after every read, by way of Auto, so that the
    // camera applies it while its stream starts.
    const bool repeatExposure = autoExposure && controls.exposureAuto == exposureShutterPriority;
    int result = 0;
    for (int read = 0; read < readsPerAttempt && result == 0; ++read) {
        long long timestamp = 0;
        int bytes = 0;
        result = proxy.readBuffer(frame.data(), static_cast<int>(frame.size()), &timestamp, &bytes);
        if (repeatExposure) {
            proxy.setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {controls.exposure, exposureAuto});
            proxy.setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {controls.exposure, exposureShutterPriority});
        }
    }
    return result;
}

void KV170v2ColorImpl::stopStreaming()
{
    Utils::Threading::AutoLock lock(m_lock);
    // The proxy logs a failed disable itself and never throws it.
    getAVDeviceProxy()->disableStreaming(true);
    getAVDeviceProxy()->close();
}

KV170v2ColorImpl::ConfigurationPtr KV170v2ColorImpl::getDefaultConfiguration()
{
    return ColorNodeQueries::defaultConfiguration(*getDescriptorStore());
}

std::vector<KV170v2ColorImpl::ConfigurationPtr> KV170v2ColorImpl::getConfigurations()
{
    Utils::Threading::AutoLock lock(m_lock);
    return ColorNodeQueries::configurations(*getAVDeviceProxy(), *getDescriptorStore());
}

void KV170v2ColorImpl::setCameraControl(IO::CameraControlsEnum control, IO::CameraControlValue value)
{
    Utils::Threading::AutoLock lock(m_lock);
    if (control == IO::CAMERA_CONTROL_EXPOSURE) {
        value.mode = mappedExposureMode(value.mode);
        if (takesAbsoluteValues())
            value.value = stepToAbsolute(value.value);
    }
    getAVDeviceProxy()->setCameraControl(control, value);
}

CameraControlRanges KV170v2ColorImpl::getCameraControlRanges()
{
    Utils::Threading::AutoLock lock(m_lock);
    CameraControlRanges result = ColorNodeQueries::cameraControlRanges(
            *getAVDeviceProxy(), *getDescriptorStore(), ColorNodeQueries::GainRecord::Requested);
    if (takesAbsoluteValues()) {
        CameraControlRange& exposure = result.ranges[CameraControlRanges::EXPOSURE];
        exposure.min = absoluteToStep(exposure.min);
        exposure.max = absoluteToStep(exposure.max);
        exposure.defaultValue = absoluteToStep(exposure.defaultValue);
    }
    return result;
}

CameraControls KV170v2ColorImpl::getDefaultCameraControls()
{
    return ColorNodeQueries::defaultCameraControls(*getDescriptorStore());
}

} // namespace Kestravion::Plugin

KESTRAVION_PLUGIN(Kestravion::Plugin::KV170v2ColorImpl, Kestravion::Plugin::kv170v2ColorGUID, 2)
