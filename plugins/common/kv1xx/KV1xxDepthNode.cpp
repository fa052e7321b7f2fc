// What the KV1xx depth nodes behind an OV0570 bridge share beyond KV1xxNodeBase: the OV0570 chip object,
// the range, DVP frame mode and temperature compensation of the family and the sensor readings.
#include "plugins/common/kv1xx/KV1xxDepthNode.h"

#include "device-io/chips/OV0570Impl.h"
#include "device-io/chips/RegisterMap.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"
#include "plugins/common/kv1xx/OV0570EEPROM.h"

namespace Kestravion::Plugin {

using Formulas = KV1xxDepthFormulas;

KV1xxDepthNode::KV1xxDepthNode(GUID guid)
    : KV1xxNodeBase(guid)
{}

KV1xxDepthNode::~KV1xxDepthNode() = default;

void KV1xxDepthNode::initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store,
                                    DepthProcessorData* data, std::unique_ptr<IO::RegisterMap> registerMap,
                                    const LayoutMaker& makeLayout,
                                    const std::array<uint32_t, 4>& commandRegisters)
{
    auto chip = std::make_unique<IO::OV0570Impl>(
            std::move(registerMap),
            IO::OV0570Impl::CommandRegisters{commandRegisters[0], commandRegisters[1], commandRegisters[2],
                                             commandRegisters[3]});
    m_chip = chip.get();
    auto eeprom = std::make_unique<OV0570EEPROM>(m_chip);
    KV1xxNodeBase::initializeNode(event, store, data, std::move(chip), std::move(eeprom), makeLayout);
}

void KV1xxDepthNode::readFirmwareVersionsOnce()
{
    KV1xxNodeBase::readFirmwareVersionsOnce([this](int32_t& backendVersion, int32_t& controllerVersion) {
        backendVersion = static_cast<int32_t>(m_chip->getUSBBackendFirmwareVersionLocked());
        controllerVersion = m_chip->getTOFControllerFirmwareVersionLocked();
    });
}

void KV1xxDepthNode::appendAccelerometerOperations(PeriodicOperationList& operations) const
{
    const Core::DescriptorStore& store = *getDescriptorStore();
    if ((store.getDepthCapabilities() & 0x3) == 0)
        return;
    const int64_t period = Formulas::accelerometerPeriod(Formulas::accelerometerDivisor(store));
    for (const uint32_t reg :
         {Formulas::s_accelerometerY, Formulas::s_accelerometerX, Formulas::s_accelerometerZ}) {
        operations.push_back(makeCounted<Core::AccelerometerPeriodicOperation>(reg, period, true));
    }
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

TemperatureCompensation KV1xxDepthNode::getTemperatureCompensation(ConfigurationPtr configuration)
{
    return compensationInModeOf(configuration);
}

} // namespace Kestravion::Plugin
