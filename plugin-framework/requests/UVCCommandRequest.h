// The command record of one register or meta command sent through the camera's extension unit.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>

namespace Kestravion::IO {

// The target of a UVC command: what the executing chip class or plug-in does with its address and value.
enum UVCPrefix : int32_t
{
    UVC_PREFIX_BRIDGE_REGISTER = 0,
    // A time-of-flight controller register; an address of 1000 or more is a meta command of the chip class.
    UVC_PREFIX_CONTROLLER_REGISTER = 1,
    UVC_PREFIX_DAC = 2,
    UVC_PREFIX_ADC = 3,
    UVC_PREFIX_SET_STROBE_BITS = 4,
    UVC_PREFIX_RESET_STROBE_BITS = 5,
    UVC_PREFIX_RESET_FPGA = 6,
    UVC_PREFIX_SYNC_FPGA = 7,
    UVC_PREFIX_SLEEP = 8,
    UVC_PREFIX_LASER_DRIVER_REGISTER = 9,
    UVC_PREFIX_GPIO = 10,
    UVC_PREFIX_SENSOR_FIELD = 11,
    UVC_PREFIX_BOARD_PIN = 12,
};

// Kind XU_REQUEST_UVC_COMMAND. The descriptor store reads the controller-register commands of a depth node's
// lists as the register values of a configuration (DescriptorStore::getValue).
class UVCCommandRequest : public xuRequest
{
public:
    UVCCommandRequest(UVCPrefix prefix, unsigned int address, unsigned int value);
    explicit UVCCommandRequest(const UVCCommandRequest* other);
    ~UVCCommandRequest() override;

    UVCCommandRequest* clone() const override;

    UVCPrefix prefix;
    uint32_t address;
    // Only the low 16 bits reach a 16-bit register.
    uint32_t value;
};

} // namespace Kestravion::IO
