// What the KV1xx depth nodes behind an OV0570 bridge share: the chip object, the ROM layout read at
// initialize, the configurations with the camera's phase delay, the calibration getters, versions, range,
// DVP frame mode and the sensor readings.
#include "plugins/common/KV1xxDepthNode.h"

#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/OV0570Impl.h"
#include "device-io/chips/RegisterMap.h"
#include "plugin-framework/DepthConfiguration.h"
#include "plugin-framework/DescriptorStore.h"
#include "plugin-framework/PluginException.h"
#include "plugins/common/KV1xxDepthFormulas.h"
#include "plugins/common/OV0570EEPROM.h"

namespace Kestravion::Plugin {

using Formulas = KV1xxDepthFormulas;

KV1xxDepthNode::KV1xxDepthNode(GUID guid)
    : DepthNodeInterface(guid)
{}

KV1xxDepthNode::~KV1xxDepthNode()
{
    // The layout reads through the chip: it goes first.
    m_romLayout.reset();
    m_eeprom.reset();
    m_chip.reset();
}

IO::VideoDeviceProxy& KV1xxDepthNode::proxy() const
{
    IO::VideoDeviceProxy* device = getAVDeviceProxy();
    if (!device)
        throw InvalidOperationPluginException("depth node: no video device");
    return *device;
}

void KV1xxDepthNode::initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store,
                                    DepthProcessorData* data, std::unique_ptr<IO::RegisterMap> registerMap,
                                    const LayoutMaker& makeLayout,
                                    const std::array<uint32_t, 4>& commandRegisters)
{
    DepthNodeInterface::initialize(event, store, data);
    m_chip = std::make_unique<IO::OV0570Impl>(
            std::move(registerMap),
            IO::OV0570Impl::CommandRegisters{commandRegisters[0], commandRegisters[1], commandRegisters[2],
                                             commandRegisters[3]});
    m_chip->initialize(getAVDeviceProxy());
    if (!makeLayout)
        return;
    m_eeprom = std::make_unique<OV0570EEPROM>(m_chip.get());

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

KV1xxROMLayout& KV1xxDepthNode::layout() const
{
    if (!m_romLayout)
        throw InvalidOperationPluginException("depth node: no KV1xx ROM layout");
    return *m_romLayout;
}

void KV1xxDepthNode::readFirmwareVersionsOnce()
{
    if (m_versionsRead)
        return;
    m_usbBackendFirmwareVersion = static_cast<int32_t>(m_chip->getUSBBackendFirmwareVersionLocked());
    m_tofControllerFirmwareVersion = m_chip->getTOFControllerFirmwareVersionLocked();
    m_versionsRead = true;
}

void KV1xxDepthNode::getVersions(int& controllerVersion, int& backendVersion)
{
    controllerVersion = m_tofControllerFirmwareVersion;
    backendVersion = m_usbBackendFirmwareVersion;
}

void KV1xxDepthNode::appendAccelerometerOperations(PeriodicOperationList& operations) const
{
    const Core::DescriptorStore& store = *getDescriptorStore();
    if ((store.getDepthCapabilities() & 0x3) == 0)
        return;
    const int64_t period = Formulas::accelerometerPeriod(Formulas::accelerometerDivisor(store));
    for (const uint32_t reg :
         {Formulas::s_accelerometerY, Formulas::s_accelerometerX, Formulas::s_accelerometerZ}) {
        operations.push_back(makeSmartPtr<Core::PeriodicOperation>(
                new Core::AccelerometerPeriodicOperation(reg, period, true)));
    }
}

void KV1xxDepthNode::reloadLayout(bool closeAfter)
{
    IO::VideoDeviceProxy& device = proxy();
    device.open();
    layout().loadLayout();
    if (closeAfter)
        device.close();
}

SensorValueArray KV1xxDepthNode::readTemperature(Core::TemperaturePeriodicOperation* operation)
{
    m_readings.updateTemperature(*m_chip, operation->getRegAddress() & 0xFFFF);
    return m_readings.temperatures();
}

float KV1xxDepthNode::getRange()
{
    return Formulas::getRange(*getDescriptorStore());
}

int32_t KV1xxDepthNode::getDVPFrameMode()
{
    return Formulas::getDVPFrameMode(*getDescriptorStore());
}

int16_t KV1xxDepthNode::getPhaseDelay(ConfigurationPtr configuration)
{
    return layout().getPhaseDelay(configuration);
}

Core::DepthNodeInterface::ConfigurationPtr KV1xxDepthNode::getDefaultConfiguration()
{
    return Formulas::defaultConfiguration(
            *getDescriptorStore(),
            [this](const ConfigurationPtr& configuration) { return getPhaseDelay(configuration); });
}

std::vector<Core::DepthNodeInterface::ConfigurationPtr> KV1xxDepthNode::getConfigurations()
{
    return Formulas::configurations(*getDescriptorStore(), [this](const ConfigurationPtr& configuration) {
        return getPhaseDelay(configuration);
    });
}

ImageRegistrationCalibration KV1xxDepthNode::getImageRegistrationCalibration()
{
    return layout().getImageRegistrationCalibration();
}

TemperatureCalibration KV1xxDepthNode::getTemperatureCalibration(ConfigurationPtr) const
{
    return layout().getTemperatureCalibration();
}

TemperatureCompensation KV1xxDepthNode::getTemperatureCompensation(ConfigurationPtr configuration)
{
    TemperatureCompensation compensation = layout().getTemperatureCompensation();
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (!depth)
        throw ArgumentPluginException("getTemperatureCompensation needs a depth configuration");
    compensation.setCurrentMode(depth->getCameraMode());
    return compensation;
}

std::string KV1xxDepthNode::getSerialNumber() const
{
    return layout().getSerialNumber();
}

ROM::AccelerometerData KV1xxDepthNode::getAccelerometerCalibration() const
{
    const ROM::AccelerometerData calibration = layout().getAccelerometerCalibration();
    return {calibration.getX(), -calibration.getY(), calibration.getZ()};
}

} // namespace Kestravion::Plugin
