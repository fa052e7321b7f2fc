// What every KV1xx depth node shares, whatever its bridge: the chip object, the ROM layout read at
// initialize, the configurations with the camera's phase delay, the calibration getters and the versions.
#include "plugins/common/kv1xx/KV1xxNodeBase.h"

#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/XUInterface.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"
#include "plugins/common/kv1xx/KV1xxEEPROM.h"

namespace Kestravion::Plugin {

using Formulas = KV1xxDepthFormulas;

KV1xxNodeBase::KV1xxNodeBase(GUID guid)
    : DepthNodeInterface(guid)
{}

KV1xxNodeBase::~KV1xxNodeBase()
{
    // The layout reads through the chip: it goes first.
    m_romLayout.reset();
    m_eeprom.reset();
    m_chip.reset();
}

IO::VideoDeviceProxy& KV1xxNodeBase::proxy() const
{
    IO::VideoDeviceProxy* device = getAVDeviceProxy();
    if (!device)
        throw InvalidOperationPluginException("depth node: no video device");
    return *device;
}

void KV1xxNodeBase::initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store,
                                   DepthProcessorData* data, std::unique_ptr<IO::XUInterface> chip,
                                   std::unique_ptr<KV1xxEEPROM> eeprom, const LayoutMaker& makeLayout)
{
    DepthNodeInterface::initialize(event, store, data);
    m_chip = std::move(chip);
    m_chip->initialize(getAVDeviceProxy());
    m_eeprom = std::move(eeprom);
    if (!makeLayout)
        return;

    IO::VideoDeviceProxy& device = proxy();
    try {
        device.open();
        m_romLayout = makeLayout(m_eeprom.get());
    } catch (const PluginException& failure) {
        device.close();
        kv_throw(failure);
    }
    device.close();
}

KV1xxROMLayout& KV1xxNodeBase::layout() const
{
    if (!m_romLayout)
        throw InvalidOperationPluginException("depth node: no KV1xx ROM layout");
    return *m_romLayout;
}

void KV1xxNodeBase::readFirmwareVersionsOnce(const VersionReader& read)
{
    if (m_versionsRead)
        return;
    read(m_usbBackendFirmwareVersion, m_tofControllerFirmwareVersion);
    m_versionsRead = true;
}

void KV1xxNodeBase::getVersions(int& controllerVersion, int& backendVersion)
{
    controllerVersion = m_tofControllerFirmwareVersion;
    backendVersion = m_usbBackendFirmwareVersion;
}

void KV1xxNodeBase::reloadLayout(bool closeAfter)
{
    IO::VideoDeviceProxy& device = proxy();
    device.open();
    layout().loadLayout();
    if (closeAfter)
        device.close();
}

int16_t KV1xxNodeBase::getPhaseDelay(ConfigurationPtr configuration)
{
    return layout().getPhaseDelay(configuration);
}

Core::DepthNodeInterface::ConfigurationPtr KV1xxNodeBase::getDefaultConfiguration()
{
    return Formulas::defaultConfiguration(
            *getDescriptorStore(),
            [this](const ConfigurationPtr& configuration) { return getPhaseDelay(configuration); });
}

std::vector<Core::DepthNodeInterface::ConfigurationPtr> KV1xxNodeBase::getConfigurations()
{
    return Formulas::configurations(*getDescriptorStore(), [this](const ConfigurationPtr& configuration) {
        return getPhaseDelay(configuration);
    });
}

ImageRegistrationCalibration KV1xxNodeBase::getImageRegistrationCalibration()
{
    return layout().getImageRegistrationCalibration();
}

TemperatureCalibration KV1xxNodeBase::getTemperatureCalibration(ConfigurationPtr) const
{
    return layout().getTemperatureCalibration();
}

TemperatureCompensation KV1xxNodeBase::compensationInModeOf(const ConfigurationPtr& configuration) const
{
    TemperatureCompensation compensation = layout().getTemperatureCompensation();
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (!depth)
        throw ArgumentPluginException("getTemperatureCompensation needs a depth configuration");
    compensation.setCurrentMode(depth->getCameraMode());
    return compensation;
}

std::string KV1xxNodeBase::getSerialNumber() const
{
    return layout().getSerialNumber();
}

ROM::AccelerometerData KV1xxNodeBase::getAccelerometerCalibration() const
{
    const ROM::AccelerometerData calibration = layout().getAccelerometerCalibration();
    return {calibration.getX(), -calibration.getY(), calibration.getZ()};
}

} // namespace Kestravion::Plugin
