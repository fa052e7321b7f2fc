// The EEPROM of a KV1xx camera read through its OV0570 chip object.
#pragma once

#include "plugins/common/KV1xxEEPROM.h"

namespace Kestravion::IO {
class OV0570Impl;
}

namespace Kestravion::Plugin {

// Forwards each read to the chip's locked EEPROM operation, so a read holds the chip mutex for its own
// duration only. The chip is not owned: the node that owns it keeps it alive while the layout reads.
class OV0570EEPROM : public KV1xxEEPROM
{
public:
    explicit OV0570EEPROM(IO::OV0570Impl* chip)
        : m_chip(chip)
    {}

    void readConfiguration(uint32_t address, uint8_t* buffer, uint32_t length) override;
    void readFirmware(uint32_t address, uint8_t* buffer, uint32_t length) override;

private:
    IO::OV0570Impl* m_chip;
};

} // namespace Kestravion::Plugin
