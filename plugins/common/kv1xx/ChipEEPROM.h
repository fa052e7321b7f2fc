// The memories of a KV1xx camera read through its chip object, whichever bridge it is.
#pragma once

#include "plugins/common/kv1xx/KV1xxEEPROM.h"

namespace Kestravion::Plugin {

// Forwards each read to the chip's locked memory operations (getUSBBackendConfigurationLocked and
// getUSBBackendFirmwareLocked, which OV0570Impl and the VC bridges' VCBridge both have), so a read holds the
// chip mutex for its own duration only. The chip is not owned: the node that owns it keeps it alive while
// the layout reads. The user of a ChipEEPROM<Chip> includes Chip's header.
template <typename Chip>
class ChipEEPROM : public KV1xxEEPROM
{
public:
    explicit ChipEEPROM(Chip* chip)
        : m_chip(chip)
    {}

    void readConfiguration(uint32_t address, uint8_t* buffer, uint32_t length) override
    {
        m_chip->getUSBBackendConfigurationLocked(address, buffer, length);
    }
    void readFirmware(uint32_t address, uint8_t* buffer, uint32_t length) override
    {
        m_chip->getUSBBackendFirmwareLocked(address, buffer, length);
    }

private:
    Chip* m_chip;
};

} // namespace Kestravion::Plugin
