// The serial number of the FX2 camera boards: a USB string descriptor in the camera ROM.
#pragma once

#include <string>

namespace Kestravion::Core {
class DepthNodeInterface;
} // namespace Kestravion::Core

namespace Kestravion::Plugin {

// Reads the record at the descriptor's ROM element 4 through node.readROM (length byte, type byte, then
// UTF-16LE code units) and keeps the low byte of each unit in serialNumber. It only warns, leaving
// serialNumber as it was, when it cannot: "Cannot read serial number - FX2 FW version is lower than %" (9)
// for firmware below 9, "Failed to get Serial Number" without element 4, "Failed to get Serial Number:
// invalid record type" for a type other than 3, and "Failed to get Serial Number: invalid record length" for
// a length below 2 or beyond the element. An odd length drops its incomplete last unit. A readROM failure
// propagates.
//
// Threads: the node's initialize, under its mutex.
void readSerialNumber(Core::DepthNodeInterface& node, int fx2FirmwareVersion, std::string& serialNumber);

} // namespace Kestravion::Plugin
