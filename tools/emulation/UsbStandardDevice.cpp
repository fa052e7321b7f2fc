// The standard and hub requests of an emulated USB device.
#include "emulation/UsbStandardDevice.h"

#include <algorithm>
#include <cstring>

namespace Kestravion::Emulation {
namespace {

constexpr uint8_t typeMask = 0x60;
constexpr uint8_t standardType = 0x00;
constexpr uint8_t classType = 0x20;
constexpr uint8_t recipientMask = 0x1F;
constexpr uint8_t deviceRecipient = 0;
constexpr uint8_t otherRecipient = 3;

constexpr uint8_t getStatus = 0;
constexpr uint8_t getDescriptor = 6;
constexpr uint8_t setConfiguration = 9;
constexpr uint8_t setInterface = 11;

constexpr uint8_t deviceDescriptor = 1;
constexpr uint8_t configurationDescriptor = 2;
constexpr uint8_t stringDescriptor = 3;
constexpr uint8_t qualifierDescriptor = 6;
constexpr uint8_t hubDescriptor = 0x29;

constexpr uint8_t hubClass = 9;
constexpr uint8_t selfPowered = 0x40;
// A string descriptor holds at most 255 bytes: its header and 126 characters.
constexpr std::size_t longestString = 126;
// wPortStatus of a port whose device is connected, enabled, powered and at high speed.
constexpr uint16_t highSpeedDeviceConnected = 0x0503;

uint8_t low(uint16_t value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

uint8_t high(uint16_t value)
{
    return static_cast<uint8_t>(value >> 8);
}

// Copies an answer of bytes into at most length bytes of data.
int answer(uint8_t* data, uint16_t length, std::span<const uint8_t> bytes)
{
    const std::size_t sent = std::min<std::size_t>(length, bytes.size());
    std::memcpy(data, bytes.data(), sent);
    return static_cast<int>(sent);
}

} // namespace

UsbStandardDevice::UsbStandardDevice(std::span<const uint8_t> descriptors,
                                     std::array<std::string_view, 3> strings, uint8_t hubPorts)
    : m_descriptors(descriptors)
    , m_strings(strings)
    , m_hubPorts(std::min<uint8_t>(hubPorts, 7))
{}

int UsbStandardDevice::control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                               uint8_t* data, uint16_t length) const
{
    if ((requestType & typeMask) == standardType)
        return standard(requestType, request, value, index, data, length);
    if ((requestType & typeMask) == classType && m_descriptors.deviceClass() == hubClass)
        return hub(requestType, request, value, index, data, length);
    return -1;
}

int UsbStandardDevice::standard(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                uint8_t* data, uint16_t length) const
{
    switch (request) {
    case getStatus: {
        const bool device = (requestType & recipientMask) == deviceRecipient;
        const uint8_t status[2] = {
                static_cast<uint8_t>(device && (m_descriptors.attributes() & selfPowered) ? 1 : 0), 0};
        return answer(data, length, status);
    }
    case getDescriptor:
        return descriptor(value, data, length);
    case setConfiguration:
        return value == 0 || value == m_descriptors.configurationValue() ? 0 : -1;
    case setInterface: {
        const auto& interfaces = m_descriptors.interfaces();
        const bool offered = std::any_of(interfaces.begin(), interfaces.end(), [&](const auto& interface) {
            return interface.number == index && interface.alternateSetting == value;
        });
        return offered ? 0 : -1;
    }
    default:
        return -1;
    }
}

int UsbStandardDevice::descriptor(uint16_t value, uint8_t* data, uint16_t length) const
{
    const uint8_t number = low(value);
    switch (high(value)) {
    case deviceDescriptor:
        return answer(data, length, m_descriptors.device());
    case configurationDescriptor:
        return number == 0 ? answer(data, length, m_descriptors.configuration()) : -1;
    case qualifierDescriptor: {
        if (m_descriptors.usbRelease() < 0x0200)
            return -1;
        const std::span<const uint8_t> device = m_descriptors.device();
        const uint8_t qualifier[10] = {10,        qualifierDescriptor, device[2], device[3],  device[4],
                                       device[5], device[6],           device[7], device[17], 0};
        return answer(data, length, qualifier);
    }
    case stringDescriptor: {
        if (number == 0) {
            const uint8_t languages[4] = {4, stringDescriptor, 0x09, 0x04};
            return answer(data, length, languages);
        }
        if (number > m_strings.size() || m_strings[number - 1].empty())
            return -1;
        const std::string_view text = m_strings[number - 1].substr(0, longestString);
        std::array<uint8_t, 2 + 2 * longestString> bytes{};
        bytes[0] = static_cast<uint8_t>(2 + 2 * text.size());
        bytes[1] = stringDescriptor;
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes[2 + 2 * i] = static_cast<uint8_t>(text[i]);
        return answer(data, length, std::span(bytes).first(bytes[0]));
    }
    default:
        return -1;
    }
}

int UsbStandardDevice::hub(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                           uint8_t* data, uint16_t length) const
{
    const uint8_t recipient = requestType & recipientMask;
    if (request == getDescriptor && recipient == deviceRecipient && high(value) == hubDescriptor) {
        // One byte of removable-device bits (bit 0 is reserved) and one of power-control bits. The devices on
        // the ports are built in, so none is removable.
        const uint8_t builtIn = static_cast<uint8_t>(((1u << m_hubPorts) - 1u) << 1);
        // Each port switched and guarded against overcurrent on its own; 100 ms to power good, 100 mA.
        const uint8_t bytes[9] = {9, hubDescriptor, m_hubPorts, 0x09, 0x00, 50, 100, builtIn, 0xFF};
        return answer(data, length, bytes);
    }
    if (request == getStatus && recipient == deviceRecipient) {
        const uint8_t status[4] = {0, 0, 0, 0};
        return answer(data, length, status);
    }
    if (request == getStatus && recipient == otherRecipient && index >= 1 && index <= m_hubPorts) {
        const uint8_t status[4] = {low(highSpeedDeviceConnected), high(highSpeedDeviceConnected), 0, 0};
        return answer(data, length, status);
    }
    return -1;
}

} // namespace Kestravion::Emulation
