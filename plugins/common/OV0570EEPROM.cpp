// The EEPROM of a KV1xx camera read through its OV0570 chip object.
#include "plugins/common/OV0570EEPROM.h"

#include "device-io/chips/OV0570Impl.h"

namespace Kestravion::Plugin {

void OV0570EEPROM::readConfiguration(uint32_t address, uint8_t* buffer, uint32_t length)
{
    m_chip->getUSBBackendConfigurationLocked(address, buffer, length);
}

void OV0570EEPROM::readFirmware(uint32_t address, uint8_t* buffer, uint32_t length)
{
    m_chip->getUSBBackendFirmwareLocked(address, buffer, length);
}

} // namespace Kestravion::Plugin
