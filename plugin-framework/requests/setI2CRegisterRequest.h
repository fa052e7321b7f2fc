// The command record that writes one I2C register of a chip behind the camera's controller.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>

namespace Kestravion::IO {

// Kind XU_REQUEST_SET_I2C_REGISTER. The executing plug-in accepts address lengths of 1 or 2 bytes and value
// lengths of 1 to 4 bytes; the record itself checks nothing.
class setI2CRegisterRequest : public xuRequest
{
public:
    setI2CRegisterRequest(unsigned int slaveAddress, unsigned int registerAddress, unsigned int value,
                          unsigned int addressLength, unsigned int valueLength);
    explicit setI2CRegisterRequest(const setI2CRegisterRequest* other);
    ~setI2CRegisterRequest() override;

    setI2CRegisterRequest* clone() const override;

    uint32_t slaveAddress;
    uint32_t registerAddress;
    uint32_t value;
    // Bytes of the register address and of the value.
    uint32_t addressLength;
    uint32_t valueLength;
};

} // namespace Kestravion::IO
