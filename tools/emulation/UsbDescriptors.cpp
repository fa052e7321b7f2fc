// Taking apart an emulated USB device's descriptors.
#include "emulation/UsbDescriptors.h"

#include <algorithm>
#include <stdexcept>

namespace Kestravion::Emulation {
namespace {

constexpr uint8_t deviceType = 1;
constexpr uint8_t configurationType = 2;
constexpr uint8_t interfaceType = 4;
constexpr std::size_t configurationBytes = 9;
constexpr std::size_t interfaceBytes = 9;

} // namespace

UsbDescriptors::UsbDescriptors(std::span<const uint8_t> bytes)
    : m_bytes(bytes)
{
    if (bytes.size() < deviceBytes + configurationBytes || bytes[0] != deviceBytes ||
        bytes[1] != deviceType || bytes[deviceBytes] != configurationBytes ||
        bytes[deviceBytes + 1] != configurationType)
        throw std::invalid_argument("the descriptors hold no device and configuration descriptor");
    const std::size_t total = word(deviceBytes + 2);
    if (total != bytes.size() - deviceBytes)
        throw std::invalid_argument("the configuration's total length is not that of its descriptors");
    for (std::size_t at = deviceBytes + configurationBytes; at < bytes.size(); at += bytes[at]) {
        if (bytes[at] < 2 || bytes[at] > bytes.size() - at)
            throw std::invalid_argument("a descriptor of the configuration does not fit it");
        if (bytes[at + 1] != interfaceType)
            continue;
        if (bytes[at] < interfaceBytes)
            throw std::invalid_argument("an interface descriptor is too short");
        m_interfaces.push_back(
                {bytes[at + 2], bytes[at + 3], bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7]});
    }
}

const UsbInterfaceDescriptor* UsbDescriptors::findInterface(uint8_t number) const
{
    const auto found =
            std::find_if(m_interfaces.begin(), m_interfaces.end(), [number](const auto& interface) {
                return interface.number == number && interface.alternateSetting == 0;
            });
    return found == m_interfaces.end() ? nullptr : &*found;
}

} // namespace Kestravion::Emulation
