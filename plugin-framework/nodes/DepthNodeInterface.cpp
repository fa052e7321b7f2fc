// The depth node plug-in base: its device proxy and the defaults of its optional operations.
#include "plugin-framework/nodes/DepthNodeInterface.h"

#include "device-io/VideoDeviceProxy.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

namespace Kestravion::Core {

struct DepthNodeInterface::DepthNodeInterfacePrivate
{
    std::unique_ptr<IO::VideoDeviceProxy> proxy;
    DescriptorStore* store = nullptr;
    DepthProcessorData* data = nullptr;
};

DepthNodeInterface::DepthNodeInterface(GUID guid)
    : Plugin(getImplType(), guid)
    , d(std::make_unique<DepthNodeInterfacePrivate>())
{}

// A plug-in that skipped dispose still has its proxy: deleting it here disposes it rather than leaking the
// back end, the plug-in manager and the I/O request thread.
DepthNodeInterface::~DepthNodeInterface() = default;

void DepthNodeInterface::initialize(NodeEvent* event, DescriptorStore* store, DepthProcessorData* data)
{
    d->store = store;
    d->data = data;
    d->proxy = std::make_unique<IO::VideoDeviceProxy>(store->getAVDeviceImplGUID(), true);
    d->proxy->initialize(event, store);
}

void DepthNodeInterface::dispose()
{
    d->proxy.reset();
    d->store = nullptr;
    d->data = nullptr;
}

void DepthNodeInterface::getVersions(int& controllerVersion, int& backendVersion)
{
    controllerVersion = 0;
    backendVersion = 0;
}

void DepthNodeInterface::configurePeriodicOperations(PeriodicOperationList&)
{}

bool DepthNodeInterface::tryFastConfigurationSwitch(ConfigurationPtr, ConfigurationPtr)
{
    return false;
}

void DepthNodeInterface::resetDevice()
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "Reset Device operation is not supported by this depth node implementation");
}

void DepthNodeInterface::setIlluminationLevel(CameraMode, int32_t)
{}

void DepthNodeInterface::setConfiguration(ConfigurationPtr)
{}

void DepthNodeInterface::writeConfiguration(ConfigurationPtr)
{}

void DepthNodeInterface::setCalibration(ROM::Configuration)
{}

int32_t DepthNodeInterface::getMaximumRawBytesPerPixel()
{
    return 8;
}

DepthNodeInterface::ConfigurationPtr DepthNodeInterface::getOnTheFlyConfiguration(uint8_t, ConfigurationPtr)
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "getOnTheFlyConfiguration is not supported by this device");
}

float DepthNodeInterface::getPhaseScaling()
{
    return 1.0F;
}

void DepthNodeInterface::setEnableLowLatency(bool)
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "Enable Low Latency is not supported by this device");
}

void DepthNodeInterface::setEnableAutoExposure(bool)
{
    throw Kestravion::Plugin::NotSupportedPluginException("Auto-Exposure is not supported by this device");
}

void DepthNodeInterface::process(Utils::SmartPtr<IO::xuRequest>)
{
    throw Kestravion::Plugin::NotSupportedPluginException("operation not supported");
}

void DepthNodeInterface::setDiagnosticData(DiagnosticData)
{}

int32_t DepthNodeInterface::getPrvNumber() const
{
    return 0;
}

void DepthNodeInterface::readROM(uint32_t, uint8_t*, uint32_t)
{
    throw Kestravion::Plugin::NotSupportedPluginException("operation not supported");
}

void DepthNodeInterface::writeROM(uint32_t, const uint8_t*, uint32_t)
{
    throw Kestravion::Plugin::NotSupportedPluginException("operation not supported");
}

SensorValueArray DepthNodeInterface::readTemperatures()
{
    return SensorValueArray();
}

ROM::AccelerometerData DepthNodeInterface::readAccelerometer(AccelerometerPeriodicOperation*)
{
    return ROM::AccelerometerData(0, 0, 0);
}

SensorValueArray DepthNodeInterface::readTemperature(TemperaturePeriodicOperation*)
{
    return SensorValueArray();
}

float DepthNodeInterface::getRange()
{
    return 0.0F;
}

int32_t DepthNodeInterface::getDVPFrameMode()
{
    return 6;
}

ImageRegistrationCalibration DepthNodeInterface::getImageRegistrationCalibration()
{
    return ImageRegistrationCalibration();
}

TemperatureCalibration DepthNodeInterface::getTemperatureCalibration(ConfigurationPtr) const
{
    return TemperatureCalibration();
}

DiagnosticData DepthNodeInterface::getDiagnosticData() const
{
    return DiagnosticData();
}

std::string DepthNodeInterface::getSerialNumber() const
{
    return std::string();
}

ROM::AccelerometerData DepthNodeInterface::getAccelerometerCalibration() const
{
    return ROM::AccelerometerData(0, 0, 0);
}

void DepthNodeInterface::reloadROMLayout(bool)
{}

void DepthNodeInterface::setEnableVideoSync(ConfigurationPtr, bool)
{}

bool DepthNodeInterface::getEnableVideoSync() const
{
    return false;
}

void DepthNodeInterface::setImuLedsColor(const std::vector<uint32_t>&)
{
    throw Kestravion::Plugin::NotSupportedPluginException("operation not supported");
}

void DepthNodeInterface::setEnableFastConfigurationSwitchSupport(bool)
{}

ROM::SystemInfo DepthNodeInterface::getSystemInfo() const
{
    return ROM::SystemInfo();
}

void DepthNodeInterface::setSystemInfo(const ROM::SystemInfo&)
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "DepthNodeInterface::setSystemInfo is not supported by this device");
}

void DepthNodeInterface::setRawPayloadSizePerFrame(int32_t)
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "setting the raw payload size per frame is not supported by this device");
}

int32_t DepthNodeInterface::getRawPayloadSizePerFrame() const
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "getting the raw payload size per frame is not supported by this device");
}

bool DepthNodeInterface::supportsRawPayloadSizePerFrame() const
{
    return false;
}

IO::VideoDeviceProxy* DepthNodeInterface::getAVDeviceProxy() const
{
    return d->proxy.get();
}

DescriptorStore* DepthNodeInterface::getDescriptorStore() const
{
    return d->store;
}

DepthProcessorData* DepthNodeInterface::getDepthProcessorData() const
{
    return d->data;
}

} // namespace Kestravion::Core
