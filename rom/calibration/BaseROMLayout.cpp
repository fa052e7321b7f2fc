// The common base of the older cameras' ROM layouts: defaults from the descriptor and the getters.
#include "rom/calibration/BaseROMLayout.h"

#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <utility>

namespace Kestravion::IO {

BaseROMLayout::BaseROMLayout(Core::DescriptorStore* store)
    : m_descriptorStore(store)
{
    // Both modes know the descriptor's sensors, at their default values, until the ROM says more.
    const SensorValueArray sensors = store->getSensorValueArray();
    m_temperatureCalibration.setSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, sensors);
    m_temperatureCalibration.setSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, sensors);

    const auto* depth = dynamic_cast<const Core::DepthNodeDescriptor*>(store->getNodeDescriptor());
    if (depth && depth->driftCompensation)
        m_temperatureCompensation = TemperatureCompensation(depth->driftCompensation->coefficient,
                                                            depth->driftCompensation->sensor);
}

BaseROMLayout::~BaseROMLayout() = default;

void BaseROMLayout::setDiagnosticData(DiagnosticData)
{}

int16_t BaseROMLayout::getPhaseDelay(const Utils::SmartPtr<DepthBaseConfiguration>& configuration) const
{
    return m_phaseDelay.getPhaseDelay(configuration);
}

int16_t BaseROMLayout::getPhaseDelay2(const Utils::SmartPtr<DepthBaseConfiguration>& configuration) const
{
    return m_phaseDelay2.getPhaseDelay(configuration);
}

} // namespace Kestravion::IO
