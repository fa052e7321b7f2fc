// The serial number of the FX2 camera boards: a USB string descriptor in the camera ROM.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Kestravion::Plugin {

// Reads length bytes of the camera ROM at address into buffer; its failures propagate.
using ROMReader = std::function<void(uint32_t address, uint8_t* buffer, uint32_t length)>;

// Reads the record at element (the descriptor's ROM element 4, none when it has no such element) through
// readROM: length byte, type byte, then UTF-16LE code units, of which the low byte of each is kept in
// serialNumber. It only warns, leaving serialNumber as it was, when it cannot: "Cannot read serial number -
// FX2 FW version is lower than %" (9) for firmware below 9, "Failed to get Serial Number" without the
// element, "Failed to get Serial Number: invalid record type" for a type other than 3, and "Failed to get
// Serial Number: invalid record length" for a length below 2 or beyond the element, or an element too small
// for the header. An odd length drops its incomplete last unit. Nothing is read outside the element.
//
// Threads: the node's initialize, under its mutex.
void readSerialNumber(std::optional<Core::ROMElement> element, const ROMReader& readROM,
                      int fx2FirmwareVersion, std::string& serialNumber);

} // namespace Kestravion::Plugin
