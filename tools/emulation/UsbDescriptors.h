// The descriptors of an emulated USB device as sysfs's descriptors attribute holds them, taken apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Kestravion::Emulation {

// One interface descriptor of a configuration: an interface in one of its alternate settings.
struct UsbInterfaceDescriptor
{
    uint8_t number = 0;
    uint8_t alternateSetting = 0;
    uint8_t endpoints = 0;
    uint8_t interfaceClass = 0;
    uint8_t interfaceSubClass = 0;
    uint8_t interfaceProtocol = 0;
};

// The descriptors of a device as sysfs's descriptors attribute holds them: the device descriptor followed
// by its one configuration with its interfaces, endpoints and class descriptors.
class UsbDescriptors
{
public:
    // Throws std::invalid_argument unless bytes hold a device descriptor and a configuration whose
    // descriptors fill its total length exactly.
    explicit UsbDescriptors(std::span<const uint8_t> bytes);

    std::span<const uint8_t> device() const { return m_bytes.first(deviceBytes); }
    std::span<const uint8_t> configuration() const { return m_bytes.subspan(deviceBytes); }
    uint16_t usbRelease() const { return word(2); }
    uint8_t deviceClass() const { return m_bytes[4]; }
    uint8_t deviceSubClass() const { return m_bytes[5]; }
    uint8_t deviceProtocol() const { return m_bytes[6]; }
    uint8_t maxPacketSize0() const { return m_bytes[7]; }
    uint16_t vendorId() const { return word(8); }
    uint16_t productId() const { return word(10); }
    uint16_t release() const { return word(12); }
    uint8_t configurationCount() const { return m_bytes[17]; }
    uint8_t interfaceCount() const { return m_bytes[deviceBytes + 4]; }
    uint8_t configurationValue() const { return m_bytes[deviceBytes + 5]; }
    uint8_t attributes() const { return m_bytes[deviceBytes + 7]; }
    // In units of 2 mA.
    uint8_t maxPower() const { return m_bytes[deviceBytes + 8]; }
    // Every interface descriptor in the configuration's order.
    const std::vector<UsbInterfaceDescriptor>& interfaces() const { return m_interfaces; }
    // Alternate setting 0 of the interface, or none.
    const UsbInterfaceDescriptor* findInterface(uint8_t number) const;

    static constexpr std::size_t deviceBytes = 18;

private:
    uint16_t word(std::size_t offset) const
    {
        return static_cast<uint16_t>(m_bytes[offset] | m_bytes[offset + 1] << 8);
    }

    std::span<const uint8_t> m_bytes;
    std::vector<UsbInterfaceDescriptor> m_interfaces;
};

} // namespace Kestravion::Emulation
