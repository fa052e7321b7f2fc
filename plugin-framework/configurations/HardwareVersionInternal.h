// The identification of a camera's board stack, which a depth configuration keeps with its calibration.
#pragma once

#include <cstdint>

namespace Kestravion {

// One identification memory of the board stack.
struct BoardVersion
{
    uint32_t moduleType = 0; // holds a 16-bit value
    uint16_t hwVersion = 0;
    uint32_t idValue = 0;
    uint8_t idFormat = 0;
    uint8_t idFlag = 1;
    bool present = false;
};

// A plain value, always copied whole; it also crosses the plain-function interface of parameter
// interpreters by value. Default: every number 0, every flag false, every idFlag 1.
struct HardwareVersionInternal
{
    uint32_t tofFirmwareVersion = 0;
    bool tofFirmwareLoaded = false;
    uint32_t usbFirmwareVersion = 0;
    bool usbFirmwareVersionRead = false;
    BoardVersion board56;         // identification memory at I2C 0x56
    BoardVersion sensorBoard;     // at 0x53
    BoardVersion controllerBoard; // at 0x52
    BoardVersion board54;         // at 0x54
    BoardVersion board55;         // at 0x55
};

} // namespace Kestravion
