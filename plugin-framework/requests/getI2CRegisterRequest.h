// The command record that reads one I2C register of a chip behind the camera's controller.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>

namespace Kestravion::IO {

// Kind XU_REQUEST_GET_I2C_REGISTER. The executing plug-in writes valueLength bytes to destination, which the
// caller keeps alive until the request has run; like the write record it checks nothing itself.
class getI2CRegisterRequest : public xuRequest
{
public:
    getI2CRegisterRequest(unsigned int slaveAddress, unsigned int registerAddress, uint8_t* destination,
                          unsigned int addressLength, unsigned int valueLength);
    explicit getI2CRegisterRequest(const getI2CRegisterRequest* other);
    ~getI2CRegisterRequest() override;

    getI2CRegisterRequest* clone() const override;

    uint32_t slaveAddress;
    uint32_t registerAddress;
    uint8_t* destination; // not owned
    // Bytes of the register address and of the value.
    uint32_t addressLength;
    uint32_t valueLength;
};

} // namespace Kestravion::IO
