// The standard requests of an emulated USB device, answered from its descriptors and strings.
#pragma once

#include "emulation/UsbDescriptors.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Kestravion::Emulation {

// A device's answers to the standard control requests, as its firmware gives them. GET_STATUS answers the
// configuration's self-powered bit for the device and 0 for an interface or an endpoint; GET_DESCRIPTOR the
// device descriptor, the device qualifier (from a USB 2.0 device), the configuration and the strings
// (language 0x0409 at index 0, then the strings from index 1; an empty string is none); SET_CONFIGURATION of
// the configuration's value and SET_INTERFACE of an alternate setting the configuration has succeed. A hub
// (device class 9) answers its class requests too: the hub descriptor (the ports built in, each switched and
// guarded on its own), the hub's status 0 and each port's status, every port holding a high-speed device.
// Anything else stalls.
//
// Threads: any; it keeps no state.
class UsbStandardDevice
{
public:
    // The descriptors and the strings are kept by reference; a hub has up to seven ports. Throws as
    // UsbDescriptors does.
    UsbStandardDevice(std::span<const uint8_t> descriptors, std::array<std::string_view, 3> strings,
                      uint8_t hubPorts = 0);

    // A control request; data holds length bytes (the request's data out, or room for its answer). The bytes
    // answered, or -1 for a stall.
    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length) const;

private:
    int standard(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                 uint16_t length) const;
    int descriptor(uint16_t value, uint8_t* data, uint16_t length) const;
    int hub(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
            uint16_t length) const;

    UsbDescriptors m_descriptors;
    std::array<std::string_view, 3> m_strings;
    uint8_t m_hubPorts;
};

} // namespace Kestravion::Emulation
