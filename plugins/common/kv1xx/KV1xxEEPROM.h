// The EEPROM reads the KV1xx ROM layouts make, apart from the chip object so that the layouts can be fed
// from any byte source.
#pragma once

#include <cstdint>

namespace Kestravion::Plugin {

// The two read paths of the OV0570 bridge's EEPROM, which reach the same bytes. A read fills all length
// bytes or throws the chip's Plugin::IOPluginException (a start above 0xFFFE, a range past the EEPROM's end,
// a failed transfer); the layouts let those failures pass to the node.
//
// Threads: called on the thread that loads the layout; an implementation takes whatever lock its device
// needs inside each call.
class KV1xxEEPROM
{
public:
    virtual ~KV1xxEEPROM() = default;

    virtual void readConfiguration(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
    virtual void readFirmware(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
};

} // namespace Kestravion::Plugin
