// The CDK board's bus as the node reaches it: vendor requests of the USB controller, I2C devices, pins and
// the firmware versions that change the request forms.
#pragma once

#include <cstdint>

namespace Kestravion::Plugin::CdkBoardBus {

// Vendor requests.
inline constexpr uint8_t pinRequest = 0xA1;
inline constexpr uint8_t plainRegisterRequest = 0xA4;
inline constexpr uint8_t statusRegisterRequest = 0xB4;
inline constexpr uint8_t versionRequest = 0xE0;
inline constexpr uint8_t firmwareAnnouncement = 0xBB;
inline constexpr uint8_t firmwareEndpoint = 2;
inline constexpr uint16_t usbFirmwareVersionValue = 3;
inline constexpr uint16_t noFirmwareMarkerValue = 1;

// I2C devices; bit 8 of a register target marks 16-bit register addresses.
inline constexpr uint16_t sixteenBitAddresses = 0x100;
inline constexpr uint16_t serialMemory = 0x51;
inline constexpr uint16_t controllerMemory = 0x52;
inline constexpr uint16_t sensorMemory = 0x53;
inline constexpr uint16_t tfc = 0x5C;
inline constexpr uint16_t tfcHigh = 0x58;
inline constexpr uint32_t tfcVersionRegister = 1;
inline constexpr uint32_t pllRegister = 99;
inline constexpr unsigned serialFirstRegister = 311;
inline constexpr unsigned serialCharacters = 20;

// Pins.
inline constexpr uint16_t resetPin = 1;
inline constexpr uint16_t protectionPin = 6;
inline constexpr uint16_t readyPin = 7;

// USB controller firmware: the write-protection bracket from 4, status-byte register requests from 6.
inline constexpr unsigned protectionFirmware = 4;
inline constexpr unsigned statusFirmware = 6;

} // namespace Kestravion::Plugin::CdkBoardBus
